// A results-list row is named by its index. The list is an owner-data list:
// the dialog holds the shown folder's rows (model/Rows) in the order shown, so
// the list view's index of a row, and the owner's item parameter the list
// control answers for it, is its index among them.
#pragma once

#include <windows.h>

#include <cstddef>
#include <vector>

#include "model/Rows.h"

// The row at `index`; null when `rows` has none there.
inline const ListRow* RowAt(const std::vector<ListRow>& rows, LPARAM index) {
  if (index < 0 || static_cast<size_t>(index) >= rows.size()) return nullptr;
  return &rows[static_cast<size_t>(index)];
}
