// The main window: holds the folder tree, starts every scan and moves the
// shown node up and down the tree.
//
// A scan runs on a thread of its own (CScanSession) while the window shows its
// progress in the totals line and Refresh reads Stop. Until the scan has ended
// the window reads nothing of the tree and ignores every command but Stop, Esc
// (which stops), closing (which stops, waits and closes), help and About.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/DialogLayout_win.h"
#include "app/ListChoices.h"
#include "app/MapPane.h"
#include "app/ResultsList.h"
#include "app/RowReader.h"
#include "app/ScanSession.h"
#include "controls/FolderShell.h"
#include "model/RowColumns.h"
#include "model/Rows.h"
#include "report/ReportSave_win.h"
#include "scan/FolderNode.h"
#include "win/Dialog.h"
#include "win/DialogKeys.h"
#include "win/Handles.h"

// Whether each complete scan is kept (the settings key's "KeepScans", on unless turned off).
inline constexpr char16_t kKeepScansSetting[] = u"KeepScans";
bool KeepScansChosen();

class CTallyraDlg : public CDialog {
 public:
  CTallyraDlg();
  ~CTallyraDlg() override;

  // What the window starts with (before Create or DoModal): the folder it scans at once
  // (none: it waits for one) and the two check boxes.
  void SetStartState(const std::u16string& folder, bool ignoreErrors, bool skipFolderLinks);

  // Commands (also called directly by tests).
  void OnRefresh();
  void OnUp();
  void OnBrowse();
  void OnIgnoreErrors();
  void OnSkipFolderLinks();
  void OnPrint();
  void OnSaveAs();
  void OnSettings();
  // The About box (the system menu's item), and the help file at its contents
  // (the caption's question-mark button, command 1 from no control, F1).
  void OnAboutBox();
  void OnHelp();
  void OnListDblClk(int item);
  void OnListColumnClick(int column);
  // A column shown or hidden from the header's column menu: the choice is stored, and
  // sizes on disk that the tree does not hold are read by a rescan of the shown folder.
  void OnColumnShown(int column, bool shown);
  // Stop, and Esc, while a scan runs: it ends as an aborted scan does, without the error message.
  void OnStop();
  // A row's actions (right click, Shift+F10, the context-menu key): a popup menu at
  // `screen`, or below the focused row for (-1,-1). Nothing without a row.
  void OnRowMenu(POINT screen);
  // Ctrl+C in the list: the selected rows' folders on the clipboard, one a line.
  void OnCopySelectedPaths();
  // Ctrl+A in the list.
  void OnSelectAllRows();
  // The header menu's own choices, each turned over and stored (app/TallyraDlgFiles.cpp):
  // sizes in units; the shown folder's files as rows (also Ctrl+Shift+F).
  void OnSizesInUnits();
  void OnShowFiles();
  // The map under the list (app/TallyraDlgMap.cpp): shown or hidden (the "Map" box, Ctrl+M), kept in the settings.
  void ShowMap(bool shown);
  bool IsMapShown() const { return m_choices.showMap; }
  // The tabs above the list (app/TallyraDlgViews.cpp): the shown folder's rows, the
  // largest files in and below it, or its file types; each computed when shown and
  // again on every move while shown.
  enum class ListView { kFolders, kLargestFiles, kFileTypes };
  void OnViewTab(ListView view);
  ListView ShownView() const { return m_view; }

  // A scan runs on its thread; the tree is the scan's until it ends.
  bool IsScanning() const { return m_scan.IsScanning(); }

  // The results list and totals line. The list is empty before a fill, which
  // reads the shown node's rows in the list's order.
  void FillList();
  void UpdateTexts();

  // The save dialog for a report or CSV file, offering the shown folder's name; an empty path when cancelled.
  report::SaveChoice AskSaveFileName();
  // The shown rows in the list's present order.
  const std::vector<ListRow>& ShownRows() const;
  // The report's lines: the shown rows, the shown node's path and total.
  std::vector<std::u16string> ReportLines();
  // The shown rows as CSV with the list's visible columns (model/RowColumns).
  std::string ListCsv();

 protected:
  void DoDataExchange() override;
  BOOL OnInitDialog() override;
  win::Answer OnWindowMessage(const win::Message& message) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  // Tests read the state below through it (tests/app/DialogTestAccess.h).
  friend class CTallyraDlgTestAccess;

  std::unique_ptr<FolderNode> m_pRootNode;
  FolderNode* m_pCurrentNode = nullptr;
  // The shown node's rows in the order the list shows them: the list is an owner-data
  // list, row i of the list is m_rows[i] (app/ListRowData.h). Emptied with the list
  // before a scan frees the nodes they name.
  std::vector<ListRow> m_rows;
  HICON m_hIcon = nullptr;
  std::u16string m_strPath;
  int m_bIgnoreErrors = 0;
  int m_bSkipFolderLinks = 0;  // "Skip links to folders", kept as "SkipLinks" in the settings key
  ListChoices m_choices;       // sizes in units, files as rows; read from the settings key at the start
  CResultsList m_list;
  std::u16string m_strTotalPrefix;
  int m_nLastSortColumn = 0;  // 0 never sorted, else the logical column + 1 (1 by name, 2 by size)
  std::array<bool, kRowColumnCount> m_bNextAscending{true, true, true, true, true, true, true};
  SIZE m_initialSize{0, 0};
  CScopedBitmap m_helpBitmap;  // the caption button's question mark; the button only borrows it
  CDialogLayout m_layout;  // controls follow the window's edges on resize
  // The scans; after the tree, so that a scan under way stops before the tree it fills goes.
  CScanSession m_scan;
  // A large folder's rows read aside (FillList); after the tree, for the same reason.
  CRowReader m_rowReader;
  // From this many rows on: about 10 ms of reading under Wine, below which the
  // list fills at once, as it always has.
  size_t m_nRowsReadAside = 5000;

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
  // Enter during a scan, pressing the default button (Stop), while the folder field holds another folder.
  bool IsEnterForATypedFolder(const MSG& key) const;
  bool FolderFieldDiffersFromScan() const;
  // Stops the scan under way, if any, and scans the folder in the field.
  void ScanTypedFolder();
  // A key's command is posted (wParam) and run from the dialog's own loop, not from inside the key filter.
  static constexpr UINT kKeyCommandMessage = WM_APP + 2;
  void ResetColumnWidths();
  // The list's columns (app/TallyraDlgColumns.cpp): every one inserted, those beyond
  // name and size hidden unless the settings show them.
  void SetUpColumns();
  // Every header in the interface language.
  void LabelColumns();
  // The shown columns beyond name and size with their widths, into the settings.
  void StoreShownColumns();
  std::vector<RowColumn> VisibleColumns() const;
  CellContext Cells() const;
  bool IsColumnShown(RowColumn column) const { return m_list.IsColumnShown(static_cast<int>(column)); }
  // With "Size on disk" shown over a folder whose sizes on disk are not known, the folder is scanned again.
  void ReadDiskSizesIfShown();
  void SortList(RowOrder order, bool ascending);
  // The order the list shows its rows in: the last header clicked; none before one.
  RowSorting ListSorting() const;
  // `rows` (the shown node's, in the list's order) into the list, and the totals line.
  void ShowRows(std::vector<ListRow> rows);
  void ShowList(FolderNode* node);
  // The row the list shows at `item`; null for none.
  const ListRow* ShownRow(int item) const;
  // The shell's verb on a row's folder (or file), or the message that it is no longer one.
  void RunShellVerb(folder_shell::Verb verb, const std::u16string& folder, bool isFile = false);
  // The folder a row stands for: the shown folder for ".", else the subfolder.
  std::u16string RowFolder(const ListRow& row) const;
  // Selects, focuses and scrolls to the row of `folder` (after Up: the folder left), if shown.
  void SelectFolderRow(const std::u16string& folder);
  // The list got the focus: with no row focused, the first one is, so its frame shows where the keys act.
  void FocusFirstRowIfNone();
  // The row under `screen`, or for (-1,-1) the focused or else first selected one, with
  // `screen` moved below its name; -1 for none.
  int RowForMenu(POINT& screen) const;
  // The list's red rows, asked with a row's index: a subfolder of the shown node that could not be read.
  bool IsErrorRow(LPARAM row) const;
  // The info tip of a row, asked with its index: on a red row, why it is red, on a
  // link that it is one; with sizes in units also the exact bytes; else none.
  std::u16string RowTip(LPARAM row) const;
  std::u16string WhyTip(const ListRow& row) const;
  // The header menu's own choices offered (app/TallyraDlgFiles.cpp).
  void SetUpListChoices();
  // The view tabs labelled and the first one chosen; the rows of the shown view; the
  // Name column's header in it (app/TallyraDlgViews.cpp).
  void SetUpViewTabs();
  void LabelViewTabs();
  std::vector<ListRow> ViewRows() const;
  std::u16string NameHeader() const;
  // The Folders view's sort and columns, kept while another view shows its own.
  struct FolderViewState {
    int lastSortColumn = 0;
    std::array<bool, kRowColumnCount> nextAscending{};
    int sortMark = 0;
    std::vector<RowColumn> columns;
  };
  ListView m_view = ListView::kFolders;
  FolderViewState m_folderView;
  // The map (app/TallyraDlgMap.cpp): the pane made and placed; the shown folder drawn
  // (blank during a scan); the tile of a row and the row of a tile (-1 for none, as
  // in views other than Folders); the selected row's tile outlined; a tile's label and tip.
  CMapPane m_mapPane;
  void SetUpMap();
  void LayoutMap();
  void RedrawMap();
  bool MapTileIsRow(const treemap::Tile& tile, const ListRow& row) const;
  int MapRowItem(uint32_t rowTile) const;
  void OutlineSelectedRowTile();
  std::u16string MapLabel(uint32_t tile) const;
  std::u16string MapTip(uint32_t tile) const;
  // Selects and focuses one row (the others unselected) and scrolls to it.
  void SelectRow(int item);
  // The row menu of list item `item` at `screen`.
  void ShowRowMenu(int item, POINT screen);
  // LVN_GETDISPINFOW: the text of a cell (logical column) from its row, kept in
  // m_strCellText until the next request.
  void AnswerCell(LVITEMW& item);
  // LVN_ODFINDITEMW (typing in the list): the first row from `start` on whose name
  // equals the text or, with LVFI_PARTIAL, starts with it, in any case; -1 for none.
  int FindRowByName(int start, const LVFINDINFOW& find) const;

  // The scan of the current node on its thread (m_scan), and its end on this one.
  void StartScan();
  void OnScanEnded(UINT scanNumber);
  void FinishScan();
  // The rows of reading `number` are read: shown, unless the user has moved on since.
  void OnRowsRead(unsigned number);
  // Commands that need the shown folder's rows wait for a reading under way.
  void CompleteRowReading();
  // Closing during a scan: stop it and wait for its thread; the tree stays as the scan left it.
  void AbandonScan();
  void ShowProgress();
  void EnableCommandsWaitingForScan(bool enable);
  // The totals line of the shown node, or the word that the scan of it was stopped.
  void ShowTotals();
  // A complete scan of a whole folder kept among the earlier scans, when the user keeps them
  // (app/TallyraDlgHistory.cpp).
  void KeepFinishedScan(const FolderNode& scanned, bool ignoresErrors);

  std::u16string m_strTotalsBeforeScan;
  std::u16string m_strRefreshCaption;
  int m_nListSortBeforeScan = 0;      // the list's sort mark, put back after a header click during a scan
  bool m_bScanStopped = false;        // until the next scan or navigation
  // The folder Up left, selected when the scan or the reading of its parent's rows ends (and forgotten then).
  std::u16string m_strFolderToSelect;
  win::CDialogKeys m_keys;
  UINT m_nSwallowKeyUp = 0;           // the key whose press was a command: its release goes nowhere either
  std::u16string m_strCellText;       // the last cell text the list asked for (AnswerCell)
};
