// A dialog from a template, modal or modeless, with the handler cascade of
// CWnd plus OnInitDialog / OnOK / OnCancel, value exchange between member fields
// and controls, and control objects bound to the template's controls by id.
//
// The object meets its window at the dialog procedure's first message (CWnd's
// binding rules), so WM_SETFONT and the WM_MEASUREITEM of an owner-drawn control
// reach it before WM_INITDIALOG. At WM_INITDIALOG the bound controls are
// subclassed, then OnInitDialog runs; a modal dialog that neither moved nor
// showed itself there is then centred on its owner (win/DialogPlacement.h).
//
// Answers: a handled message answers through DWLP_MSGRESULT, except those whose
// answer is the dialog procedure's own return value (WM_INITDIALOG, WM_CTLCOLOR*,
// WM_COMPAREITEM, WM_VKEYTOITEM, WM_CHARTOITEM, WM_QUERYDRAGICON); what no handler
// takes goes to the dialog manager.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "win/Wnd.h"

class CDialog : public CWnd {
 public:
  explicit CDialog(UINT templateId);
  // A template in memory (DLGTEMPLATE or DLGTEMPLATEEX); it must outlive every run.
  explicit CDialog(const DLGTEMPLATE* pTemplate);

  // Runs the dialog modally; returns what EndDialog was given, or -1.
  INT_PTR DoModal(HWND parent = nullptr);
  // Creates the dialog modeless (tests drive it this way); the object then
  // owns the window and destroys it in its destructor.
  bool Create(HWND parent = nullptr);
  // Modal: ends the run. Modeless: hides the window.
  void EndDialog(INT_PTR result);

  HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }

  // true: controls -> fields; false: fields -> controls.
  bool UpdateData(bool saveAndValidate = true);

  // Makes `control` the object of the template's control `id` for every run: it
  // answers that control's WM_MEASUREITEM even before it is subclassed, and is
  // subclassed before OnInitDialog. `control` must live as long as this object (a
  // member). A template without that control is a fault of the program.
  void BindControl(int id, CWnd& control);

 protected:
  // Value exchange of one field with one control, in the direction UpdateData asks for.
  void DdxText(int id, std::u16string& value);
  void DdxCheck(int id, int& value);
  virtual void DoDataExchange() {}

  // The focus answer of WM_INITDIALOG: TRUE lets the dialog manager set it.
  virtual BOOL OnInitDialog();
  // The commands IDOK and IDCANCEL that the message table leaves (NotMine).
  virtual void OnOK();
  virtual void OnCancel();

  CWnd* ControlById(int id) const override;

 private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR DialogMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  win::Answer OnOkOrCancel(int id, UINT code, HWND control);
  void SubclassBoundControls();
  // After OnInitDialog of a modal run: `before` is the window's rectangle before it.
  static void CenterUnlessPlaced(HWND hwnd, const RECT& before);

  UINT m_templateId = 0;
  const DLGTEMPLATE* m_pTemplate = nullptr;
  bool m_bModal = false;
  bool m_bSaveAndValidate = false;
  std::vector<std::pair<int, CWnd*>> m_boundControls;
};
