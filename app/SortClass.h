// Sorts the results list once by one column: each row's text (or its value)
// rides on the row as item data while the list sorts, then every row gets its
// own item data back.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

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
  static int CALLBACK CompareTextAsc(LPARAM a, LPARAM b, LPARAM);
  static int CALLBACK CompareTextDesc(LPARAM a, LPARAM b, LPARAM);
  static int CALLBACK CompareNumberAsc(LPARAM a, LPARAM b, LPARAM);
  static int CALLBACK CompareNumberDesc(LPARAM a, LPARAM b, LPARAM);

  int m_nColumn;
  CListCtrl* m_pList;
  bool m_bNumeric;
};
