// Sorts the results list once by one column, through the list itself: each
// row's item data names its row of the shown folder (app/ListRowData.h), so the
// comparisons read the rows (model/Rows) and never the texts the list shows.
#pragma once

#include <windows.h>

#include <vector>

#include "model/Rows.h"

class CListCtrl;

class CSortClass {
 public:
  // `rows` are the rows the list's item data name; they outlive the sort object.
  CSortClass(CListCtrl* list, const std::vector<ListRow>& rows, RowOrder order);
  CSortClass(const CSortClass&) = delete;
  CSortClass& operator=(const CSortClass&) = delete;

  void Sort(bool ascending);

 private:
  // The list calls these from its own code: nothing may be thrown through it.
  static int CALLBACK CompareAsc(LPARAM a, LPARAM b, LPARAM self) noexcept;
  static int CALLBACK CompareDesc(LPARAM a, LPARAM b, LPARAM self) noexcept;

  CListCtrl* m_pList;
  const std::vector<ListRow>& m_rows;
  RowOrder m_order;
};
