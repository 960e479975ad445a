// The item data of a results-list row: it names the row among the shown
// folder's rows (model/Rows) by its index + 1, so that 0, the data of a row
// inserted without any, names none.
#pragma once

#include <windows.h>

#include <cstddef>
#include <vector>

#include "model/Rows.h"

inline LPARAM ItemDataOfRow(size_t index) { return static_cast<LPARAM>(index + 1); }

// The row a list row's item data names; null when it names none of `rows`.
inline const ListRow* RowOfItemData(const std::vector<ListRow>& rows, LPARAM data) {
  if (data < 1 || static_cast<size_t>(data) > rows.size()) return nullptr;
  return &rows[static_cast<size_t>(data) - 1];
}
