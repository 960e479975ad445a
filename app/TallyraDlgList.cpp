// The results list, the totals line, the interface texts and the column sort of the main dialog.
#include <windows.h>
#include <commctrl.h>

#include "app/Resource.h"
#include "model/SizeFormat.h"
#include "app/SortClass.h"
#include "app/TallyraApp.h"
#include "app/TallyraDlg.h"
#include "core/WideText.h"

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
  // Each row's item parameter is its place in the filling, so that the list's
  // error-row question (asked with the parameter) finds the row whatever the sort.
  m_list.InsertItem(0, u".");
  m_list.SetItemText(0, 1, FormatGroupedSize(node.ownSize));
  int row = 1;
  for (const auto& [path, child] : node.children) {
    m_list.InsertItem(row, path);
    m_list.SetItemData(row, row);
    m_list.SetItemText(row, 1, FormatGroupedSize(child->totalSize));
    ++row;
  }
  SetDlgItemTextW(m_hWnd, IDC_TOTAL, W(FormatTotalsLine(m_strTotalPrefix, node)));
  // Re-apply the last sort in the direction last shown (the flags hold the next one).
  if (m_nLastSortColumn == 1) SortList(0, false, !m_bNextNameAsc);
  if (m_nLastSortColumn == 2) SortList(1, true, !m_bNextSizeAsc);
  UpdateData(false);
}

std::wstring CTallyraDlg::RowName(LPARAM row) const {
  LVFINDINFOW find{};
  find.flags = LVFI_PARAM;
  find.lParam = row;
  const int index = static_cast<int>(SendMessageW(m_list.GetSafeHwnd(), LVM_FINDITEMW, static_cast<WPARAM>(-1),
                                                  reinterpret_cast<LPARAM>(&find)));
  if (index < 0) return {};
  const std::u16string name = m_list.GetItemText(index, 0);
  return std::wstring(name.begin(), name.end());
}

bool CTallyraDlg::IsErrorRow(const std::wstring& firstColumnText) const {
  // "." is the folder's own files, never a child: it is never red.
  if (m_pCurrentNode == nullptr || IsScanning() || firstColumnText == L".") return false;
  const auto child = m_pCurrentNode->children.find(std::u16string(firstColumnText.begin(), firstColumnText.end()));
  return child != m_pCurrentNode->children.end() && child->second->hasError;
}

void CTallyraDlg::UpdateTexts() {
  static constexpr struct {
    const char16_t* key;
    int id;
  } kCaptions[] = {
      {u"IDS_UP", IDC_UP},         {u"IDS_REFRESH", IDC_REFRESH},   {u"IDS_IGNOREER", IDC_IGNOREERR},
      {u"IDS_PRINT", IDC_PRINT},   {u"IDS_SAVE", IDC_SAVE},         {u"IDS_SETTINGS", IDC_SETTINGS},
      {u"IDS_EXIT", IDOK},
  };
  for (const auto& caption : kCaptions) {
    const std::u16string& text = LangText(caption.key);
    if (!text.empty()) SetDlgItemTextW(m_hWnd, caption.id, W(text));
  }
  m_strTotalPrefix = LangText(u"IDS_TOTAL");
  SetDlgItemTextW(m_hWnd, IDC_TOTAL, m_pCurrentNode ? W(FormatTotalsLine(m_strTotalPrefix, *m_pCurrentNode)) : L"");
}

void CTallyraDlg::SortList(int listColumn, bool numeric, bool ascending) {
  CSortClass sort(&m_list, listColumn, numeric);
  sort.Sort(ascending);
}

void CTallyraDlg::OnListColumnClick(int column) {
  if (IsScanning()) {
    // The list has already turned its header mark; the empty list sorts nothing until the scan ends.
    m_list.SetSortColumn(m_nListSortBeforeScan);
    return;
  }
  if (column == 0) {
    SortList(0, false, m_bNextNameAsc);
    m_nLastSortColumn = 1;
    m_bNextNameAsc = !m_bNextNameAsc;
  } else if (column == 1) {
    SortList(1, true, m_bNextSizeAsc);
    m_nLastSortColumn = 2;
    m_bNextSizeAsc = !m_bNextSizeAsc;
  }
}
