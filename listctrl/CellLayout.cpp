// The geometry of an owner-drawn row: cells, text rectangles, highlight.
#include "listctrl/CellLayout.h"

#include <algorithm>

namespace listctrl {

namespace {

// The list view's insets of a cell's text: 6 on both sides of a sub-item; the
// item's label starts 2 in (unless it sits at the very left of the list) and
// ends 2 in, or 6 when the item column is not the list view's first.
Rect ItemTextRect(const RowFrame& row, int real) {
  Rect text = row.label;
  if (row.scroll + row.label.left > 2) text.left += 2;
  text.right -= real > 0 ? 6 : 2;
  return text;
}

Rect SubItemTextRect(const Rect& cell, int iconWidth) {
  return {cell.left + 6 + iconWidth, cell.top, cell.right - 6, cell.bottom};
}

}  // namespace

std::vector<CellPlace> LayoutRowCells(const RowFrame& row, const std::vector<ColumnSlot>& columns) {
  std::vector<CellPlace> places;
  places.reserve(columns.size());
  int left = row.bounds.left;
  for (size_t i = 0; i < columns.size(); ++i) {
    const ColumnSlot& column = columns[i];
    CellPlace place;
    place.cell = {left, row.bounds.top, left + column.width, row.bounds.bottom};
    place.itemColumn = row.keepIconLeft ? i == 0 : column.real == 0;
    place.text = place.itemColumn ? ItemTextRect(row, column.real) : SubItemTextRect(place.cell, column.subItemIconWidth);
    left = place.cell.right;
    places.push_back(place);
  }
  return places;
}

Rect FullRowHighlight(const RowFrame& row, bool leftmostDrawsItem, int leftmostWidth) {
  Rect area = row.bounds;
  if (leftmostDrawsItem) area.left = std::min(row.label.left, row.bounds.left + leftmostWidth);
  return area;
}

Rect FitToText(const Rect& area, int textWidth, Align align) {
  if (textWidth >= area.Width()) return area;
  Rect fitted = area;
  switch (align) {
    case Align::Left: fitted.right = fitted.left + textWidth; break;
    case Align::Right: fitted.left = fitted.right - textWidth; break;
    case Align::Center:
      fitted.left += (area.Width() - textWidth) / 2;
      fitted.right = fitted.left + textWidth;
      break;
  }
  return fitted;
}

}  // namespace listctrl
