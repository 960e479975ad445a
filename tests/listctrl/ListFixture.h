// The list control's tests: a dialog made in memory with one list view (id 1021,
// report view, owner-drawn by default) bound to a CListCtrlEx, and a button to
// take the focus away. Created modeless on the test thread and driven with messages.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "listctrl/ListCtrlEx.h"
#include "tests/listctrl/ListTestAccess.h"
#include "tests/support/GuiTest_win.h"
#include "win/Dialog.h"

inline constexpr int kListId = 1021;
inline constexpr int kButtonId = 1001;

// The dialog that hosts the list; records what reaches it from the list.
class CListHostDlg : public CDialog {
 public:
  explicit CListHostDlg(const DLGTEMPLATE* pTemplate) : CDialog(pTemplate) { BindControl(kListId, m_list); }

  CListCtrlEx m_list;
  std::vector<UINT> m_notifications;   // codes of WM_NOTIFY from the list, in order
  std::vector<int> m_columnClicks;     // iSubItem of LVN_COLUMNCLICK as the parent saw it
  std::vector<int> m_dispInfoSubItems; // iSubItem of LVN_GETDISPINFOW that reached the parent
  LPARAM m_lastDispInfoParam = 0;      // its lParam
  // The cells an owner-data list shows, by row and logical column; the dialog answers
  // LVN_GETDISPINFOW from them (an empty text beyond them).
  std::vector<std::vector<std::wstring>> m_ownerDataCells;
  LRESULT m_endLabelEditAnswer = FALSE;      // the answer to LVN_ENDLABELEDITW: take the text or not
  std::vector<std::wstring> m_endLabelEditTexts;  // its text as the parent saw it, "(none)" for none

 protected:
  win::Answer OnWindowMessage(const win::Message& message) override;

 private:
  win::Answer OnListNotify(NMHDR& header);
};

class ListTest : public testing::Test {
 protected:
  void TearDown() override;
  // Creates and shows the dialog; `listStyle` is added to WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP.
  void Open(DWORD listStyle = LVS_REPORT | LVS_OWNERDRAWFIXED);
  // Two columns as the main window makes them: "Name" left, 3/5 of the width; "Size" right, 3/8.
  void AddNameAndSizeColumns();
  // Appends a row with its texts, the first as item text, the rest as sub-item texts.
  int AddRow(const std::vector<std::wstring>& texts, LPARAM data = 0);

  HWND List() const { return m_pDlg->m_list.GetSafeHwnd(); }
  HWND Header() const { return ListView_GetHeader(List()); }
  CListCtrlEx& Ctrl() { return m_pDlg->m_list; }
  // A cell's text through the control (logical sub-item).
  std::wstring Text(int item, int subItem) const;
  // The list view's own procedure, past the control.
  LRESULT Own(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  // A custom-draw notification of the list as the parent reflects it to the control; returns the control's answer.
  LRESULT ReflectCustomDraw(NMLVCUSTOMDRAW& draw) const;
  // The background the control gives a cell of a list that paints itself (the sorted column's shade or the list's).
  COLORREF CellBackground(int item, int realSubItem) const;

  std::unique_ptr<CDialogTemplate> m_pTemplate;
  std::unique_ptr<CListHostDlg> m_pDlg;
};
