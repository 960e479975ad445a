// Column sort of the results list through per-row records.
#include "app/SortClass.h"

#include "model/SortCompare.h"
#include "win/ListCtrl.h"

CSortClass::CSortClass(CListCtrl* list, int column, bool numeric)
    : m_nColumn(column), m_pList(list), m_bNumeric(numeric) {
  const int count = m_pList->GetItemCount();
  for (int i = 0; i < count; ++i) {
    const LPARAM data = m_pList->GetItemData(i);
    std::u16string text = m_pList->GetItemText(i, m_nColumn);
    LPARAM record = 0;
    if (m_bNumeric) {
      record = reinterpret_cast<LPARAM>(new NumericItem{ParseGroupedSize(text), data});
    } else {
      record = reinterpret_cast<LPARAM>(new CSortItem(std::move(text), data));
    }
    m_pList->SetItemData(i, record);
  }
}

CSortClass::~CSortClass() {
  const int count = m_pList->GetItemCount();
  for (int i = 0; i < count; ++i) {
    const LPARAM record = m_pList->GetItemData(i);
    if (m_bNumeric) {
      auto* item = reinterpret_cast<NumericItem*>(record);
      m_pList->SetItemData(i, item->data);
      delete item;
    } else {
      auto* item = reinterpret_cast<CSortItem*>(record);
      m_pList->SetItemData(i, item->m_dwData);
      delete item;
    }
  }
}

void CSortClass::Sort(bool ascending) {
  PFNLVCOMPARE compare = m_bNumeric ? (ascending ? CompareNumberAsc : CompareNumberDesc)
                                    : (ascending ? CompareTextAsc : CompareTextDesc);
  m_pList->SortItems(compare, 0);
}

int CALLBACK CSortClass::CompareTextAsc(LPARAM a, LPARAM b, LPARAM) {
  return CompareNamesNoCase(reinterpret_cast<CSortItem*>(a)->m_strText, reinterpret_cast<CSortItem*>(b)->m_strText);
}

int CALLBACK CSortClass::CompareTextDesc(LPARAM a, LPARAM b, LPARAM parameter) {
  return CompareTextAsc(b, a, parameter);
}

int CALLBACK CSortClass::CompareNumberAsc(LPARAM a, LPARAM b, LPARAM) {
  const int64_t x = reinterpret_cast<NumericItem*>(a)->value;
  const int64_t y = reinterpret_cast<NumericItem*>(b)->value;
  return x == y ? 0 : (x < y ? -1 : 1);
}

int CALLBACK CSortClass::CompareNumberDesc(LPARAM a, LPARAM b, LPARAM parameter) {
  return CompareNumberAsc(b, a, parameter);
}
