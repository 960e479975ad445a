// Sorts the results list once by one column. The list is an owner-data list
// over the dialog's rows (app/ListRowData.h): the rows themselves are put in
// the new order (stable, by model/Rows' RowSortOrder, never by the texts shown),
// the selected and focused rows stay selected and focused where they went, and
// the list is drawn anew.
#pragma once

#include <vector>

#include "model/Rows.h"

class CListCtrl;

class CSortClass {
 public:
  // `rows` are the rows the list shows, by index; they outlive the sort object.
  CSortClass(CListCtrl* list, std::vector<ListRow>& rows, RowOrder order);
  CSortClass(const CSortClass&) = delete;
  CSortClass& operator=(const CSortClass&) = delete;

  void Sort(bool ascending);

 private:
  CListCtrl* m_pList;
  std::vector<ListRow>& m_rows;
  RowOrder m_order;
};
