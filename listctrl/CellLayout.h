// Where an owner-drawn row puts its cells, their texts and its highlight:
// plain geometry from the rectangles the list view reports, no device context.
#pragma once

#include <vector>

#include "core/Rect.h"

namespace listctrl {

using Rect = geometry::Rect;

enum class Align { Left, Right, Center };

// What the list view says of a row.
struct RowFrame {
  Rect bounds;             // the whole row (LVIR_BOUNDS)
  Rect label;              // the item's label (LVIR_LABEL)
  int scroll = 0;          // horizontal scroll position
  bool keepIconLeft = false;  // the item's icons stay in the leftmost displayed column
};

// One displayed column, in display order.
struct ColumnSlot {
  int real = 0;            // the list view's column index
  int width = 0;
  int subItemIconWidth = 0;  // the width of the cell's own image, 0 when it shows none
};

struct CellPlace {
  Rect cell;
  Rect text;
  bool itemColumn = false;  // the column that draws the item's label, icons and focus
};

// The cells of a row side by side from the row's left edge, each with the
// rectangle its text is drawn in (the list view's own insets).
std::vector<CellPlace> LayoutRowCells(const RowFrame& row, const std::vector<ColumnSlot>& columns);

// The part of a full-row selection that is highlighted: the whole row, except
// left of the item's label when the leftmost column draws the item (its icons
// stay on the background). `leftmostWidth`: the leftmost displayed column's width.
Rect FullRowHighlight(const RowFrame& row, bool leftmostDrawsItem, int leftmostWidth);

// `area` narrowed to a text `textWidth` wide, placed by the column's alignment;
// a text as wide as the area or wider takes it whole.
Rect FitToText(const Rect& area, int textWidth, Align align);

}  // namespace listctrl
