// The main window: holds the folder tree, starts every scan and moves the
// shown node up and down the tree.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <string>
#include <vector>

#include "app/DialogLayout_win.h"
#include "listctrl/ListCtrlEx.h"
#include "scan/FolderNode.h"
#include "win/Dialog.h"
#include "win/Handles.h"

class CTallyraDlg : public CDialog {
 public:
  CTallyraDlg();
  ~CTallyraDlg() override;

  // Commands (also called directly by tests).
  void OnRefresh();
  void OnUp();
  void OnBrowse();
  void OnIgnoreErrors();
  void OnPrint();
  void OnSaveAs();
  void OnSettings();
  // The About box (the system menu's item), and the help file at its contents
  // (the caption's question-mark button, command 1 from no control).
  void OnAboutBox();
  void OnHelp();
  void OnListDblClk(int item);
  void OnListColumnClick(int column);
  void OnDropFiles(HDROP drop);

  // The results list and totals line.
  void FillList();
  void UpdateTexts();

  // The save dialog for a report file; the empty string when cancelled.
  std::u16string AskReportFileName(const std::u16string& title);
  // The report's lines: the list's rows in their present order, the shown node's path and total.
  std::vector<std::u16string> ReportLines();

  std::unique_ptr<FolderNode> m_pRootNode;
  FolderNode* m_pCurrentNode = nullptr;
  HICON m_hIcon = nullptr;
  std::u16string m_strPath;
  int m_bIgnoreErrors = 0;
  CListCtrlEx m_list;
  std::u16string m_strTotalPrefix;
  int m_nLastSortColumn = 0;  // 0 never sorted, 1 by name, 2 by size
  bool m_bNextNameAsc = true;
  bool m_bNextSizeAsc = true;
  SIZE m_initialSize{0, 0};
  CScopedBitmap m_helpBitmap;  // the caption button's question mark; the button only borrows it
  CDialogLayout m_layout;  // controls follow the window's edges on resize

 protected:
  void DoDataExchange() override;
  BOOL OnInitDialog() override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  bool OnNotify(NMHDR* header, LRESULT& result) override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  bool OnPaint();
  void OnSize(UINT type);
  void OnGetMinMaxInfo(MINMAXINFO* info) const;
  void ResetColumnWidths();
  void SortList(int listColumn, bool numeric, bool ascending);
  void ShowList(FolderNode* node);
  // The list's red rows: a subfolder of the shown node that could not be read.
  bool IsErrorRow(const std::wstring& firstColumnText) const;
};
