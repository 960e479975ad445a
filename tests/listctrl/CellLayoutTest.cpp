// The geometry of an owner-drawn row, without a window: cells, text insets, highlight.
#include <vector>

#include <gtest/gtest.h>

#include "listctrl/CellLayout.h"

namespace listctrl {

namespace {

// A row 20..36 high from x 0; the item's label starts after a 16-pixel icon at 20.
RowFrame Frame(bool keepIconLeft = false, int scroll = 0) {
  RowFrame row;
  // The row reaches to 300, past the columns in the cases below, so a highlight that ended with
  // the last column would show up.
  row.bounds = {0, 20, 300, 36};
  row.label = {20, 20, 100, 36};
  row.scroll = scroll;
  row.keepIconLeft = keepIconLeft;
  return row;
}

// Columns are passed in display order as index, width and image width, and cells are laid end to
// end from the row's left edge: widths 100 and 80 give 0..100 and 100..180. The item's text is
// measured from the label instead of its cell, so label 20..100 gives 22..98 even where the item
// column stands second, at 80..180.
TEST(CellLayoutTest, CellsSitSideBySideWithTheListViewsTextInsets) {
  struct Case {
    const char* what;
    RowFrame row;
    std::vector<ColumnSlot> columns;
    std::vector<CellPlace> expected;
  };
  // A sub-item's text starts at cell left + 6 + image width: 100 + 6 + 16 = 122, and it ends at
  // 180 - 6 = 174.
  const Case cases[] = {
      {"item column first: its text in the label, 2 in on both sides; a sub-item 6 in",
       Frame(),
       {{0, 100, 0}, {1, 80, 0}},
       {{{0, 20, 100, 36}, {22, 20, 98, 36}, true}, {{100, 20, 180, 36}, {106, 20, 174, 36}, false}}},
      {"a sub-item's own image pushes its text right",
       Frame(),
       {{0, 100, 0}, {1, 80, 16}},
       {{{0, 20, 100, 36}, {22, 20, 98, 36}, true}, {{100, 20, 180, 36}, {122, 20, 174, 36}, false}}},
      {"item column moved second: its text stays in the label, the leftmost is a plain sub-item",
       Frame(),
       {{1, 80, 0}, {0, 100, 0}},
       {{{0, 20, 80, 36}, {6, 20, 74, 36}, false}, {{80, 20, 180, 36}, {22, 20, 98, 36}, true}}},
      {"icons kept left: the leftmost column draws the item whatever its index, its label ending 6 in",
       Frame(true),
       {{1, 80, 0}, {0, 100, 16}},
       {{{0, 20, 80, 36}, {22, 20, 94, 36}, true}, {{80, 20, 180, 36}, {102, 20, 174, 36}, false}}},
      {"a label at the very left of the list gets no left inset",
       [] {
         RowFrame row = Frame();
         row.label.left = 2;
         return row;
       }(),
       {{0, 100, 0}},
       {{{0, 20, 100, 36}, {2, 20, 98, 36}, true}}},
      {"scrolled, the same label is not at the list's left any more",
       [] {
         // Label left is 2 as in the case before; the scroll of 10 alone brings the inset back, so
         // the text starts at 2 + 2 = 4.
         RowFrame row = Frame(false, 10);
         row.label.left = 2;
         return row;
       }(),
       {{0, 100, 0}},
       {{{0, 20, 100, 36}, {4, 20, 98, 36}, true}}},
      {"no columns, no cells", Frame(), {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<CellPlace> places = LayoutRowCells(c.row, c.columns);
    // A fatal check, because the loop below indexes the expected cells by the actual count; a
    // mismatch ends the whole test, later cases included.
    ASSERT_EQ(places.size(), c.expected.size());
    for (size_t i = 0; i < places.size(); ++i) {
      EXPECT_EQ(places[i].cell, c.expected[i].cell) << "cell " << i;
      EXPECT_EQ(places[i].text, c.expected[i].text) << "text " << i;
      EXPECT_EQ(places[i].itemColumn, c.expected[i].itemColumn) << "cell " << i;
    }
  }
}

// When the leftmost column draws the item, the highlight starts at the smaller of label left and
// column width: 20 for width 100, 12 for width 12. Otherwise it starts at the row's own left edge,
// 0.
TEST(CellLayoutTest, FullRowHighlightLeavesTheItemsIconsOnTheBackground) {
  struct Case {
    const char* what;
    bool leftmostDrawsItem;
    int leftmostWidth;
    Rect expected;
  };
  const Case cases[] = {
      {"from the label on", true, 100, {20, 20, 300, 36}},
      {"a leftmost column narrower than its icons ends the gap", true, 12, {12, 20, 300, 36}},
      {"the leftmost column is a sub-item: the whole row", false, 100, {0, 20, 300, 36}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FullRowHighlight(Frame(), c.leftmostDrawsItem, c.leftmostWidth), c.expected) << c.what;
  }
}

TEST(CellLayoutTest, FitToTextPlacesTheTextByAlignment) {
  const Rect area{10, 0, 110, 16};
  struct Case {
    int textWidth;
    Align align;
    Rect expected;
  };
  // Centering halves the spare width in whole pixels: 100 - 31 = 69 gives 34, so the text spans
  // 44..75. Text wider than the area is cut to it, and width 0 leaves an empty rectangle at the
  // left edge with its full height.
  const Case cases[] = {
      {30, Align::Left, {10, 0, 40, 16}},    {30, Align::Right, {80, 0, 110, 16}},
      {30, Align::Center, {45, 0, 75, 16}},  {31, Align::Center, {44, 0, 75, 16}},
      {100, Align::Right, area},             {150, Align::Left, area},
      {0, Align::Left, {10, 0, 10, 16}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitToText(area, c.textWidth, c.align), c.expected) << c.textWidth << " " << static_cast<int>(c.align);
  }
}

}  // namespace
}  // namespace listctrl
