// Column sort of the results list through per-row records.
#include "app/SortClass.h"

#include "model/SortCompare.h"
#include "win/ListCtrl.h"

CSortClass::CSortClass(CListCtrl* list, int column, bool numeric)
    : m_nColumn(column), m_pList(list), m_bNumeric(numeric) {
  // Every record is made before any row's item data changes.
  const int count = m_pList->GetItemCount();
  if (m_bNumeric) {
    m_numericItems.reserve(static_cast<size_t>(count));
  } else {
    m_textItems.reserve(static_cast<size_t>(count));
  }
  for (int i = 0; i < count; ++i) {
    const LPARAM data = m_pList->GetItemData(i);
    std::u16string text = m_pList->GetItemText(i, m_nColumn);
    if (m_bNumeric) {
      m_numericItems.push_back({ParseGroupedSize(text), data});
    } else {
      m_textItems.emplace_back(std::move(text), data);
    }
  }
  // Until the sort, row i holds record i: a failure halfway gives the rows done their data back.
  int swapped = 0;
  try {
    for (; swapped < count; ++swapped) {
      const auto row = static_cast<size_t>(swapped);
      m_pList->SetItemData(swapped, m_bNumeric ? reinterpret_cast<LPARAM>(&m_numericItems[row])
                                               : reinterpret_cast<LPARAM>(&m_textItems[row]));
    }
  } catch (...) {
    for (int i = 0; i < swapped; ++i) {
      const auto row = static_cast<size_t>(i);
      m_pList->SetItemData(i, m_bNumeric ? m_numericItems[row].data : m_textItems[row].m_dwData);
    }
    throw;
  }
}

CSortClass::~CSortClass() {
  const int count = m_pList->GetItemCount();
  for (int i = 0; i < count; ++i) {
    const LPARAM record = m_pList->GetItemData(i);
    if (m_bNumeric) {
      m_pList->SetItemData(i, reinterpret_cast<const NumericItem*>(record)->data);
    } else {
      m_pList->SetItemData(i, reinterpret_cast<const CSortItem*>(record)->m_dwData);
    }
  }
}

void CSortClass::Sort(bool ascending) {
  PFNLVCOMPARE compare = m_bNumeric ? (ascending ? CompareNumberAsc : CompareNumberDesc)
                                    : (ascending ? CompareTextAsc : CompareTextDesc);
  m_pList->SortItems(compare, 0);
}

int CALLBACK CSortClass::CompareTextAsc(LPARAM a, LPARAM b, LPARAM) noexcept {
  return CompareNamesNoCase(reinterpret_cast<CSortItem*>(a)->m_strText, reinterpret_cast<CSortItem*>(b)->m_strText);
}

int CALLBACK CSortClass::CompareTextDesc(LPARAM a, LPARAM b, LPARAM parameter) noexcept {
  return CompareTextAsc(b, a, parameter);
}

int CALLBACK CSortClass::CompareNumberAsc(LPARAM a, LPARAM b, LPARAM) noexcept {
  const int64_t x = reinterpret_cast<NumericItem*>(a)->value;
  const int64_t y = reinterpret_cast<NumericItem*>(b)->value;
  return x == y ? 0 : (x < y ? -1 : 1);
}

int CALLBACK CSortClass::CompareNumberDesc(LPARAM a, LPARAM b, LPARAM parameter) noexcept {
  return CompareNumberAsc(b, a, parameter);
}
