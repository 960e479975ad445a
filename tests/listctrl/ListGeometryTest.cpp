// Rectangles and hit testing in logical columns, the sorted-column colour and
// band, separator lines, and the background bookkeeping.
#include <algorithm>
#include <list>
#include <iterator>
#include <string>

#include "tests/listctrl/ListFixture.h"
#include "tests/support/Pixels_win.h"
#include "win/Handles.h"

namespace {

// Checks where the list control says its cells are and how it colours them. Most tests open the
// same three-column list, take the expected edges from the header and compare them with the
// control's answers to list view messages or with captured pixels. A logical column keeps its
// number while others are hidden; a real column is the header's current index, so hiding one
// shifts those after it. Expected shades come from `CellBackground`, which asks the control by a
// custom-draw notification. Tests that change system colours or the version override put them
// back, because both outlive the dialog.
constexpr int kNameWidth = 150;
constexpr int kTypeWidth = 80;
constexpr int kSizeWidth = 90;

class ListGeometryTest : public ListTest {
 protected:
  // Three columns (name, type, size) and two rows.
  void OpenThreeColumns(DWORD style = LVS_REPORT | LVS_OWNERDRAWFIXED) {
    ASSERT_NO_FATAL_FAILURE(Open(style));
    // Fixed widths put the edges at 150, 230 and 320 from the header's start, whatever the size of
    // the dialog.
    ASSERT_EQ(Ctrl().InsertColumn(0, u"Name", LVCFMT_LEFT, kNameWidth), 0);
    ASSERT_EQ(Ctrl().InsertColumn(1, u"Type", LVCFMT_LEFT, kTypeWidth), 1);
    ASSERT_EQ(Ctrl().InsertColumn(2, u"Size", LVCFMT_RIGHT, kSizeWidth), 2);
    ListView_SetExtendedListViewStyle(List(), LVS_EX_FULLROWSELECT);
    ASSERT_EQ(AddRow({L"alpha", L"folder", L"12 KB"}), 0);
    ASSERT_EQ(AddRow({L"beta", L"folder", L"7 KB"}), 1);
  }
  LRESULT SubItemRect(int item, int code, int subItem, RECT& rect) {
    // The rectangle carries the question in: `left` holds the code and `top` the sub-item. A
    // successful answer overwrites both.
    rect = RECT{code, subItem, 0, 0};
    return SendMessageW(List(), LVM_GETSUBITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&rect));
  }
  RECT RealHeaderItem(int real) {
    RECT rect{};
    // These are the header's own coordinates. They match the list's x positions only while the
    // list is not scrolled sideways.
    Header_GetItemRect(Header(), real, &rect);
    return rect;
  }
  RECT Row(int item) {
    RECT rect{LVIR_BOUNDS, 0, 0, 0};
    SendMessageW(List(), LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&rect));
    return rect;
  }
  LVHITTESTINFO HitTest(POINT point, UINT message = LVM_SUBITEMHITTEST) {
    LVHITTESTINFO info{};
    info.pt = point;
    // No valid answer is -7, so a hit test that leaves the sub-item unset fails the comparison.
    info.iSubItem = -7;
    // The message's return value is kept apart from the structure, because tests check both; the
    // next call overwrites it.
    m_lastHit = SendMessageW(List(), message, 0, reinterpret_cast<LPARAM>(&info));
    return info;
  }
  // The control counts sort columns from 1, so logical column 2 is passed as 3.
  void SortByColumn(int logical) { Ctrl().SetSortColumn(logical + 1); }

  LRESULT m_lastHit = 0;
};

TEST_F(ListGeometryTest, SubItemBoundsFollowLogicalColumnsPastAHiddenOne) {
  ASSERT_NO_FATAL_FAILURE(OpenThreeColumns());
  RECT rect{};
  // The item column ends at its own edge, not at the row's end.
  ASSERT_TRUE(SubItemRect(0, LVIR_BOUNDS, 0, rect));
  EXPECT_EQ(rect.left, Row(0).left);
  EXPECT_EQ(rect.right, RealHeaderItem(0).right);
  ASSERT_TRUE(SubItemRect(0, LVIR_BOUNDS, 2, rect));
  EXPECT_EQ(rect.left, RealHeaderItem(2).left);
  EXPECT_EQ(rect.right, RealHeaderItem(2).right);

  // Hiding takes the column out of the header, so logical column 2 moves from real 2 to real 1
  // while callers go on asking for 2.
  Ctrl().ShowColumn(1, false);
  ASSERT_EQ(Header_GetItemCount(Header()), 2);
  ASSERT_TRUE(SubItemRect(1, LVIR_BOUNDS, 2, rect)) << "the size column is now real column 1";
  EXPECT_EQ(rect.left, RealHeaderItem(1).left);
  EXPECT_EQ(rect.right, RealHeaderItem(1).right);
  ASSERT_TRUE(SubItemRect(1, LVIR_LABEL, 2, rect));
  EXPECT_EQ(rect.left, RealHeaderItem(1).left);

  struct Refused {
    const char* what;
    int code;
    int subItem;
  };
  // Column 1 is still hidden here. A refused request must leave the rectangle as it was sent:
  // sub-item 2 is real column 1 by now, yet `top` has to read 2 afterwards, not the translated 1.
  const Refused refused[] = {{"hidden column", LVIR_BOUNDS, 1},
                             {"beyond the columns", LVIR_BOUNDS, 3},
                             {"negative column", LVIR_LABEL, -1},
                             {"a sub-item's icon without sub-item images", LVIR_ICON, 2},
                             {"the item's icon without an image", LVIR_ICON, 0},
                             {"unknown code", 7, 0}};
  for (const Refused& r : refused) {
    EXPECT_FALSE(SubItemRect(0, r.code, r.subItem, rect)) << r.what;
    EXPECT_EQ(rect.left, r.code) << r.what;
    EXPECT_EQ(rect.top, r.subItem) << r.what << ": the sub-item stays logical";
  }
}

TEST_F(ListGeometryTest, ItemRectangleCodes) {
  ASSERT_NO_FATAL_FAILURE(OpenThreeColumns());
  // The selection bounds are a code the control refuses, with 0 as the answer.
  RECT rect{LVIR_SELECTBOUNDS, 0, 0, 0};
  EXPECT_EQ(SendMessageW(List(), LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&rect)), 0);
  rect = RECT{LVIR_LABEL, 0, 0, 0};
  ASSERT_TRUE(SendMessageW(List(), LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&rect)));
  // The label of an item ends with the first column, although full-row selection is on.
  EXPECT_EQ(rect.right, RealHeaderItem(0).right);
  EXPECT_EQ(rect.top, Row(1).top);
}

TEST_F(ListGeometryTest, IconRectangleOfAnItemWithAnImage) {
  ASSERT_NO_FATAL_FAILURE(OpenThreeColumns());
  CScopedImageList images(ImageList_Create(16, 16, ILC_COLOR32, 2, 0));
  // This gives the list two images without drawing them; their pixels are undefined, but only the
  // 16-pixel size matters here.
  ImageList_SetImageCount(images.Get(), 2);
  ListView_SetImageList(List(), images.Get(), LVSIL_SMALL);
  LVITEMW item{};
  item.mask = LVIF_IMAGE;
  item.iItem = 0;
  // Only row 0 is given an image. `AddRow` sets none, which leaves row 1 for the refusal checked
  // at the end.
  item.iImage = 1;
  ASSERT_TRUE(SendMessageW(List(), LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  RECT icon{};
  ASSERT_TRUE(SubItemRect(0, LVIR_ICON, 0, icon));
  EXPECT_EQ(icon.right - icon.left, 16);
  RECT label{};
  ASSERT_TRUE(SubItemRect(0, LVIR_LABEL, 0, label));
  EXPECT_GE(label.left, icon.right);
  EXPECT_FALSE(SubItemRect(1, LVIR_ICON, 0, icon)) << "row 1 has no image";
  // Without `LVS_SHAREIMAGELISTS` a list view destroys its image list along with itself. Detaching
  // it leaves `images` as the only owner.
  ListView_SetImageList(List(), nullptr, LVSIL_SMALL);
}

TEST_F(ListGeometryTest, HitTestAnswersInLogicalColumns) {
  ASSERT_NO_FATAL_FAILURE(OpenThreeColumns());
  const RECT row = Row(1);
  const int middle = (row.top + row.bottom) / 2;
  struct Case {
    const char* what;
    POINT point;
    UINT flags;
    int subItem;
  };
  // The points depend on the text's place in the cell. The size text ends some 6 pixels inside its
  // 90-pixel column, so 9 pixels from the right hits it, while 3 from the left lies in the empty
  // part before the short "7 KB".
  const Case cases[] = {
      {"on the name", {RealHeaderItem(0).left + 6, middle}, LVHT_ONITEMLABEL, 0},
      {"right of the name, same cell", {RealHeaderItem(0).right - 4, middle}, LVHT_ONITEM, 0},
      {"the row's left edge strip", {row.left + 1, middle}, LVHT_NOWHERE, 0},
      {"on the type", {RealHeaderItem(1).left + 8, middle}, LVHT_ONITEMLABEL, 1},
      {"left of the right-aligned size", {RealHeaderItem(2).left + 3, middle}, LVHT_ONITEM, 2},
      {"on the size", {RealHeaderItem(2).right - 9, middle}, LVHT_ONITEMLABEL, 2},
  };
  // Both messages must give the same answers, so `LVM_HITTEST` has to fill in the sub-item too.
  for (UINT message : {LVM_HITTEST, LVM_SUBITEMHITTEST}) {
    for (const Case& c : cases) {
      const LVHITTESTINFO info = HitTest(c.point, message);
      // The return value is the row's index, here 1, not a success flag.
      EXPECT_EQ(m_lastHit, 1) << c.what;
      EXPECT_EQ(info.iItem, 1) << c.what;
      EXPECT_EQ(info.flags, c.flags) << c.what;
      EXPECT_EQ(info.iSubItem, c.subItem) << c.what;
    }
  }

  Ctrl().ShowColumn(1, false);
  // The header is asked again because the edges moved when the column went: the size column now
  // starts at 150 instead of 230.
  const LVHITTESTINFO size = HitTest({RealHeaderItem(1).right - 9, middle});
  EXPECT_EQ(size.flags, static_cast<UINT>(LVHT_ONITEMLABEL));
  EXPECT_EQ(size.iSubItem, 2) << "real column 1 shows logical column 2";

  RECT client{};
  GetClientRect(List(), &client);
  // Two rows do not reach the bottom of the client area, so this point is on no item, and the
  // structure and the return value both say -1.
  const LVHITTESTINFO below = HitTest({10, client.bottom - 3});
  EXPECT_EQ(below.iItem, -1);
  EXPECT_EQ(m_lastHit, -1);
}

TEST_F(ListGeometryTest, SortedColumnColourIsAShadeOfTheBackground) {
  ASSERT_NO_FATAL_FAILURE(OpenThreeColumns());
  struct Case {
    COLORREF background;
    COLORREF shade;
  };
  // The table holds two rules. The light greys lose 8 in each channel: 250 gives 242. The others
  // gain a tenth, capped at 255: 100 gives 110, while 235 + 23 = 258 gives 255. The last case has
  // two channels above 240 but still brightens, as its green is only 100. Black gains a tenth of
  // nothing and stays black.
  const Case cases[] = {
      {RGB(100, 200, 235), RGB(110, 220, 255)}, {RGB(250, 250, 250), RGB(242, 242, 242)},
      {RGB(255, 255, 255), RGB(247, 247, 247)}, {RGB(0, 0, 0), RGB(0, 0, 0)},
      {RGB(241, 100, 255), RGB(255, 110, 255)},
  };
  SortByColumn(2);
  // The setter returns the previous state, hence false on the first call and true on the two
  // further down.
  EXPECT_FALSE(Ctrl().SetColorSortColumn(TRUE));
  for (const Case& c : cases) {
    // A new background while colouring is on derives the shade again.
    ASSERT_TRUE(ListView_SetBkColor(List(), c.background));
    EXPECT_EQ(CellBackground(0, 2), c.shade) << std::hex << c.background;
    EXPECT_EQ(CellBackground(0, 1), c.background) << "other columns keep the background";
  }
  EXPECT_TRUE(Ctrl().SetColorSortColumn(TRUE)) << "already on";
  EXPECT_TRUE(Ctrl().SetColorSortColumn(FALSE));
  // The loop left its last background in place, so that is the colour expected once the shade is
  // off.
  EXPECT_EQ(CellBackground(0, 2), cases[std::size(cases) - 1].background) << "colouring is off";
}

TEST_F(ListGeometryTest, SortedColumnBandFillsTheColumnBelowTheRows) {
  ASSERT_NO_FATAL_FAILURE(OpenThreeColumns());
  SortByColumn(2);
  Ctrl().SetColorSortColumn(TRUE);
  // The shade is taken from the control, so the pixel checks compare two of its own paths and do
  // not repeat the arithmetic.
  const COLORREF shade = CellBackground(0, 2);
  const COLORREF background = ListView_GetBkColor(List());
  const CPixels pixels = CaptureClient(List());
  RECT client{};
  GetClientRect(List(), &client);
  const RECT size = RealHeaderItem(2);
  // The area starts 2 pixels below the last row, so nothing drawn by the rows is counted.
  const RECT emptyBand{size.left, Row(1).bottom + 2, size.right, client.bottom};
  const RECT emptyName{RealHeaderItem(0).left, Row(1).bottom + 2, RealHeaderItem(0).right, client.bottom};
  EXPECT_EQ(pixels.CountOther(emptyBand, shade), 0);
  EXPECT_EQ(pixels.Count(emptyName, shade), 0);
  EXPECT_EQ(pixels.CountOther(emptyName, background), 0);
  const RECT sizeCell{size.left, Row(0).top, size.right, Row(0).bottom};
  // Text covers part of the cell, so only more than half of it has to show the shade.
  EXPECT_GT(pixels.Count(sizeCell, shade), (size.right - size.left) * (Row(0).bottom - Row(0).top) / 2)
      << "the row's cell in the sorted column shows the shade behind its text";

  // Scrolled sideways, the band stays under its column.
  ListView_SetColumnWidth(List(), 0, client.right - 100);
  // With the first column at the client width less 100, the three add up to the client width plus
  // 70. That overflow is what makes the list scroll.
  for (int step = 0; step < 6; ++step) SendMessageW(List(), WM_HSCROLL, MAKEWPARAM(SB_LINERIGHT, 0), 0);
  const int scroll = GetScrollPos(List(), SB_HORZ);
  ASSERT_GT(scroll, 0);
  const CPixels scrolled = CaptureClient(List());
  const RECT moved = RealHeaderItem(2);
  // Header rectangles do not change with scrolling, so the offset is subtracted: a column at 400
  // with a scroll of 60 is seen at 340. The right edge is cut to the client area, where the
  // capture ends.
  const RECT band{moved.left - scroll, Row(1).bottom + 2, std::min<LONG>(moved.right - scroll, client.right), client.bottom};
  ASSERT_LT(band.left, band.right);
  EXPECT_EQ(scrolled.CountOther(band, shade), 0);
  // The area left of the band must be free of the shade, or a band painted at the unscrolled
  // position or left over from it could pass.
  EXPECT_EQ(scrolled.Count(RECT{0, band.top, band.left - 1, client.bottom}, shade), 0);
}

TEST_F(ListGeometryTest, OnVersion6TheListViewColoursTheSortedColumn) {
  // The override is static, so it is set before the list opens and returned to 0 at the end for
  // the tests that follow.
  CListBase::OverrideComCtlVersion(2);
  ASSERT_NO_FATAL_FAILURE(OpenThreeColumns());
  SortByColumn(2);
  Ctrl().SetColorSortColumn(TRUE);
  // In this mode the sorted column is handed to the list view as its selected column. No column is
  // hidden, so the logical and real numbers are both 2.
  EXPECT_EQ(ListView_GetSelectedColumn(List()), 2u);
  const CPixels pixels = CaptureClient(List());
  RECT client{};
  GetClientRect(List(), &client);
  const RECT size = RealHeaderItem(2);
  EXPECT_EQ(pixels.Count(RECT{size.left, Row(1).bottom + 2, size.right, client.bottom}, CellBackground(0, 2)), 0)
      << "the control paints no band of its own";
  Ctrl().SetColorSortColumn(FALSE);
  // An index of -1 means that no column is selected, so switching the colour off has to clear it.
  EXPECT_EQ(ListView_GetSelectedColumn(List()), static_cast<UINT>(-1));
  CListBase::OverrideComCtlVersion(0);
}

TEST_F(ListGeometryTest, SeparatorLinesAtTheColumnEdges) {
  ASSERT_NO_FATAL_FAILURE(OpenThreeColumns());
  const COLORREF line = GetSysColor(COLOR_BTNFACE);
  RECT client{};
  GetClientRect(List(), &client);
  const int below = Row(1).bottom + 2;
  // The order matters: the second pass starts with lines on the screen and shows that switching
  // them off removes them.
  for (bool on : {true, false}) {
    Ctrl().SetColumnSeparators(on);
    const CPixels pixels = CaptureClient(List());
    for (int real = 0; real < 3; ++real) {
      // A rectangle's right edge is exclusive, so the column's last pixel is one less: for a right
      // edge of 150 the line is at 149.
      const int x = RealHeaderItem(real).right - 1;
      const RECT edge{x, below, x + 1, client.bottom};
      if (on) {
        EXPECT_EQ(pixels.CountOther(edge, line), 0) << "column " << real;
      } else {
        EXPECT_EQ(pixels.Count(edge, line), 0) << "column " << real;
      }
    }
    const int middle = (RealHeaderItem(1).left + RealHeaderItem(1).right) / 2;
    // A probe through the middle of a column makes sure the line colour was not simply painted
    // over the whole area.
    EXPECT_EQ(pixels.Count(RECT{middle, below, middle + 1, client.bottom}, line), 0);
  }
}

TEST_F(ListGeometryTest, SystemColourChangeKeepsAnExplicitBackground) {
  ASSERT_NO_FATAL_FAILURE(OpenThreeColumns());
  const COLORREF window = GetSysColor(COLOR_WINDOW);
  // `SetSysColors` takes pointers to its elements and colours, so each needs a variable. It
  // changes the colours of the whole desktop, which is why the old one is saved first.
  const int element = COLOR_WINDOW;
  const COLORREF dark = RGB(20, 30, 40);
  SetSysColors(1, &element, &dark);
  // The system announces new colours to top-level windows only; the list is a child window, so the
  // message is sent to it directly.
  SendMessageW(List(), WM_SYSCOLORCHANGE, 0, 0);
  EXPECT_EQ(ListView_GetBkColor(List()), dark) << "the default background follows the scheme";
  SetSysColors(1, &element, &window);
  // The second change matters: a control that stored the first followed colour as if the owner had
  // set it would stay dark here.
  SendMessageW(List(), WM_SYSCOLORCHANGE, 0, 0);
  EXPECT_EQ(ListView_GetBkColor(List()), window) << "and keeps following it: following is not setting";

  ListView_SetBkColor(List(), RGB(1, 2, 3));
  SetSysColors(1, &element, &dark);
  SendMessageW(List(), WM_SYSCOLORCHANGE, 0, 0);
  // The desktop gets its colour back before the last check, which looks only at the owner's own
  // colour.
  SetSysColors(1, &element, &window);
  EXPECT_EQ(ListView_GetBkColor(List()), RGB(1, 2, 3)) << "a background the owner set stays";
}

TEST_F(ListGeometryTest, BackgroundImageTheListViewRefusesChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(OpenThreeColumns());
  ListView_SetBkColor(List(), RGB(9, 8, 7));
  LVBKIMAGEW image{};
  image.ulFlags = LVBKIF_SOURCE_URL;
  image.pszImage = const_cast<wchar_t*>(L"C:\\no such picture.bmp");
  // Whether the list view takes the picture is left open; its answer selects which of the two
  // results below is expected.
  const LRESULT set = SendMessageW(List(), LVM_SETBKIMAGEW, 0, reinterpret_cast<LPARAM>(&image));
  // With an image the list view draws no background colour; without one it keeps the colour.
  EXPECT_EQ(ListView_GetBkColor(List()), set != 0 ? CLR_NONE : RGB(9, 8, 7));
  image.ulFlags = LVBKIF_SOURCE_NONE;
  SendMessageW(List(), LVM_SETBKIMAGEW, 0, reinterpret_cast<LPARAM>(&image));
  // The colour set before the image must be back, whether the image had replaced it or was
  // refused.
  EXPECT_EQ(ListView_GetBkColor(List()), RGB(9, 8, 7));
  // Without an image a new colour goes to the list view at once (with one it would wait).
  ListView_SetBkColor(List(), RGB(6, 5, 4));
  EXPECT_EQ(ListView_GetBkColor(List()), RGB(6, 5, 4)) << "taking the image away leaves none";
}

TEST_F(ListGeometryTest, CustomDrawColoursTheSortedColumnOfAListThatPaintsItself) {
  // Without `LVS_OWNERDRAWFIXED` the list view paints the rows and asks for each cell's colours by
  // custom draw.
  ASSERT_NO_FATAL_FAILURE(OpenThreeColumns(LVS_REPORT));
  SortByColumn(1);
  Ctrl().SetColorSortColumn(TRUE);
  const COLORREF shade = CellBackground(0, 1);
  // If the shade equalled the background, the pixel counts below would prove nothing.
  ASSERT_NE(shade, ListView_GetBkColor(List()));
  const CPixels pixels = CaptureClient(List());
  const RECT type = RealHeaderItem(1);
  const RECT name = RealHeaderItem(0);
  EXPECT_GT(pixels.Count(RECT{type.left, Row(0).top, type.right, Row(0).bottom}, shade), 0);
  EXPECT_EQ(pixels.Count(RECT{name.left, Row(0).top, name.right, Row(0).bottom}, shade), 0);
}

TEST_F(ListGeometryTest, CustomDrawRemembersTheRowsPaintedSelected) {
  ASSERT_NO_FATAL_FAILURE(OpenThreeColumns(LVS_REPORT));
  // Sends the notification that follows the painting of a row. The control looks at the selection
  // at that moment, so each test step sets the state first.
  auto postPaint = [&](int item) {
    NMLVCUSTOMDRAW draw{};
    draw.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
    draw.nmcd.dwItemSpec = static_cast<DWORD_PTR>(item);
    EXPECT_EQ(ReflectCustomDraw(draw), CDRF_DODEFAULT);
  };
  ListView_SetItemState(List(), 0, LVIS_SELECTED, LVIS_SELECTED);
  postPaint(0);
  EXPECT_EQ(CListBaseTestAccess::RowsPaintedSelected(Ctrl()), (std::list<int>{0}));
  ListView_SetItemState(List(), 0, 0, LVIS_SELECTED);
  ListView_SetItemState(List(), 1, LVIS_SELECTED, LVIS_SELECTED);
  postPaint(1);
  // Row 0 got no notification after it lost the selection. The one for row 1 has to drop it as
  // well as add row 1.
  EXPECT_EQ(CListBaseTestAccess::RowsPaintedSelected(Ctrl()), (std::list<int>{1})) << "row 0 is no longer selected";
  ListView_SetItemState(List(), 1, 0, LVIS_SELECTED);
  // Painting the last remembered row unselected has to empty the list.
  postPaint(1);
  EXPECT_TRUE(CListBaseTestAccess::RowsPaintedSelected(Ctrl()).empty());
}

}  // namespace

namespace {

// A small image list whose image 1 is a solid colour.
CScopedImageList SolidImages(COLORREF colour) {
  CScopedImageList images(ImageList_Create(16, 16, ILC_COLOR24, 2, 0));
  CWindowDC screen = CWindowDC::Client(nullptr);
  // The bitmap is made from the screen's DC because a new memory DC holds a monochrome bitmap, and
  // a compatible one would lose the colour.
  CScopedBitmap bitmap(CreateCompatibleBitmap(screen.Get(), 32, 16));
  {
    CScopedDC memory(CreateCompatibleDC(screen.Get()));
    CSelectObject select(memory.Get(), bitmap.Get());
    CScopedBrush white(CreateSolidBrush(RGB(255, 255, 255)));
    CScopedBrush solid(CreateSolidBrush(colour));
    RECT first{0, 0, 16, 16};
    RECT second{16, 0, 32, 16};
    FillRect(memory.Get(), &first, white.Get());
    FillRect(memory.Get(), &second, solid.Get());
  }
  // The memory DC is gone by now, since a bitmap must not be selected into one when it is added.
  // The 32-pixel width is cut into two images of 16: white is 0, the colour is 1.
  ImageList_Add(images.Get(), bitmap.Get(), nullptr);
  return images;
}

TEST_F(ListGeometryTest, SmallIconIsDrawnInTheItemColumnOrKeptLeft) {
  ASSERT_NO_FATAL_FAILURE(OpenThreeColumns());
  const COLORREF green = RGB(0, 200, 0);
  CScopedImageList images = SolidImages(green);
  ListView_SetImageList(List(), images.Get(), LVSIL_SMALL);
  LVITEMW item{};
  item.mask = LVIF_IMAGE;
  item.iItem = 0;
  item.iImage = 1;
  ASSERT_TRUE(SendMessageW(List(), LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)));

  // A row lower than the icon cuts it off: at 14 pixels, 16 * 14 = 224 are expected. The checks
  // allow one line of 16 less, so 208 would do.
  const int greenPixels = 16 * std::min<int>(16, Row(0).bottom - Row(0).top);
  CPixels pixels = CaptureClient(List());
  EXPECT_GE(pixels.Count(RECT{RealHeaderItem(0).left, Row(0).top, RealHeaderItem(0).right, Row(0).bottom}, green), greenPixels - 16);
  EXPECT_EQ(pixels.Count(Row(1), green), 0) << "row 1 has no image";

  // The size column moved leftmost: with the icon kept left it follows.
  int order[] = {2, 0, 1};
  // The array lists columns from left to right, so the size column comes first and the item column
  // second. The real indexes do not change, only the positions.
  ASSERT_TRUE(SendMessageW(List(), LVM_SETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(order)));
  Ctrl().SetKeepIconLeft(true);
  RECT icon{LVIR_ICON, 0, 0, 0};
  ASSERT_TRUE(SendMessageW(List(), LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&icon)));
  const RECT leftmost = RealHeaderItem(2);
  // The icon's rectangle has to move to the leftmost column along with the drawing, at least 4
  // pixels inside its edge.
  EXPECT_GE(icon.left, leftmost.left + 4);
  EXPECT_LE(icon.right, leftmost.right);
  pixels = CaptureClient(List());
  EXPECT_GE(pixels.Count(RECT{leftmost.left, Row(0).top, leftmost.right, Row(0).bottom}, green), greenPixels - 16);
  // The item column must be free of the icon, which shows that it was moved and not drawn twice.
  EXPECT_EQ(pixels.Count(RECT{RealHeaderItem(0).left, Row(0).top, RealHeaderItem(0).right, Row(0).bottom}, green), 0);
  // Detached for the same reason as in the icon rectangle test: `images` still has to free the
  // list.
  ListView_SetImageList(List(), nullptr, LVSIL_SMALL);
}

}  // namespace
