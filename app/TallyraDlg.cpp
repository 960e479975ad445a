// Main dialog: set-up, scanning, navigation through the tree, window behaviour.
#include "app/TallyraDlg.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <optional>
#include <utility>
#include <vector>

#include "app/MainLayout.h"
#include "app/ParentFolder.h"
#include "app/ProgressLine.h"
#include "app/Resource.h"
#include "app/TallyraApp.h"
#include "controls/AboutDlg.h"
#include "controls/CaptionButton.h"
#include "controls/Help.h"
#include "lang/SettingsDlg_win.h"
#include "report/ReportFileName.h"
#include "report/ReportLines.h"
#include "report/ReportPrinter_win.h"
#include "report/ReportSave_win.h"
#include "savedscan/KeptScans.h"
#include "win/Handles.h"
#include "win/Profile.h"
#include "win/WindowText.h"
#include "core/WideText.h"

using win::Answer;

namespace {

// The scan's thread posts this when the scan has ended; wParam is the scan's number.
constexpr UINT WMU_SCANENDED = WM_APP + 1;
// A reading of rows has ended; wParam is the reading's number.
constexpr UINT WMU_ROWSREAD = WM_APP + 3;
// Redraws the progress line; also notices an ended scan whose message was lost.
constexpr UINT_PTR kProgressTimer = 1;
constexpr UINT kProgressMs = 200;

// The commands that wait for a scan's end: greyed while it runs. The folder
// field, Stop and Exit stay; a dropped folder is ignored without a control to grey.
constexpr int kCommandsWaitingForScan[] = {IDC_UP,       IDC_BROWSE,    IDC_PRINT,    IDC_SAVE,
                                           IDC_SETTINGS, IDC_IGNOREERR, IDC_SKIPLINKS};

}  // namespace

CTallyraDlg::CTallyraDlg()
    : CDialog(IDD_TALLYRA_DIALOG),
      // The window exists for as long as a scan runs: it is abandoned before the window goes.
      m_scan([this](unsigned number) { PostMessageW(m_hWnd, WMU_SCANENDED, number, 0); }),
      m_rowReader([this](unsigned number) { PostMessageW(m_hWnd, WMU_ROWSREAD, number, 0); }) {
  m_hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME));
  BindControl(IDC_LIST, m_list);
}

CTallyraDlg::~CTallyraDlg() {
  AbandonScan();
  m_rowReader.Cancel();
}

void CTallyraDlg::SetStartState(const std::u16string& folder, bool ignoreErrors, bool skipFolderLinks) {
  m_strPath = folder;
  m_bIgnoreErrors = ignoreErrors ? 1 : 0;
  m_bSkipFolderLinks = skipFolderLinks ? 1 : 0;
}

void CTallyraDlg::DoDataExchange() {
  DdxText(IDC_PATH, m_strPath);
  DdxCheck(IDC_IGNOREERR, m_bIgnoreErrors);
  DdxCheck(IDC_SKIPLINKS, m_bSkipFolderLinks);
}

BOOL CTallyraDlg::OnInitDialog() {
  RECT window{};
  GetWindowRect(m_hWnd, &window);
  m_initialSize = {window.right - window.left, window.bottom - window.top};
  CDialog::OnInitDialog();
  m_layout.LayoutInit(m_hWnd, g_layoutRules);
  DragAcceptFiles(m_hWnd, TRUE);

  const std::u16string& about = LangText(u"IDS_ABOUTBOX");
  if (!about.empty()) {
    if (HMENU menu = GetSystemMenu(m_hWnd, FALSE)) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      AppendMenuW(menu, MF_STRING, IDM_ABOUTBOX, W(about));
    }
  }
  SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));

  m_list.ModifyStyle(0, LVS_REPORT);
  SetUpColumns();
  // A name or size the column cuts shows whole in a tip over the cell; a red
  // row tells why it is red in an info tip, a link to a folder that it is one
  // (RowTip: other rows have none).
  m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_LABELTIP | LVS_EX_INFOTIP);

  m_list.ShowSortArrows();
  // The owner's item parameter of a row of this owner-data list is its index.
  m_list.SetErrorRowPredicate([this](LPARAM row) { return IsErrorRow(row); });
  m_list.SetRowTip([this](int row) { return RowTip(row); });

  m_keys.Start(m_hWnd, [this](const MSG& key) { return OnDialogKey(key); });
  SetUpMap();

  UpdateTexts();
  m_helpBitmap.Attach(LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_HELPBUTTON)));
  AddCaptionButton(m_hWnd, m_helpBitmap.Get());
  m_pRootNode = std::make_unique<FolderNode>();
  m_pCurrentNode = m_pRootNode.get();
  if (!m_strPath.empty()) OnRefresh();
  return TRUE;
}

Answer CTallyraDlg::OnWindowMessage(const win::Message& message) {
  using win::Crack;
  switch (message.id) {
    case WM_COMMAND: return Crack<WM_COMMAND>(message, this, &CTallyraDlg::OnDialogCommand);
    case WM_NOTIFY: return Crack<WM_NOTIFY>(message, this, &CTallyraDlg::OnListNotify);
    case WM_SYSCOMMAND: return Crack<WM_SYSCOMMAND>(message, this, &CTallyraDlg::OnSysCommand);
    case WMU_HITCAPBUTTON:
    case WM_HELP:  // F1, here or passed up from a control or an owned dialog
      OnHelp();
      return Answer::Handled(TRUE);
    case WM_PAINT: return Crack<WM_PAINT>(message, this, &CTallyraDlg::OnPaint);
    case WM_QUERYDRAGICON: return Answer::Handled(m_hIcon);
    case WM_LBUTTONDOWN: return Crack<WM_LBUTTONDOWN>(message, this, &CTallyraDlg::OnLButtonDown);
    case WM_SIZE: return Crack<WM_SIZE>(message, this, &CTallyraDlg::OnSize);
    case WM_GETMINMAXINFO: return Crack<WM_GETMINMAXINFO>(message, this, &CTallyraDlg::OnGetMinMaxInfo);
    case WM_DROPFILES: return Crack<WM_DROPFILES>(message, this, &CTallyraDlg::OnDropFiles);
    case WMU_SCANENDED:
      OnScanEnded(static_cast<UINT>(message.wParam));
      return Answer::Handled();
    case WMU_ROWSREAD:
      OnRowsRead(static_cast<unsigned>(message.wParam));
      return Answer::Handled();
    case WM_TIMER: return Crack<WM_TIMER>(message, this, &CTallyraDlg::OnTimer);
    case WM_CONTEXTMENU: return Crack<WM_CONTEXTMENU>(message, this, &CTallyraDlg::OnContextMenu);
    case kKeyCommandMessage:
      OnKeyCommand(static_cast<int>(message.wParam));
      return Answer::Handled();
    case WM_CLOSE: return Crack<WM_CLOSE>(message, this, &CTallyraDlg::OnClose);
    case WM_DESTROY: return Crack<WM_DESTROY>(message, this, &CTallyraDlg::OnDestroy);
    default: return Answer::NotMine();
  }
}

Answer CTallyraDlg::OnDialogCommand(int id, UINT code, HWND control) {
  // Command 1 from no control is the help command; the Exit button's IDOK carries its window and closes.
  if (id == IDOK && code == 0 && !control) {
    OnHelp();
    return Answer::Handled();
  }
  if (control && code != BN_CLICKED) return Answer::NotMine();
  switch (id) {
    case IDC_SETTINGS: OnSettings(); break;
    case IDC_BROWSE: OnBrowse(); break;
    case IDC_REFRESH:
      if (IsScanning()) {
        OnStop();
      } else {
        OnRefresh();
      }
      break;
    case IDC_UP: OnUp(); break;
    case IDC_PRINT: OnPrint(); break;
    case IDC_SAVE: OnSaveAs(); break;
    case IDC_IGNOREERR: OnIgnoreErrors(); break;
    case IDC_SKIPLINKS: OnSkipFolderLinks(); break;
    case IDC_SHOWMAP: ShowMap(IsDlgButtonChecked(m_hWnd, IDC_SHOWMAP) == BST_CHECKED); break;
    default: return Answer::NotMine();  // IDOK and IDCANCEL: the dialog's OnOK and OnCancel
  }
  return Answer::Handled();
}

Answer CTallyraDlg::OnListNotify(NMHDR& header) {
  if (header.idFrom == IDC_VIEWTABS && header.code == TCN_SELCHANGE) {
    OnViewTab(static_cast<ListView>(SendMessageW(header.hwndFrom, TCM_GETCURSEL, 0, 0)));
    return Answer::Handled();
  }
  if (header.idFrom != IDC_LIST) return Answer::NotMine();
  switch (header.code) {
    case LVN_COLUMNCLICK:
      OnListColumnClick(win::NotifyAs<NMLISTVIEW>(header).iSubItem);
      return Answer::Handled();
    case NM_DBLCLK:
      OnListDblClk(win::NotifyAs<NMITEMACTIVATE>(header).iItem);
      return Answer::Handled();
    case NM_SETFOCUS:
      FocusFirstRowIfNone();
      return Answer::Handled();
    case LVN_ITEMCHANGED:
    case LVN_ODSTATECHANGED:
      OutlineSelectedRowTile();
      return Answer::NotMine();
    case LVN_GETDISPINFOW:
      AnswerCell(win::NotifyAs<NMLVDISPINFOW>(header).item);
      return Answer::Handled();
    case LVN_ODFINDITEMW: {
      const auto& find = win::NotifyAs<NMLVFINDITEMW>(header);
      return Answer::Handled(FindRowByName(find.iStart, find.lvfi));
    }
    default:
      return Answer::NotMine();
  }
}

Answer CTallyraDlg::OnSysCommand(UINT command, POINT) {
  if (command != IDM_ABOUTBOX) return Answer::NotMine();
  OnAboutBox();
  return Answer::Handled();
}

Answer CTallyraDlg::OnLButtonDown(UINT, POINT point) {
  // Any free spot of the client area drags the window.
  PostMessageW(m_hWnd, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
  return Answer::HandledAlsoDefault();
}

Answer CTallyraDlg::OnTimer(UINT_PTR id) {
  if (id != kProgressTimer) return Answer::NotMine();
  ShowProgress();
  return Answer::Handled();
}

Answer CTallyraDlg::OnClose() {
  // The dialog manager would turn this into IDCANCEL, which stops a scan;
  // closing the window must close it.
  if (!IsScanning()) return Answer::NotMine();
  AbandonScan();
  EndDialog(IDCANCEL);
  return Answer::Handled();
}

Answer CTallyraDlg::OnDestroy() {
  m_keys.Stop();
  // The widths the user gave the shown columns, for the next start.
  if (m_list.GetSafeHwnd()) StoreShownColumns();
  AbandonScan();
  m_rowReader.Cancel();
  return Answer::HandledAlsoDefault();
}

void CTallyraDlg::OnRefresh() {
  if (IsScanning()) return;
  UpdateData(true);
  if (m_strPath.empty()) return;
  m_list.DeleteAllItems();
  m_rows.clear();
  // No reading may be left over the nodes the scan frees.
  m_rowReader.Cancel();
  m_pCurrentNode->ResetForScan(m_strPath);
  StartScan();
}

void CTallyraDlg::StartScan() {
  m_strTotalsBeforeScan = win::WindowText(GetDlgItem(IDC_TOTAL));
  m_strRefreshCaption = win::WindowText(GetDlgItem(IDC_REFRESH));
  m_nListSortBeforeScan = m_list.GetSortColumn();
  ScanRequest request;
  request.ignoreErrors = m_bIgnoreErrors != 0;
  // Sizes on disk are counted only while their column is shown.
  request.diskUsage = IsColumnShown(RowColumn::kDiskSize);
  request.skipFolderLinks = m_bSkipFolderLinks != 0;
  request.rows = ListSorting();
  m_scan.Start(*m_pCurrentNode, m_strPath, request);
  RedrawMap();  // blank: the tree is the scan's now
  m_bScanStopped = false;
  SetPropW(m_hWnd, TALLYRA_SCANNING_PROP, reinterpret_cast<HANDLE>(1));
  SetDlgItemTextW(m_hWnd, IDC_REFRESH, W(LangTextOr(u"IDS_STOP", u"Stop")));
  EnableCommandsWaitingForScan(false);
  SetTimer(m_hWnd, kProgressTimer, kProgressMs, nullptr);
  ShowProgress();
}

void CTallyraDlg::ShowProgress() {
  if (!m_scan.IsScanning()) {
    KillTimer(m_hWnd, kProgressTimer);
    return;
  }
  if (m_scan.Ended()) {
    FinishScan();
    return;
  }
  const ScanProgress::Snapshot progress = m_scan.Progress();
  const std::u16string pattern = LangTextOr(u"IDS_SCANNING", kDefaultProgressPattern);
  const std::u16string& folder = progress.folder.empty() ? m_scan.Folder() : progress.folder;
  const HWND line = GetDlgItem(IDC_TOTAL);
  RECT client{};
  GetClientRect(line, &client);
  // A memory DC of its own: measuring needs no window's DC from the system's cache.
  const CScopedDC dc(CreateCompatibleDC(nullptr));
  CSelectObject font;
  if (const auto lineFont = reinterpret_cast<HGDIOBJ>(SendMessageW(line, WM_GETFONT, 0, 0))) {
    font = CSelectObject(dc.Get(), lineFont);
  }
  const auto fits = [&](std::u16string_view shortened) {
    const std::u16string text = FormatProgressLine(pattern, progress.folders, progress.files, progress.bytes, shortened);
    SIZE extent{};
    GetTextExtentPoint32W(dc.Get(), W(text), static_cast<int>(text.size()), &extent);
    return extent.cx <= client.right - client.left;
  };
  const std::u16string shown = ShortenInMiddle(folder, fits);
  SetWindowTextW(line, W(FormatProgressLine(pattern, progress.folders, progress.files, progress.bytes, shown)));
}

void CTallyraDlg::OnScanEnded(UINT scanNumber) {
  // A scan abandoned at closing, or already finished from the timer, posts late.
  if (m_scan.IsCurrent(scanNumber)) FinishScan();
}

void CTallyraDlg::FinishScan() {
  if (!m_scan.IsScanning()) return;
  KillTimer(m_hWnd, kProgressTimer);
  RemovePropW(m_hWnd, TALLYRA_SCANNING_PROP);
  SetDlgItemTextW(m_hWnd, IDC_REFRESH, W(m_strRefreshCaption));
  SetDlgItemTextW(m_hWnd, IDC_TOTAL, W(m_strTotalsBeforeScan));
  EnableCommandsWaitingForScan(true);
  CScanSession::Result result = m_scan.Finish();
  const ScanOutcome::End end = result.end;
  // The scan's thread read the folder's rows in the list's order; they are read here only when that
  // failed, when another view shows, or when "Show files" changed during the scan.
  const auto fill = [&] {
    if (result.rows && m_view == ListView::kFolders && result.rowSorting == ListSorting()) {
      ShowRows(std::move(*result.rows));
    } else {
      FillList();
    }
  };
  const std::u16string folderToSelect = std::exchange(m_strFolderToSelect, {});
  if (end == ScanOutcome::End::kComplete) {
    KeepFinishedScan(*m_pCurrentNode, result.ignoresErrors);
    fill();
    SelectFolderRow(folderToSelect);
    // "Size on disk" shown while a scan without it ran.
    ReadDiskSizesIfShown();
    return;
  }
  // Stopped by the user: no message, but the totals line says so rather than
  // showing numbers that are not the shown folder's.
  m_bScanStopped = end == ScanOutcome::End::kStopped;
  if (!result.ignoresErrors) {
    if (m_bScanStopped) {
      ShowTotals();
    } else {
      MessageBoxW(m_hWnd, W(LangText(u"IDS_ERRMES")), L"Tallyra", MB_OK | MB_ICONEXCLAMATION);
    }
    return;
  }
  m_pCurrentNode->hasError = true;
  fill();
  SelectFolderRow(folderToSelect);
}

void CTallyraDlg::OnStop() {
  m_scan.Stop();
}

bool CTallyraDlg::FolderFieldDiffersFromScan() const { return win::WindowText(GetDlgItem(IDC_PATH)) != m_scan.Folder(); }

void CTallyraDlg::ScanTypedFolder() {
  // The scan may have ended since the key: Enter then scans the field as it always does.
  AbandonScan();
  m_strFolderToSelect.clear();
  OnRefresh();
}

void CTallyraDlg::AbandonScan() {
  if (!m_scan.IsScanning()) return;
  m_scan.Abandon();
  if (m_hWnd) {
    KillTimer(m_hWnd, kProgressTimer);
    RemovePropW(m_hWnd, TALLYRA_SCANNING_PROP);
    SetDlgItemTextW(m_hWnd, IDC_REFRESH, W(m_strRefreshCaption));
    SetDlgItemTextW(m_hWnd, IDC_TOTAL, W(m_strTotalsBeforeScan));
    EnableCommandsWaitingForScan(true);
  }
}

void CTallyraDlg::EnableCommandsWaitingForScan(bool enable) {
  for (const int id : kCommandsWaitingForScan) {
    const HWND control = GetDlgItem(id);
    // A greyed control keeps a focus it had and then takes no key: the focus goes to Stop first.
    if (!enable && GetFocus() == control) {
      SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(IDC_REFRESH)), TRUE);
    }
    EnableWindow(control, enable);
  }
}

void CTallyraDlg::OnOK() {
  AbandonScan();
  CDialog::OnOK();
}

void CTallyraDlg::OnCancel() {
  if (IsScanning()) {
    OnStop();
    return;
  }
  CDialog::OnCancel();
}

void CTallyraDlg::ShowList(FolderNode* node) {
  m_pCurrentNode = node;
  m_bScanStopped = false;
  m_list.DeleteAllItems();
  FillList();
  // Above the folder that was scanned with sizes on disk they are not known.
  ReadDiskSizesIfShown();
}

void CTallyraDlg::OnUp() {
  if (IsScanning()) return;
  // Above Z:\usr is Z:\ (not "Z:", the drive's current folder); a root or a share has nothing above.
  std::optional<std::u16string> parent = ParentFolder(m_strPath);
  if (!parent) return;
  // As in Explorer, the folder left is selected in its parent's list.
  std::u16string left = WithoutTrailingSeparators(m_strPath);
  m_strPath = std::move(*parent);
  UpdateData(false);
  if (m_pCurrentNode->parent) {
    ShowList(m_pCurrentNode->parent);
    // A scan for sizes on disk may have started there, or its rows are read aside:
    // the folder is selected when that ends.
    if (IsScanning() || m_rowReader.IsReading()) {
      m_strFolderToSelect = std::move(left);
    } else {
      SelectFolderRow(left);
    }
  } else {
    // Set before the scan starts: a quick one ends inside OnRefresh.
    m_strFolderToSelect = std::move(left);
    OnRefresh();
  }
}

void CTallyraDlg::OnListDblClk(int item) {
  if (IsScanning() || item < 0) return;
  const ListRow* row = ShownRow(item);
  if (row == nullptr || row->IsOwnFiles() || row->IsFile()) return;  // a file's row opens nothing
  m_strPath = row->name;
  UpdateData(false);
  // The rows only read the tree; it is the dialog's own (m_pRootNode), which may change the node it shows.
  ShowList(const_cast<FolderNode*>(row->node));
}

Answer CTallyraDlg::OnDropFiles(HDROP drop) {
  const CScopedDrop finish(drop);  // finished on every path, a failing scan's included
  if (!IsScanning()) ScanDroppedFolder(drop);
  return Answer::HandledAlsoDefault();
}

void CTallyraDlg::ScanDroppedFolder(HDROP drop) {
  if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) != 1) return;
  std::vector<wchar_t> path(32767, L'\0');
  if (DragQueryFileW(drop, 0, path.data(), static_cast<UINT>(path.size())) == 0) return;
  const std::u16string dropped = U(path.data());
  const std::u16string longForm = u"\\\\?\\" + dropped;
  WIN32_FIND_DATAW found{};
  if (!CScopedFind(FindFirstFileW(W(longForm), &found))) return;
  if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return;
  m_strPath = dropped;
  UpdateData(false);
  OnRefresh();
}

namespace {

// Selects the folder of the edit box when the browser opens.
int CALLBACK BrowseCallback(HWND hwnd, UINT message, LPARAM, LPARAM data) {
  if (message == BFFM_INITIALIZED) SendMessageW(hwnd, BFFM_SETSELECTIONW, TRUE, data);
  return 0;
}

}  // namespace

void CTallyraDlg::OnBrowse() {
  if (IsScanning()) return;
  // COM first: the owners below go in reverse order, so the allocator and the
  // item list are given back before CoUninitialize.
  const CComInit com;
  CComPtr<IMalloc> allocator;
  if (FAILED(SHGetMalloc(allocator.AddressOf())) || !allocator) return;
  wchar_t displayName[MAX_PATH] = {};
  BROWSEINFOW info{};
  info.hwndOwner = m_hWnd;
  info.pszDisplayName = displayName;
  info.lpszTitle = L"";
  info.ulFlags = BIF_EDITBOX | BIF_NEWDIALOGSTYLE | BIF_BROWSEINCLUDEURLS;
  info.lpfn = BrowseCallback;
  info.lParam = reinterpret_cast<LPARAM>(W(m_strPath));
  // The shell's allocator is the COM task allocator, so the list is freed with CoTaskMemFree.
  const CCoTaskMem<ITEMIDLIST> chosen(SHBrowseForFolderW(&info));
  if (!chosen) return;
  wchar_t path[MAX_PATH] = {};
  if (SHGetPathFromIDListW(chosen.Get(), path)) {
    m_strPath = U(path);
    UpdateData(false);
  }
}

void CTallyraDlg::OnIgnoreErrors() {
  if (IsScanning()) {
    // The box has already changed its own mark; the scan keeps the setting it started with.
    CheckDlgButton(m_hWnd, IDC_IGNOREERR, m_bIgnoreErrors ? BST_CHECKED : BST_UNCHECKED);
    return;
  }
  UpdateData(true);
  profile::WriteInt(u"IgnoreErr", m_bIgnoreErrors ? 1 : 0);
}

void CTallyraDlg::OnSkipFolderLinks() {
  if (IsScanning()) {
    CheckDlgButton(m_hWnd, IDC_SKIPLINKS, m_bSkipFolderLinks ? BST_CHECKED : BST_UNCHECKED);
    return;
  }
  UpdateData(true);
  profile::WriteInt(u"SkipLinks", m_bSkipFolderLinks ? 1 : 0);
}

void CTallyraDlg::OnPrint() {
  if (IsScanning()) return;
  CompleteRowReading();
  report::PrintReport(m_hWnd, ReportLines(), LangTextOr(u"IDS_PRINTFAILED", u"The report could not be printed."));
}

void CTallyraDlg::OnSaveAs() {
  if (IsScanning()) return;
  CompleteRowReading();
  const report::SaveChoice choice = AskSaveFileName();
  if (choice.path.empty()) return;
  if (choice.type == report::SaveType::kCsv) {
    report::WriteBytesOrTell(m_hWnd, choice.path, ListCsv());
  } else {
    report::WriteReportOrTell(m_hWnd, choice.path, ReportLines());
  }
}

report::SaveChoice CTallyraDlg::AskSaveFileName() {
  return report::AskSaveFileName(
      m_hWnd, {LangTextOr(u"IDS_SAVE", u"Save as..."), LangTextOr(u"IDS_TXTFILE", u"Text file"),
               LangTextOr(u"IDS_CSVFILE", u"CSV (comma-separated)"),
               LangTextOr(u"IDS_REPLACEFILE", u"%1 already exists. Do you want to replace it?"),
               report::OfferedReportName(m_pCurrentNode->Path())});
}

const std::vector<ListRow>& CTallyraDlg::ShownRows() const { return m_rows; }

std::vector<std::u16string> CTallyraDlg::ReportLines() {
  return report::BuildReportLines(LangText(u"IDS_DIRECTORY"), m_pCurrentNode->Path(), ShownRows(), LangText(u"IDS_TOTAL"),
                                  m_pCurrentNode->totalSize);
}

void CTallyraDlg::OnAboutBox() {
  CAboutDlg about(TheApp().m_languageTable);
  about.DoModal(m_hWnd);
}

void CTallyraDlg::OnHelp() { help::OpenHelpContents(g_strProgramDir); }

void CTallyraDlg::OnSettings() {
  if (IsScanning()) return;
  CTallyraApp& app = TheApp();
  CSettingsDlg dlg(app.m_languageTable, app.m_strCommonDataDir + u"\\Inter\\");
  const std::u16string& inUse = app.m_strLangFile;
  dlg.m_strLanguage = inUse.size() >= 4 ? inUse.substr(0, inUse.size() - 4) : std::u16string();
  dlg.m_bKeepScans = KeepScansChosen();
  if (const std::u16string kept = app.KeptScansFolder(); !kept.empty()) {
    dlg.m_fnForgetKeptScans = [kept] { return savedscan::ForgetKeptScans(kept); };
  }
  if (dlg.DoModal(m_hWnd) != IDOK) return;
  profile::WriteInt(kKeepScansSetting, dlg.m_bKeepScans != 0);
  // No entry chosen: the language in use stays. Without a saved choice that is
  // English, which must not turn into a file named ".txt".
  if (dlg.m_strLanguage.empty()) return;
  std::u16string chosen = dlg.m_strLanguage;
  if (!chosen.ends_with(u".txt")) chosen += u".txt";
  if (chosen == inUse) return;
  app.m_strLangFile = chosen;
  app.LoadLanguage(chosen);
  profile::WriteString(u"LangFile", chosen.substr(0, chosen.size() - 4));
  UpdateTexts();
}

Answer CTallyraDlg::OnPaint(HDC) {
  if (!IsIconic(m_hWnd)) return Answer::NotMine();
  const CPaintDC dc(m_hWnd);
  SendMessageW(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.Get()), 0);
  RECT client{};
  GetClientRect(m_hWnd, &client);
  const int x = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
  const int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
  DrawIcon(dc.Get(), x, y, m_hIcon);
  return Answer::Handled();
}

Answer CTallyraDlg::OnSize(UINT type, int, int) {
  // A minimised window has no client area to lay out; restoring places everything again.
  if (type != SIZE_MINIMIZED) {
    m_layout.LayoutResize();
    LayoutMap();
  }
  ResetColumnWidths();
  return Answer::HandledAlsoDefault();
}

Answer CTallyraDlg::OnGetMinMaxInfo(MINMAXINFO& info) {
  if (m_initialSize.cx != 0) info.ptMinTrackSize = {m_initialSize.cx, m_initialSize.cy};
  return Answer::HandledAlsoDefault();
}
