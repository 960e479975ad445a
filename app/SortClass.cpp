// Column sort of the results list: the dialog's rows in a new order, the rows'
// states carried along.
#include "app/SortClass.h"

#include <windows.h>
#include <commctrl.h>

#include <cstddef>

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

}  // namespace

CSortClass::CSortClass(CListCtrl* list, std::vector<ListRow>& rows, RowOrder order)
    : m_pList(list), m_rows(rows), m_order(order) {}

void CSortClass::Sort(bool ascending) {
  const size_t count = m_rows.size();
  const std::vector<size_t> order = RowSortOrder(m_rows, m_order, !ascending);
  PutInOrder(m_rows, order);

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
