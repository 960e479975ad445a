// The results list (its red rows and their tips), the totals line, the interface
// texts and the column sort of the main dialog.
#include <windows.h>
#include <commctrl.h>

#include "app/ListRowData.h"
#include "app/Resource.h"
#include "app/RowTip.h"
#include "model/SizeFormat.h"
#include "app/SortClass.h"
#include "app/TallyraApp.h"
#include "app/TallyraDlg.h"
#include "core/WideText.h"
#include "win/ErrorText.h"

namespace {

// Every insertion into a visible list view repaints it; while the rows go in and
// are sorted the list does not draw, and it is drawn once at the end (also when a fill fails).
class CListFilling {
 public:
  explicit CListFilling(HWND list) : m_list(list) { SendMessageW(m_list, WM_SETREDRAW, FALSE, 0); }
  ~CListFilling() {
    SendMessageW(m_list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(m_list, nullptr, TRUE);
  }
  CListFilling(const CListFilling&) = delete;
  CListFilling& operator=(const CListFilling&) = delete;

 private:
  HWND m_list;
};

}  // namespace

void CTallyraDlg::FillList() {
  const FolderNode& node = *m_pCurrentNode;
  const CListFilling filling(m_list.GetSafeHwnd());
  m_rows = Rows(node);
  const CellContext context = Cells();
  // Every cell at once, hidden columns too (ready when they are shown).
  m_list.AppendRows(
      m_rows.size(), [](size_t i) { return ItemDataOfRow(i); },
      [&](size_t i, int column) {
        if (static_cast<size_t>(column) >= kRowColumnCount) return std::wstring();
        const ListRow& row = m_rows[i];
        const auto rowColumn = static_cast<RowColumn>(column);
        const std::u16string text = rowColumn == RowColumn::kSize ? row.size : CellText(row, rowColumn, context);
        return std::wstring(W(text), text.size());
      });
  ShowTotals();
  // Re-apply the last sort in the direction last shown (the flags hold the next one).
  if (m_nLastSortColumn > 0) {
    const auto column = static_cast<size_t>(m_nLastSortColumn - 1);
    SortList(RowColumns()[column].order, !m_bNextAscending[column]);
  }
  UpdateData(false);
}

const ListRow* CTallyraDlg::ShownRow(int item) const { return RowOfItemData(m_rows, m_list.GetItemData(item)); }

bool CTallyraDlg::IsErrorRow(LPARAM itemData) const {
  const ListRow* row = RowOfItemData(m_rows, itemData);
  return row != nullptr && row->hasError;
}

std::u16string CTallyraDlg::RowTip(LPARAM itemData) const {
  const ListRow* row = RowOfItemData(m_rows, itemData);
  if (row == nullptr || row->node == nullptr || row->IsOwnFiles()) return {};
  const ScanProblem* problem = row->hasError ? row->node->FirstProblem() : nullptr;
  if (problem != nullptr)
    return RowTipText(*problem, LangTextOr, [](int code) { return SystemErrorText(static_cast<DWORD>(code)); });
  if (row->node->isLink) return LinkTipText(row->name, !m_bLinksSkipped, LangTextOr);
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
      {u"IDS_EXIT", IDOK},
  };
  for (const auto& caption : kCaptions) {
    const std::u16string& text = LangText(caption.key);
    if (!text.empty()) SetDlgItemTextW(m_hWnd, caption.id, W(text));
  }
  m_strTotalPrefix = LangText(u"IDS_TOTAL");
  ShowTotals();
  LabelColumns();
}

void CTallyraDlg::ShowTotals() {
  std::u16string line;
  if (m_bScanStopped) {
    line = LangTextOr(u"IDS_STOPPED", u"Scan stopped");
  } else if (m_pCurrentNode) {
    line = FormatTotalsLine(m_strTotalPrefix, *m_pCurrentNode);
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
