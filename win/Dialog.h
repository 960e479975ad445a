// A dialog from a template, modal or modeless, with one virtual message cascade
// and value exchange between member fields and controls.
//
// The object is found from its window through DWLP_USER, set at WM_INITDIALOG.
// Handlers never let a C++ exception leave the dialog procedure.
#pragma once

#include <windows.h>

#include <string>

class CDialog {
 public:
  explicit CDialog(UINT templateId);
  CDialog(const CDialog&) = delete;
  CDialog& operator=(const CDialog&) = delete;
  virtual ~CDialog();

  // Runs the dialog modally; returns what EndDialog was given, or -1.
  INT_PTR DoModal(HWND parent = nullptr);
  // Creates the dialog modeless (tests drive it this way); the object then
  // owns the window and destroys it in its destructor.
  bool Create(HWND parent = nullptr);
  void EndDialog(INT_PTR result);

  HWND GetSafeHwnd() const { return m_hWnd; }
  HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }

  // true: controls -> fields; false: fields -> controls.
  bool UpdateData(bool saveAndValidate = true);

 protected:
  // Value exchange of one field with one control, in the direction UpdateData asks for.
  void DdxText(int id, std::u16string& value);
  void DdxCheck(int id, int& value);
  virtual void DoDataExchange() {}

  virtual BOOL OnInitDialog();
  // Return true when the command was handled.
  virtual bool OnCommand(WPARAM wParam, LPARAM lParam);
  // Return true when handled; result goes back to the control.
  virtual bool OnNotify(NMHDR* header, LRESULT& result);
  virtual void OnOK();
  virtual void OnCancel();
  // Every other message. Return true when handled; result is the message's answer.
  virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

  HWND m_hWnd = nullptr;

 private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

  UINT m_templateId;
  bool m_bModal = false;
  bool m_bSaveAndValidate = false;
};
