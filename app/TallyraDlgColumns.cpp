// The main dialog's columns beyond name and size: set up from the settings, chosen
// from the header's column menu, labelled in the interface language, and the
// sizes on disk that "Size on disk" needs read by a rescan.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "app/ColumnSettings.h"
#include "app/ListRowData.h"
#include "app/ResultsList.h"
#include "app/TallyraApp.h"
#include "app/TallyraDlg.h"
#include "core/WideText.h"
#include "win/Profile.h"

namespace {

constexpr char16_t kColumnsValue[] = u"Columns";

// A new column's least width at 96 DPI, scaled to the screen's; the room a
// header needs beside its text (margins and the sort mark), and a cell's margins.
constexpr int kDefaultWidth96 = 90;
constexpr int kHeaderRoom96 = 32;
constexpr int kCellMargins96 = 16;

// The DPI the list is drawn at; the stored widths are at 96 DPI, so that a
// column keeps its size against its texts when the DPI changes.
int ListDpi(HWND list) {
  const HDC dc = GetDC(list);
  if (dc == nullptr) return 96;
  const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  ReleaseDC(list, dc);
  return dpi > 0 ? dpi : 96;
}

// A change time as the user's locale writes a short date and a time: 1970-based
// seconds to a FILETIME's 100-nanosecond ticks since 1601, then local time.
std::u16string LocalChangeText(int64_t secondsSince1970) {
  constexpr int64_t kSecondsFrom1601To1970 = 11644473600;
  ULARGE_INTEGER ticks{};
  ticks.QuadPart = static_cast<ULONGLONG>(secondsSince1970 + kSecondsFrom1601To1970) * 10000000ULL;
  const FILETIME utc{ticks.LowPart, ticks.HighPart};
  SYSTEMTIME utcTime{};
  SYSTEMTIME local{};
  if (!FileTimeToSystemTime(&utc, &utcTime) || !SystemTimeToTzSpecificLocalTime(nullptr, &utcTime, &local)) return {};
  wchar_t date[80] = {};
  wchar_t time[80] = {};
  if (GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &local, nullptr, date, 80, nullptr) == 0 ||
      GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, TIME_NOSECONDS, &local, nullptr, time, 80) == 0) {
    return {};
  }
  return U(date) + u' ' + U(time);
}

// A new column opens wide enough for its header (with room for the sort mark),
// for "% of folder" for the widest number beside its bar, and, for "Last
// change", for a long date and time in the user's format (28 December 2000,
// 22:58) with the cell's margins; never below 90 pixels at 96 DPI.
int OpeningWidth(HWND list, RowColumn column, const std::u16string& header) {
  const int dpi = ListDpi(list);
  const HDC dc = GetDC(list);
  if (dc == nullptr) return MulDiv(kDefaultWidth96, dpi, 96);
  const HGDIOBJ font = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(list, WM_GETFONT, 0, 0)));
  const auto widthOf = [dc](const std::u16string& text) {
    SIZE extent{};
    GetTextExtentPoint32W(dc, W(text), static_cast<int>(text.size()), &extent);
    return static_cast<int>(extent.cx);
  };
  int width = std::max(MulDiv(kDefaultWidth96, dpi, 96), widthOf(header) + MulDiv(kHeaderRoom96, dpi, 96));
  if (column == RowColumn::kShare) {
    width = std::max(width, CResultsList::ShareTextRoom(dc) + MulDiv(kCellMargins96, dpi, 96));
  }
  if (column == RowColumn::kLastChange) {
    constexpr int64_t kLongDateAndTime = 977999880;
    width = std::max(width, widthOf(LocalChangeText(kLongDateAndTime)) + MulDiv(kCellMargins96, dpi, 96));
  }
  SelectObject(dc, font);
  ReleaseDC(list, dc);
  return width;
}

}  // namespace

void CTallyraDlg::SetUpColumns() {
  const int width = m_list.ClientWidth();
  m_list.InsertColumn(0, LangText(u"IDS_NAME"), LVCFMT_LEFT, width * 3 / 5);
  m_list.InsertColumn(1, LangText(u"IDS_SIZE"), LVCFMT_RIGHT, width * 3 / 8);
  // A corrupt or unknown value is no choice at all: the list opens with name and size.
  const std::vector<ShownColumn> stored =
      ParseShownColumns(profile::GetString(kColumnsValue)).value_or(std::vector<ShownColumn>{});
  const int dpi = ListDpi(m_list.GetSafeHwnd());
  for (const RowColumnInfo& info : RowColumns()) {
    if (IsAlwaysShown(info.column)) continue;
    const int c = static_cast<int>(info.column);
    std::optional<int> shownWidth;
    for (const ShownColumn& shown : stored) {
      if (shown.column == info.column) shownWidth = shown.width;
    }
    const std::u16string header = LangTextOr(info.textKey, info.english);
    m_list.InsertColumn(c, header, info.rightAligned ? LVCFMT_RIGHT : LVCFMT_LEFT,
                        shownWidth ? MulDiv(*shownWidth, dpi, 96) : OpeningWidth(m_list.GetSafeHwnd(), info.column, header));
    m_list.SetColumnHideable(c, true);
    if (!shownWidth) m_list.ShowColumn(c, false);
  }
  m_list.SetColumnMenu(true);
  m_list.SetColumnShownHandler([this](int column, bool shown) { OnColumnShown(column, shown); });
  SetUpListChoices();
  SetUpViewTabs();
  m_list.SetShareBars(static_cast<int>(RowColumn::kShare), [this](int index) {
    const ListRow* row = RowAt(m_rows, index);
    return row != nullptr && m_pCurrentNode != nullptr ? ShareTenths(row->bytes, m_pCurrentNode->totalSize) : 0u;
  });
  // Name and size make room for the shown columns (without any, their widths stay as above).
  ResetColumnWidths();
}

void CTallyraDlg::LabelColumns() {
  for (const RowColumnInfo& info : RowColumns()) {
    const std::u16string text = info.column == RowColumn::kName ? NameHeader() : LangTextOr(info.textKey, info.english);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT;
    column.pszText = const_cast<wchar_t*>(W(text));
    SendMessageW(m_list.GetSafeHwnd(), LVM_SETCOLUMNW, static_cast<WPARAM>(info.column), reinterpret_cast<LPARAM>(&column));
  }
}

std::vector<RowColumn> CTallyraDlg::VisibleColumns() const {
  std::vector<RowColumn> columns;
  for (const RowColumnInfo& info : RowColumns()) {
    if (IsColumnShown(info.column)) columns.push_back(info.column);
  }
  return columns;
}

void CTallyraDlg::StoreShownColumns() {
  const int dpi = ListDpi(m_list.GetSafeHwnd());
  std::vector<ShownColumn> shown;
  for (const RowColumn column : VisibleColumns()) {
    if (IsAlwaysShown(column)) continue;
    const auto width = static_cast<int>(
        SendMessageW(m_list.GetSafeHwnd(), LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
    shown.push_back({column, std::clamp(MulDiv(width, 96, dpi), kMinStoredWidth, kMaxStoredWidth)});
  }
  profile::WriteString(kColumnsValue, FormatShownColumns(shown));
}

CellContext CTallyraDlg::Cells() const {
  CellContext context;
  if (m_pCurrentNode != nullptr) context.folderTotal = m_pCurrentNode->totalSize;
  context.diskSizesKnown = m_scan.DiskSizesKnown(m_pCurrentNode);
  context.changeText = LocalChangeText;
  context.sizesInUnits = m_choices.sizesInUnits;
  return context;
}

void CTallyraDlg::OnColumnShown(int column, bool shown) {
  // The stored choice is the Folders view's; in another view a column shows or hides until Folders is chosen again.
  if (m_view != ListView::kFolders) {
    ResetColumnWidths();
    return;
  }
  StoreShownColumns();
  if (shown && column == static_cast<int>(RowColumn::kDiskSize)) ReadDiskSizesIfShown();
  // The map's areas are sizes on disk while their column shows.
  if (column == static_cast<int>(RowColumn::kDiskSize)) RedrawMap();
  ResetColumnWidths();
}

void CTallyraDlg::ReadDiskSizesIfShown() {
  // The other views show the column whatever the user chose for the folders.
  if (m_pCurrentNode == nullptr || m_view != ListView::kFolders) return;
  if (m_scan.NeedsDiskSizes(*m_pCurrentNode, IsColumnShown(RowColumn::kDiskSize))) OnRefresh();
}

void CTallyraDlg::ResetColumnWidths() {
  if (!m_list.GetSafeHwnd()) return;
  const int client = m_list.ClientWidth();
  // Name and size share what the other shown columns leave, as they share the whole list without them.
  int others = 0;
  for (const RowColumn column : VisibleColumns()) {
    if (!IsAlwaysShown(column)) {
      others += static_cast<int>(SendMessageW(m_list.GetSafeHwnd(), LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
    }
  }
  // Alone, name and size leave 1/40 of the list free, room for a vertical scroll bar that
  // comes with the rows; beside other columns they leave it too.
  const int slack = others > 0 ? client / 40 : 0;
  const int width = std::max(client - others - slack, client / 3);
  m_list.SetColumnWidth(0, width * 3 / 5);
  m_list.SetColumnWidth(1, width * 3 / 8);
}

std::string CTallyraDlg::ListCsv() {
  const std::vector<RowColumn> columns = VisibleColumns();
  std::vector<std::u16string> headers;
  for (const RowColumn column : columns) {
    const RowColumnInfo& info = RowColumnOf(column);
    headers.push_back(column == RowColumn::kName ? NameHeader() : LangTextOr(info.textKey, info.english));
  }
  return RowsCsv(headers, columns, ShownRows(), Cells());
}
