// Column sort of the results list: the dialog's rows in a new order, the rows'
// states carried along.
#include "app/SortClass.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <string_view>

#include "model/SortCompare.h"
#include "win/ListCtrl.h"

namespace {

// The list's items in `state` (LVNI_SELECTED): one message per item found.
std::vector<int> ItemsIn(HWND list, UINT state) {
  std::vector<int> items;
  for (int item = -1;;) {
    item = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(item), state));
    if (item < 0) return items;
    items.push_back(item);
  }
}

void SetState(HWND list, int item, UINT state, UINT mask) {
  LVITEMW change{};
  change.state = state;
  change.stateMask = mask;
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&change));
}

// How many leading units every name but "." has in common. A subfolder's name is
// the shown folder's path and its own name: that shared path decides no
// comparison, and comparing the names after it orders them the same.
size_t SharedNameLength(const std::vector<ListRow>& rows) {
  const ListRow* first = nullptr;
  size_t shared = 0;
  for (const ListRow& row : rows) {
    if (row.IsOwnFiles()) continue;
    if (first == nullptr) {
      first = &row;
      shared = row.name.size();
      continue;
    }
    const auto [end, unused] = std::mismatch(first->name.begin(), first->name.begin() + static_cast<std::ptrdiff_t>(shared),
                                             row.name.begin(), row.name.end());
    shared = static_cast<size_t>(end - first->name.begin());
  }
  return shared;
}

}  // namespace

CSortClass::CSortClass(CListCtrl* list, std::vector<ListRow>& rows, RowOrder order)
    : m_pList(list), m_rows(rows), m_order(order) {}

void CSortClass::Sort(bool ascending) {
  const size_t count = m_rows.size();
  std::vector<size_t> order(count);
  std::iota(order.begin(), order.end(), size_t{0});
  // By name, long paths that differ only at their ends: the shared part is skipped.
  const size_t shared = m_order == RowOrder::kName ? SharedNameLength(m_rows) : 0;
  const auto compare = [&](const ListRow& a, const ListRow& b) {
    if (shared == 0 || a.IsOwnFiles() || b.IsOwnFiles()) return CompareRows(a, b, m_order);
    return CompareNamesNoCase(std::u16string_view(a.name).substr(shared), std::u16string_view(b.name).substr(shared));
  };
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const int compared = compare(m_rows[a], m_rows[b]);
    return ascending ? compared < 0 : compared > 0;
  });
  std::vector<ListRow> sorted;
  sorted.reserve(count);
  for (const size_t from : order) sorted.push_back(std::move(m_rows[from]));
  m_rows = std::move(sorted);

  const HWND list = m_pList->GetSafeHwnd();
  if (list == nullptr) return;
  // The list view keeps each state by index: the states go where their rows went.
  std::vector<int> movedTo(count);
  for (size_t to = 0; to < count; ++to) movedTo[order[to]] = static_cast<int>(to);
  const auto moved = [&](int item) { return item >= 0 && static_cast<size_t>(item) < count ? movedTo[static_cast<size_t>(item)] : -1; };
  const int focused = moved(static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED)));
  const int mark = moved(static_cast<int>(SendMessageW(list, LVM_GETSELECTIONMARK, 0, 0)));
  // Every row selected (Ctrl+A) or none: nothing moves.
  const auto selectedCount = static_cast<size_t>(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0));
  if (selectedCount > 0 && selectedCount < count) {
    const std::vector<int> selected = ItemsIn(list, LVNI_SELECTED);
    SetState(list, -1, 0, LVIS_SELECTED);
    for (const int item : selected) {
      if (const int to = moved(item); to >= 0) SetState(list, to, LVIS_SELECTED, LVIS_SELECTED);
    }
  }
  if (focused >= 0) SetState(list, focused, LVIS_FOCUSED, LVIS_FOCUSED);
  if (mark >= 0) SendMessageW(list, LVM_SETSELECTIONMARK, 0, mark);
  // The same count: every row is drawn anew, and the list looks afresh at the row under the pointer.
  SendMessageW(list, LVM_SETITEMCOUNT, static_cast<WPARAM>(count), LVSICF_NOSCROLL);
}
