// Sorts the results list once by one column: each row's text (or its value)
// rides on the row as item data while the list sorts, then every row gets its
// own item data back.
//
// The records belong to the sort object, not to the rows: a failure while they
// are made leaves every row's item data untouched, and the destructor only
// gives the rows their data back (it cannot fail).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

class CListCtrl;

class CSortClass {
 public:
  CSortClass(CListCtrl* list, int column, bool numeric);
  CSortClass(const CSortClass&) = delete;
  CSortClass& operator=(const CSortClass&) = delete;
  virtual ~CSortClass();

  void Sort(bool ascending);

  class CSortItem {
   public:
    CSortItem(std::u16string text, LPARAM data) : m_strText(std::move(text)), m_dwData(data) {}
    virtual ~CSortItem() = default;
    std::u16string m_strText;
    LPARAM m_dwData;
  };
  struct NumericItem {
    int64_t value;
    LPARAM data;
  };

 private:
  // The list calls these from its own code: nothing may be thrown through it.
  static int CALLBACK CompareTextAsc(LPARAM a, LPARAM b, LPARAM) noexcept;
  static int CALLBACK CompareTextDesc(LPARAM a, LPARAM b, LPARAM) noexcept;
  static int CALLBACK CompareNumberAsc(LPARAM a, LPARAM b, LPARAM) noexcept;
  static int CALLBACK CompareNumberDesc(LPARAM a, LPARAM b, LPARAM) noexcept;

  int m_nColumn;
  CListCtrl* m_pList;
  bool m_bNumeric;
  // One record per row, in the rows' order before the sort; never resized once
  // the rows point into it.
  std::vector<CSortItem> m_textItems;
  std::vector<NumericItem> m_numericItems;
};
