// Column sort of the results list by the rows its item data name.
#include "app/SortClass.h"

#include "app/ListRowData.h"
#include "win/ListCtrl.h"

CSortClass::CSortClass(CListCtrl* list, const std::vector<ListRow>& rows, RowOrder order)
    : m_pList(list), m_rows(rows), m_order(order) {}

void CSortClass::Sort(bool ascending) {
  m_pList->SortItems(ascending ? CompareAsc : CompareDesc, reinterpret_cast<LPARAM>(this));
}

int CALLBACK CSortClass::CompareAsc(LPARAM a, LPARAM b, LPARAM self) noexcept {
  const auto* sort = reinterpret_cast<const CSortClass*>(self);
  const ListRow* first = RowOfItemData(sort->m_rows, a);
  const ListRow* second = RowOfItemData(sort->m_rows, b);
  // Every row the dialog inserts names a row; one that does not stays where the list puts it.
  if (first == nullptr || second == nullptr) return 0;
  return CompareRows(*first, *second, sort->m_order);
}

int CALLBACK CSortClass::CompareDesc(LPARAM a, LPARAM b, LPARAM self) noexcept { return CompareAsc(b, a, self); }
