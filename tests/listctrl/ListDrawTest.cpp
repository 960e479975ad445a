// Owner-drawn rows as the user sees them, read back in pixels: error rows in
// red, the highlight only while the list has the focus, the focus rectangle,
// the ellipsis of a long first-column text, the size column's right alignment
// with every size drawn whole, a high-contrast colour scheme, and all of it
// again at 144 DPI.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/listctrl/ListFixture.h"
#include "tests/support/DpiChild_win.h"
#include "tests/support/Pixels_win.h"
#include "win/Handles.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
const wchar_t kErrorFolder[] = L"C:\\tree\\unreadable";
constexpr LPARAM kErrorParam = 0x5EED;  // the owner's item parameter of the error row

enum Row { kErrorRow, kDotRow, kFineRow, kLongRow, kRowCount };

class ListDrawTest : public ListTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(AddNameAndSizeColumns());
    Ctrl().SetErrorRowPredicate([](LPARAM row) { return row == kErrorParam; });
    // "." follows the error row, so a colour left over from the row before would show on it.
    ASSERT_EQ(AddRow({kErrorFolder, L"0 KB"}, kErrorParam), kErrorRow);
    ASSERT_EQ(AddRow({L".", L"12 KB"}), kDotRow);
    ASSERT_EQ(AddRow({L"C:\\tree\\fine", L"1,234 KB"}), kFineRow);
    ASSERT_EQ(AddRow({L"C:\\tree\\" + std::wstring(40, L'w') + L"\\a folder name too long for its column", L"5 KB"}), kLongRow);
  }

  RECT RowBounds(int row) {
    RECT rect{};
    rect.left = LVIR_BOUNDS;
    SendMessageW(List(), LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
    return rect;
  }
  RECT LabelOf(int row) {
    RECT rect{};
    rect.left = LVIR_LABEL;
    SendMessageW(List(), LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
    return rect;
  }
  // Column c's cell in row `row`, its edges taken from the header.
  RECT Cell(int row, int c) {
    RECT header{};
    Header_GetItemRect(Header(), c, &header);
    const RECT bounds = RowBounds(row);
    return RECT{header.left, bounds.top, header.right, bounds.bottom};
  }
  // The highlighted area of a full-row selection: from the label to the row's end.
  RECT HighlightArea(int row) {
    RECT area = RowBounds(row);
    area.left = LabelOf(row).left;
    return area;
  }

  void Select(int row, bool select) {
    ListView_SetItemState(List(), row, select ? LVIS_SELECTED | LVIS_FOCUSED : 0, LVIS_SELECTED | LVIS_FOCUSED);
  }
  void FocusList() {
    SetForegroundWindow(m_pDlg->GetSafeHwnd());
    SetFocus(List());
    ::Pump();
  }
  void FocusButton() {
    SetForegroundWindow(m_pDlg->GetSafeHwnd());
    SetFocus(GetDlgItem(m_pDlg->GetSafeHwnd(), kButtonId));
    ::Pump();
  }
  CPixels Shot() { return CaptureClient(List()); }
};

TEST_F(ListDrawTest, OnlyTheErrorRowIsRed) {
  FocusButton();
  const CPixels pixels = Shot();
  EXPECT_GT(pixels.Count(Cell(kErrorRow, 0), kRed), 10) << "the unreadable folder's name";
  EXPECT_GT(pixels.Count(Cell(kErrorRow, 1), kRed), 5) << "its size, in the same row";
  for (int row : {kDotRow, kFineRow, kLongRow}) {
    EXPECT_EQ(pixels.Count(RowBounds(row), kRed), 0) << "row " << row;
    EXPECT_GT(pixels.Count(RowBounds(row), GetSysColor(COLOR_WINDOWTEXT)), 10) << "row " << row;
  }
}

TEST_F(ListDrawTest, SelectedRowOfAnUnfocusedListLooksUnselected) {
  FocusButton();
  const CPixels unselected = Shot();
  for (int row : {kErrorRow, kFineRow}) {
    Select(row, true);
    const CPixels selected = Shot();
    EXPECT_TRUE(selected.SameAs(unselected, RowBounds(row))) << "row " << row;
    EXPECT_EQ(selected.Count(RowBounds(row), GetSysColor(COLOR_HIGHLIGHT)), 0) << "row " << row;
    Select(row, false);
  }
}

TEST_F(ListDrawTest, SelectedRowOfTheFocusedListIsHighlightedOverTheFullRow) {
  FocusList();
  for (int row : {kErrorRow, kFineRow}) {
    Select(row, true);
    const CPixels pixels = Shot();
    const RECT area = HighlightArea(row);
    const int total = (area.right - area.left) * (area.bottom - area.top);
    EXPECT_GT(pixels.Count(area, GetSysColor(COLOR_HIGHLIGHT)), total / 2) << "row " << row;
    EXPECT_GT(pixels.Count(Cell(row, 0), GetSysColor(COLOR_HIGHLIGHTTEXT)), 10) << "name, row " << row;
    EXPECT_GT(pixels.Count(Cell(row, 1), GetSysColor(COLOR_HIGHLIGHTTEXT)), 5) << "size, row " << row;
    EXPECT_EQ(pixels.Count(RowBounds(row), kRed), 0) << "a highlighted error row is not red, row " << row;
    // The icon strip left of the label keeps the background.
    const RECT strip{RowBounds(row).left, area.top, area.left, area.bottom};
    EXPECT_EQ(pixels.Count(strip, GetSysColor(COLOR_HIGHLIGHT)), 0) << "row " << row;
    Select(row, false);
  }
}

TEST_F(ListDrawTest, FocusRectangleFramesTheFocusedRowOnlyWhileTheListHasTheFocus) {
  struct Case {
    const char* what;
    bool listFocused;
    UINT state;
    COLORREF fill;   // what the frame is drawn over
    bool framed;
  };
  const Case cases[] = {
      {"selected, list focused", true, LVIS_SELECTED | LVIS_FOCUSED, GetSysColor(COLOR_HIGHLIGHT), true},
      {"focused only, list focused", true, LVIS_FOCUSED, GetSysColor(COLOR_WINDOW), true},
      {"selected, list not focused", false, LVIS_SELECTED | LVIS_FOCUSED, GetSysColor(COLOR_WINDOW), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.listFocused) {
      FocusList();
    } else {
      FocusButton();
    }
    ListView_SetItemState(List(), kFineRow, c.state, LVIS_SELECTED | LVIS_FOCUSED);
    const CPixels pixels = Shot();
    const RECT area = HighlightArea(kFineRow);
    const RECT topEdge{area.left, area.top, area.right, area.top + 1};
    const RECT insideTop{area.left + 1, area.top + 1, area.right - 1, area.top + 2};
    const int width = area.right - area.left;
    if (c.framed) {
      EXPECT_GT(pixels.CountOther(topEdge, c.fill), width / 4);
    } else {
      EXPECT_EQ(pixels.CountOther(topEdge, c.fill), 0);
    }
    EXPECT_EQ(pixels.CountOther(insideTop, c.fill), 0) << "the frame is one pixel wide";
    ListView_SetItemState(List(), kFineRow, 0, LVIS_SELECTED | LVIS_FOCUSED);
  }
}

TEST_F(ListDrawTest, LongFirstColumnTextEndsInAnEllipsisInsideTheColumn) {
  FocusButton();
  const CPixels pixels = Shot();
  const COLORREF background = GetSysColor(COLOR_WINDOW);
  const RECT cell = Cell(kLongRow, 0);
  const RECT ink = pixels.Ink(cell, background);
  ASSERT_LT(ink.left, ink.right);
  EXPECT_LE(ink.right, cell.right - 2) << "the text stops 2 pixels short of the column's edge";
  const RECT sizeCell = Cell(kLongRow, 1);
  EXPECT_EQ(pixels.CountOther(RECT{sizeCell.left, sizeCell.top, (sizeCell.left + sizeCell.right) / 2, sizeCell.bottom}, background), 0)
      << "the name does not spill into the size column";
  // The text ends in dots: its last few pixel columns have ink only near the baseline.
  CWindowDC dc = CWindowDC::Client(List());
  CSelectObject font(dc.Get(), reinterpret_cast<HGDIOBJ>(SendMessageW(List(), WM_GETFONT, 0, 0)));
  SIZE dots{};
  GetTextExtentPoint32W(dc.Get(), L"...", 3, &dots);
  const RECT tail{ink.right - dots.cx + 1, ink.top, ink.right, ink.bottom};
  const RECT tailInk = pixels.Ink(tail, background);
  const int textHeight = ink.bottom - ink.top;
  EXPECT_GT(tailInk.top, ink.top + textHeight / 2) << "dots sit on the baseline, letters reach higher";
  // A text that fits ends in a letter: the same probe finds ink high up.
  const RECT fineInk = pixels.Ink(Cell(kFineRow, 0), background);
  const RECT fineTail = pixels.Ink(RECT{fineInk.right - dots.cx + 1, fineInk.top, fineInk.right, fineInk.bottom}, background);
  EXPECT_LT(fineTail.top, fineInk.top + (fineInk.bottom - fineInk.top) / 2);
}

TEST_F(ListDrawTest, SizesAreRightAlignedSixPixelsFromTheColumnEdge) {
  FocusButton();
  const CPixels pixels = Shot();
  for (int row = 0; row < kRowCount; ++row) {
    const RECT cell = Cell(row, 1);
    const RECT ink = pixels.Ink(cell, GetSysColor(COLOR_WINDOW));
    ASSERT_LT(ink.left, ink.right) << "row " << row;
    // The text box ends 6 pixels inside; the glyph's own side bearing may leave a pixel or two.
    EXPECT_LE(ink.right, cell.right - 6) << "row " << row;
    EXPECT_GE(ink.right, cell.right - 9) << "row " << row;
  }
}

// A text drawn alone in `font` at x = 0: its ink's left and right edges and its box's width.
struct TextAlone {
  int inkLeft = 0;
  int inkRight = 0;
  int boxWidth = 0;
};
TextAlone DrawAlone(HFONT font, const std::wstring& text) {
  constexpr int kMargin = 10;  // room for a glyph that reaches out of its box
  SIZE box{};
  {
    CWindowDC screen = CWindowDC::Client(nullptr);
    CSelectObject select(screen.Get(), font);
    GetTextExtentPoint32W(screen.Get(), text.c_str(), static_cast<int>(text.size()), &box);
  }
  const COLORREF white = RGB(255, 255, 255);
  const CPixels pixels = CaptureDrawing(box.cx + 2 * kMargin, box.cy + 2 * kMargin, white, [&](HDC dc) {
    CSelectObject select(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    TextOutW(dc, kMargin, kMargin, text.c_str(), static_cast<int>(text.size()));
  });
  const RECT ink = pixels.Ink({0, 0, pixels.width, pixels.height}, white);
  return {ink.left - kMargin, ink.right - kMargin, box.cx};
}

// Sizes of every length are drawn whole: the ink of each is exactly as wide as
// the same text drawn alone in the list's font, and sits where that text's box
// ends 6 pixels inside the cell.
TEST_F(ListDrawTest, SizesOfEveryLengthAreDrawnWholeSixPixelsInsideTheCell) {
  const std::wstring sizes[] = {L"10,921,716,766", L"1,598,161,822", L"50,431,950", L"215,000", L"0"};
  std::vector<int> rows;
  for (const std::wstring& size : sizes) rows.push_back(AddRow({L"C:\tree\big", size}));
  FocusButton();
  const CPixels pixels = Shot();
  const auto font = reinterpret_cast<HFONT>(SendMessageW(List(), WM_GETFONT, 0, 0));
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(sizes[i]);
    const TextAlone alone = DrawAlone(font, sizes[i]);
    ASSERT_LT(alone.inkLeft, alone.inkRight);
    const RECT cell = Cell(rows[i], 1);
    const RECT ink = pixels.Ink(cell, GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(ink.right - ink.left, alone.inkRight - alone.inkLeft) << "pixel columns of ink";
    const int boxRight = cell.right - 6;
    EXPECT_EQ(ink.right, boxRight - alone.boxWidth + alone.inkRight) << "the cell ends at " << cell.right;
  }
}

// Restores the system colours it changed when it goes.
class CSysColorScheme {
 public:
  CSysColorScheme(std::vector<int> elements, std::vector<COLORREF> colours) : m_elements(std::move(elements)) {
    for (int element : m_elements) m_saved.push_back(GetSysColor(element));
    SetSysColors(static_cast<int>(m_elements.size()), m_elements.data(), colours.data());
  }
  ~CSysColorScheme() { SetSysColors(static_cast<int>(m_elements.size()), m_elements.data(), m_saved.data()); }
  CSysColorScheme(const CSysColorScheme&) = delete;
  CSysColorScheme& operator=(const CSysColorScheme&) = delete;

 private:
  std::vector<int> m_elements;
  std::vector<COLORREF> m_saved;
};

TEST_F(ListDrawTest, HighContrastSchemeColoursTheRows) {
  const COLORREF window = RGB(0, 0, 0);
  const COLORREF text = RGB(255, 255, 255);
  const COLORREF highlight = RGB(0, 128, 255);
  const COLORREF highlightText = RGB(255, 255, 0);
  CSysColorScheme scheme({COLOR_WINDOW, COLOR_WINDOWTEXT, COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT},
                         {window, text, highlight, highlightText});
  // The top-level window passes the change on to its controls.
  SendMessageW(List(), WM_SYSCOLORCHANGE, 0, 0);
  EXPECT_EQ(ListView_GetBkColor(List()), window);

  FocusList();
  Select(kFineRow, true);
  const CPixels pixels = Shot();
  const RECT dot = RowBounds(kDotRow);
  EXPECT_GT(pixels.Count(dot, window), (dot.right - dot.left) * (dot.bottom - dot.top) / 2);
  EXPECT_GT(pixels.Count(dot, text), 5);
  EXPECT_GT(pixels.Count(RowBounds(kErrorRow), kRed), 10);
  EXPECT_EQ(pixels.Count(RowBounds(kErrorRow), text), 0);
  EXPECT_GT(pixels.Count(HighlightArea(kFineRow), highlight), 100);
  EXPECT_GT(pixels.Count(RowBounds(kFineRow), highlightText), 10);
  EXPECT_EQ(pixels.Count(RowBounds(kFineRow), text), 0);
}

// The system reads its DPI once per process, so the pixel tests run again in
// a second process started while the registry asks for 144.
TEST(ListDrawDpiTest, PixelTestsHoldAt144Dpi) {
  if (testing_win::AskedDpi() != 0) GTEST_SKIP() << "this is the child";
  const int exitCode = testing_win::RunSelfAtDpi(144, L"ListDrawTest.*:ListDrawDpiTest.ChildRunsAtTheAskedDpi");
  EXPECT_EQ(exitCode, 0) << "the pixel tests failed at 144 DPI (their output is above)";
  EXPECT_EQ(testing_win::ScreenDpi(), 96) << "this process keeps its DPI";
}

TEST(ListDrawDpiTest, ChildRunsAtTheAskedDpi) {
  if (testing_win::AskedDpi() == 0) GTEST_SKIP() << "runs in the 144 DPI child only";
  EXPECT_EQ(testing_win::ScreenDpi(), testing_win::AskedDpi());
}

}  // namespace
