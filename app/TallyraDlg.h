// The main window: holds the folder tree, starts every scan and moves the
// shown node up and down the tree.
//
// A scan runs on a thread of its own (CScanJob) while the window shows its
// progress in the totals line and Refresh reads Stop. Until the scan has ended
// the window reads nothing of the tree and ignores every command but Stop, Esc
// (which stops), closing (which stops, waits and closes), help and About.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <string>
#include <vector>

#include "app/DialogLayout_win.h"
#include "app/ScanJob.h"
#include "listctrl/ListCtrlEx.h"
#include "model/Rows.h"
#include "scan/FolderNode.h"
#include "win/Dialog.h"
#include "win/DialogKeys.h"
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
  // (the caption's question-mark button, command 1 from no control, F1).
  void OnAboutBox();
  void OnHelp();
  void OnListDblClk(int item);
  void OnListColumnClick(int column);
  // Stop, and Esc, while a scan runs: it ends as an aborted scan does, without the error message.
  void OnStop();
  // A row's actions (right click, Shift+F10, the context-menu key): a popup menu at
  // `screen`, or below the focused row for (-1,-1). Nothing without a row.
  void OnRowMenu(POINT screen);
  // Ctrl+C in the list: the selected rows' folders on the clipboard, one a line.
  void OnCopySelectedPaths();
  // Ctrl+A in the list.
  void OnSelectAllRows();

  // A scan runs on its thread; the tree is the scan's until it ends.
  bool IsScanning() const { return m_pScan != nullptr; }

  // The results list and totals line.
  void FillList();
  void UpdateTexts();

  // The save dialog for a report file; the empty string when cancelled.
  std::u16string AskReportFileName(const std::u16string& title);
  // The report's lines: the shown rows in the list's present order, the shown node's path and total.
  std::vector<std::u16string> ReportLines();

  std::unique_ptr<FolderNode> m_pRootNode;
  FolderNode* m_pCurrentNode = nullptr;
  // The shown node's rows as FillList read them; each list row's item data names
  // one of them (app/ListRowData.h). Emptied with the list before a scan frees the nodes they name.
  std::vector<ListRow> m_rows;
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
  // The scan under way; after the tree, so that it stops before the tree it fills goes.
  std::unique_ptr<CScanJob> m_pScan;

 protected:
  void DoDataExchange() override;
  BOOL OnInitDialog() override;
  win::Answer OnWindowMessage(const win::Message& message) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  // The handlers of the message table (OnWindowMessage).
  win::Answer OnDialogCommand(int id, UINT code, HWND control);
  win::Answer OnListNotify(NMHDR& header);
  win::Answer OnSysCommand(UINT command, POINT screen);
  win::Answer OnPaint(HDC dc);
  win::Answer OnLButtonDown(UINT keys, POINT point);
  win::Answer OnSize(UINT type, int cx, int cy);
  win::Answer OnGetMinMaxInfo(MINMAXINFO& info);
  win::Answer OnDropFiles(HDROP drop);
  // A single folder dropped becomes the path and is scanned; anything else is ignored.
  void ScanDroppedFolder(HDROP drop);
  win::Answer OnTimer(UINT_PTR id);
  win::Answer OnClose();
  win::Answer OnDestroy();
  win::Answer OnContextMenu(HWND window, POINT screen);
  // The window's keys (app/TallyraDlgKeys.cpp): true when the key is one of them.
  bool OnDialogKey(const MSG& key);
  void OnKeyCommand(int command);
  // A key's command is posted (wParam) and run from the dialog's own loop, not from inside the key filter.
  static constexpr UINT kKeyCommandMessage = WM_APP + 2;
  void ResetColumnWidths();
  void SortList(RowOrder order, bool ascending);
  void ShowList(FolderNode* node);
  // The row the list shows at `item`; null for none.
  const ListRow* ShownRow(int item) const;
  // The folder a row stands for: the shown folder for ".", else the subfolder.
  std::u16string RowFolder(const ListRow& row) const;
  // Selects, focuses and scrolls to the row of `folder` (after Up: the folder left), if shown.
  void SelectFolderRow(const std::u16string& folder);
  // The list got the focus: with no row focused, the first one is, so its frame shows where the keys act.
  void FocusFirstRowIfNone();
  // The row under `screen`, or for (-1,-1) the focused or else first selected one, with
  // `screen` moved below its name; -1 for none.
  int RowForMenu(POINT& screen) const;
  // The list's red rows, asked with a row's item data: a subfolder of the shown node that could not be read.
  bool IsErrorRow(LPARAM itemData) const;

  // The scan of the current node on its thread, and its end on this one.
  void StartScan();
  void OnScanEnded(UINT scanNumber);
  void FinishScan();
  // Closing during a scan: stop it and wait for its thread; the tree stays as the scan left it.
  void AbandonScan();
  void ShowProgress();
  void EnableCommandsWaitingForScan(bool enable);
  // The totals line of the shown node, or the word that the scan of it was stopped.
  void ShowTotals();

  UINT m_nScanNumber = 0;             // tells a late end message from the present scan's
  std::u16string m_strScanFolder;     // the folder being scanned, for the progress line
  std::u16string m_strTotalsBeforeScan;
  std::u16string m_strRefreshCaption;
  int m_nListSortBeforeScan = 0;      // the list's sort mark, put back after a header click during a scan
  bool m_bScanStopped = false;        // until the next scan or navigation
  std::u16string m_strFolderToSelect;  // the folder Up left, selected when the scan of its parent ends (and forgotten then)
  win::CDialogKeys m_keys;
  UINT m_nSwallowKeyUp = 0;           // the key whose press was a command: its release goes nowhere either
};
