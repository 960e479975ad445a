// The results list (its cells on request, type-to-find, its red rows and their
// tips), the totals line, the interface texts and the column sort of the main dialog.
#include <windows.h>
#include <commctrl.h>

#include <cwchar>
#include <utility>

#include "app/ListRowData.h"
#include "app/Resource.h"
#include "app/RowTip.h"
#include "model/SizeFormat.h"
#include "app/SortClass.h"
#include "app/TallyraApp.h"
#include "app/TallyraDlg.h"
#include "core/Text.h"
#include "core/WideText.h"
#include "win/ErrorText.h"

void CTallyraDlg::FillList() {
  if (m_view == ListView::kFolders) {
    const RowSorting sorting = ListSorting();
    const size_t rows = m_pCurrentNode->children.size() + (sorting.withFiles ? m_pCurrentNode->files.size() : 0);
    if (rows < m_nRowsReadAside) {
      // A reading started before is dropped: its rows would replace these.
      m_rowReader.Drop();
      ShowRows(SortedRows(*m_pCurrentNode, sorting));
      return;
    }
    // The list stays empty, with the new folder's totals, until its rows come.
    ShowRows({});
    m_rowReader.Start(*m_pCurrentNode, sorting);
    return;
  }
  m_rowReader.Drop();
  std::vector<ListRow> rows = ViewRows();
  const RowSorting sorting = ListSorting();
  if (sorting.order) SortRows(rows, *sorting.order, sorting.descending);
  ShowRows(std::move(rows));
}

void CTallyraDlg::OnRowsRead(unsigned number) {
  CRowReader::Taken taken = m_rowReader.Take(number);
  if (!taken.current) return;  // dropped: the user moved on
  const RowSorting sorting = ListSorting();
  if (!taken.read) {
    // Out of memory on the reader's thread: read here, where a failure is told.
    ShowRows(SortedRows(*m_pCurrentNode, sorting));
  } else {
    // A header click while the rows were read sorted none: the rows take its order now.
    if (sorting.order && !(taken.sorting == sorting)) SortRows(taken.rows, *sorting.order, sorting.descending);
    ShowRows(std::move(taken.rows));
  }
  if (!IsScanning() && !m_strFolderToSelect.empty()) SelectFolderRow(std::exchange(m_strFolderToSelect, {}));
}

void CTallyraDlg::CompleteRowReading() {
  // Its message comes later and finds nothing to take.
  if (m_rowReader.IsReading()) OnRowsRead(m_rowReader.Number());
}

RowSorting CTallyraDlg::ListSorting() const {
  RowSorting sorting;
  sorting.withFiles = m_choices.showFiles;
  // The last sort in the direction last shown (the flags hold the next one).
  if (m_nLastSortColumn > 0) {
    const auto column = static_cast<size_t>(m_nLastSortColumn - 1);
    sorting.order = RowColumns()[column].order;
    sorting.descending = m_bNextAscending[column];
  }
  return sorting;
}

void CTallyraDlg::ShowRows(std::vector<ListRow> rows) {
  m_rows = std::move(rows);
  // The list asks for the cells it draws (AnswerCell): the fill costs the same for any number of rows.
  SendMessageW(m_list.GetSafeHwnd(), LVM_SETITEMCOUNT, m_rows.size(), 0);
  ShowTotals();
  UpdateData(false);
  RedrawMap();
}

const ListRow* CTallyraDlg::ShownRow(int item) const { return RowAt(m_rows, item); }

void CTallyraDlg::AnswerCell(LVITEMW& item) {
  if (item.mask & LVIF_IMAGE) item.iImage = 0;  // no icons
  if (!(item.mask & LVIF_TEXT)) return;
  m_strCellText.clear();
  const ListRow* row = ShownRow(item.iItem);
  if (row != nullptr && item.iSubItem >= 0 && static_cast<size_t>(item.iSubItem) < kRowColumnCount) {
    const auto column = static_cast<RowColumn>(item.iSubItem);
    m_strCellText = column == RowColumn::kSize && !m_choices.sizesInUnits ? row->size : CellText(*row, column, Cells());
  }
  // The list view copies the text from here after the call.
  item.pszText = const_cast<wchar_t*>(W(m_strCellText));
}

int CTallyraDlg::FindRowByName(int start, const LVFINDINFOW& find) const {
  if (!(find.flags & (LVFI_STRING | LVFI_PARTIAL)) || find.psz == nullptr || m_rows.empty()) return -1;
  const size_t count = m_rows.size();
  const bool wrap = (find.flags & LVFI_WRAP) != 0;
  size_t from = start > 0 ? static_cast<size_t>(start) : 0;
  if (from >= count) {
    if (!wrap) return -1;
    from = 0;
  }
  const auto wantedLength = static_cast<int>(wcslen(find.psz));
  const bool prefix = (find.flags & LVFI_PARTIAL) != 0;
  const auto matches = [&](const std::u16string& name) {
    const auto length = static_cast<int>(name.size());
    if (length < wantedLength || (!prefix && length != wantedLength)) return false;
    return CompareStringOrdinal(W(name), wantedLength, find.psz, wantedLength, TRUE) == CSTR_EQUAL;
  };
  for (size_t n = 0; n < count; ++n) {
    const size_t index = from + n;
    if (index >= count && !wrap) break;
    if (matches(m_rows[index % count].name)) return static_cast<int>(index % count);
  }
  return -1;
}

bool CTallyraDlg::IsErrorRow(LPARAM row) const {
  const ListRow* shown = RowAt(m_rows, row);
  return shown != nullptr && shown->hasError;
}

std::u16string CTallyraDlg::RowTip(LPARAM index) const {
  const ListRow* row = RowAt(m_rows, index);
  if (row == nullptr) return {};
  std::u16string tip = WhyTip(*row);
  if (!m_choices.sizesInUnits) return tip;
  // The units cut the size short: the tip tells it to the byte.
  if (!tip.empty()) tip += u" \u2013 ";
  return tip + text::FillPlaceholders(LangTextOr(u"IDS_TIPBYTES", u"%1 bytes"), {row->size});
}

std::u16string CTallyraDlg::WhyTip(const ListRow& row) const {
  if (row.node == nullptr || row.IsOwnFiles()) return {};
  const ScanProblem* problem = row.hasError ? row.node->FirstProblem() : nullptr;
  if (problem != nullptr)
    return RowTipText(*problem, LangTextOr, [](int code) { return SystemErrorText(static_cast<DWORD>(code)); });
  if (row.node->isLink) return LinkTipText(row.name, !m_scan.LinksSkipped(), LangTextOr);
  return {};
}

void CTallyraDlg::UpdateTexts() {
  static constexpr struct {
    const char16_t* key;
    int id;
  } kCaptions[] = {
      {u"IDS_UP", IDC_UP},         {u"IDS_REFRESH", IDC_REFRESH},   {u"IDS_IGNOREER", IDC_IGNOREERR},
      {u"IDS_SKIPLINKS", IDC_SKIPLINKS},
      {u"IDS_PRINT", IDC_PRINT},   {u"IDS_SAVE", IDC_SAVE},         {u"IDS_SETTINGS", IDC_SETTINGS},
      {u"IDS_EXIT", IDOK},         {u"IDS_SHOWMAP", IDC_SHOWMAP},
  };
  for (const auto& caption : kCaptions) {
    const std::u16string& text = LangText(caption.key);
    if (!text.empty()) SetDlgItemTextW(m_hWnd, caption.id, W(text));
  }
  m_strTotalPrefix = LangText(u"IDS_TOTAL");
  ShowTotals();
  LabelColumns();
  LabelViewTabs();
  RedrawMap();  // the labels' sizes
}

void CTallyraDlg::ShowTotals() {
  std::u16string line;
  if (m_bScanStopped) {
    line = LangTextOr(u"IDS_STOPPED", u"Scan stopped");
  } else if (m_pCurrentNode) {
    line = FormatTotalsLine(m_strTotalPrefix, *m_pCurrentNode, m_choices.sizesInUnits);
  }
  SetDlgItemTextW(m_hWnd, IDC_TOTAL, W(line));
}

void CTallyraDlg::SortList(RowOrder order, bool ascending) {
  CSortClass sort(&m_list, m_rows, order);
  sort.Sort(ascending);
}

void CTallyraDlg::OnListColumnClick(int column) {
  if (IsScanning()) {
    // The list has already turned its header mark; the empty list sorts nothing until the scan ends.
    m_list.SetSortColumn(m_nListSortBeforeScan);
    return;
  }
  if (column < 0 || static_cast<size_t>(column) >= kRowColumnCount) return;
  // Each column keeps its own next direction, so a column clicked again after another reverses.
  const auto index = static_cast<size_t>(column);
  SortList(RowColumns()[index].order, m_bNextAscending[index]);
  m_nLastSortColumn = column + 1;
  m_bNextAscending[index] = !m_bNextAscending[index];
}
