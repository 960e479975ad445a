// Sorting support: the owner's compare function over its own parameters, the sort
// column changed by real header clicks, and the header's marks on both
// common-controls paths (the version-6 path through the version seam).
#include <string>
#include <vector>

#include "tests/listctrl/ListFixture.h"

namespace {

class ListSortTest : public ListTest {
 protected:
  void TearDown() override {
    ListTest::TearDown();
    CListBase::OverrideComCtlVersion(0);
  }
  HIMAGELIST HeaderImages() const { return reinterpret_cast<HIMAGELIST>(SendMessageW(Header(), HDM_GETIMAGELIST, 0, 0)); }
  // A real click on a header item: the header tells the list view, the list view its parent.
  void ClickHeader(int realColumn) {
    RECT rect{};
    ASSERT_TRUE(SendMessageW(Header(), HDM_GETITEMRECT, static_cast<WPARAM>(realColumn), reinterpret_cast<LPARAM>(&rect)));
    const LPARAM at = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    SendMessageW(Header(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(Header(), WM_LBUTTONUP, 0, at);
    ::Pump();
  }
  HDITEMW HeaderItem(int r) {
    HDITEMW item{};
    item.mask = HDI_FORMAT | HDI_IMAGE;
    EXPECT_TRUE(SendMessageW(Header(), HDM_GETITEMW, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&item)));
    return item;
  }
  std::vector<LPARAM> Params() {
    std::vector<LPARAM> params;
    for (int i = 0; i < ListView_GetItemCount(List()); ++i) params.push_back(Ctrl().GetItemData(i));
    return params;
  }
};

struct SortCall {
  std::vector<LPARAM> seen;
  LPARAM argument = 0;
};

int CALLBACK ByParamDescending(LPARAM a, LPARAM b, LPARAM sortArgument) {
  auto* call = reinterpret_cast<SortCall*>(sortArgument);
  call->seen.push_back(a);
  call->seen.push_back(b);
  call->argument = sortArgument;
  return a > b ? -1 : a < b ? 1 : 0;
}

TEST_F(ListSortTest, CompareFunctionSeesOwnerParametersAndArgument) {
  Open();
  AddNameAndSizeColumns();
  AddRow({L"b", L"2"}, 20);
  AddRow({L"a", L"1"}, 10);
  AddRow({L"c", L"3"}, 30);
  ASSERT_TRUE(Ctrl().SetItemData(1, 15));  // changed after insertion: the sort must see the new value
  SortCall call;
  ASSERT_TRUE(Ctrl().SortItems(ByParamDescending, reinterpret_cast<LPARAM>(&call)));
  EXPECT_EQ(call.argument, reinterpret_cast<LPARAM>(&call));
  ASSERT_FALSE(call.seen.empty());
  for (LPARAM seen : call.seen) EXPECT_TRUE(seen == 15 || seen == 20 || seen == 30) << seen;
  EXPECT_EQ(Params(), (std::vector<LPARAM>{30, 20, 15}));
  EXPECT_EQ(Text(0, 0), L"c");
  EXPECT_EQ(Text(2, 1), L"1");
  EXPECT_FALSE(CListBaseTestAccess::Sorting(Ctrl()));
  EXPECT_EQ(SendMessageW(List(), LVM_SORTITEMS, 0, 0), 0);  // no compare function
}

// First click on column 1 sorts it ascending, the second reverses it, then column 0 starts ascending.
class ListSortMarksTest : public ListSortTest, public testing::WithParamInterface<int> {};

TEST_P(ListSortMarksTest, ClicksChangeTheSortColumnAndTheHeaderMark) {
  CListBase::OverrideComCtlVersion(GetParam());
  Open();
  AddNameAndSizeColumns();
  Ctrl().ShowSortArrows();
  const bool v6 = GetParam() == 2;
  ListView_SetSelectedColumn(List(), 0);  // only a click on a new sort column moves it

  struct Step {
    int click;
    int sortColumn;
    int markedReal;
    bool up;
    int selectedColumn;
  };
  const Step steps[] = {{1, 2, 1, true, 1}, {1, -2, 1, false, 1}, {0, 1, 0, true, 0}, {0, -1, 0, false, 0}};
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << "click " << step.click << " to " << step.sortColumn);
    if (v6 && step.sortColumn == -2) ListView_SetSelectedColumn(List(), 0);  // a reversal must not select
    m_pDlg->m_columnClicks.clear();
    ClickHeader(step.click);
    ASSERT_EQ(m_pDlg->m_columnClicks, std::vector<int>{step.click});
    EXPECT_EQ(Ctrl().GetSortColumn(), step.sortColumn);
    for (int r = 0; r < 2; ++r) {
      const HDITEMW item = HeaderItem(r);
      EXPECT_EQ(item.fmt & HDF_JUSTIFYMASK, r == 0 ? HDF_LEFT : HDF_RIGHT) << r;
      EXPECT_TRUE(item.fmt & HDF_STRING);
      if (v6) {
        EXPECT_EQ(item.fmt & (HDF_SORTUP | HDF_SORTDOWN),
                  r != step.markedReal ? 0 : step.up ? HDF_SORTUP : HDF_SORTDOWN) << r;
        EXPECT_FALSE(item.fmt & HDF_IMAGE);
      } else if (r == step.markedReal) {
        EXPECT_EQ(item.fmt & (HDF_IMAGE | HDF_BITMAP_ON_RIGHT), HDF_IMAGE | HDF_BITMAP_ON_RIGHT);
        EXPECT_EQ(item.iImage, step.up ? CListBaseTestAccess::SortArrowImage(Ctrl(), true)
                                 : CListBaseTestAccess::SortArrowImage(Ctrl(), false));
      } else {
        EXPECT_FALSE(item.fmt & (HDF_IMAGE | HDF_BITMAP_ON_RIGHT | HDF_SORTUP | HDF_SORTDOWN));
      }
    }
    if (v6) {
      EXPECT_EQ(ListView_GetSelectedColumn(List()), static_cast<UINT>(step.sortColumn == -2 ? 0 : step.selectedColumn));
    }
  }
}

TEST_P(ListSortMarksTest, WithoutArrowsClicksStillSortButNoItemIsMarked) {
  CListBase::OverrideComCtlVersion(GetParam());
  Open();
  AddNameAndSizeColumns();
  ClickHeader(1);
  EXPECT_EQ(Ctrl().GetSortColumn(), 2);
  for (int r = 0; r < 2; ++r) {
    EXPECT_FALSE(HeaderItem(r).fmt & (HDF_IMAGE | HDF_BITMAP_ON_RIGHT | HDF_SORTUP | HDF_SORTDOWN)) << r;
  }
}

INSTANTIATE_TEST_SUITE_P(CommonControls, ListSortMarksTest, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int>& param) {
                           return param.param == 1 ? std::string("Older") : std::string("Version6");
                         });

// A hidden column ahead of the clicked one: the parent and the sort column see logical indexes.
TEST_F(ListSortTest, ClickOnColumnBehindAHiddenOneIsLogical) {
  Open();
  AddNameAndSizeColumns();
  LVCOLUMNW column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.pszText = const_cast<wchar_t*>(L"Hidden");
  column.cx = 30;
  ASSERT_EQ(SendMessageW(List(), LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column)), 0);
  Ctrl().ShowColumn(0, false);
  Ctrl().ShowSortArrows();
  ClickHeader(1);  // real 1 = logical 2, "Size"
  EXPECT_EQ(m_pDlg->m_columnClicks, std::vector<int>{2});
  EXPECT_EQ(Ctrl().GetSortColumn(), 3);
  EXPECT_TRUE(HeaderItem(1).fmt & HDF_IMAGE);
  EXPECT_FALSE(HeaderItem(0).fmt & HDF_IMAGE);
}

// The list view hands its small image list to the header; the control gives the arrows back.
TEST_F(ListSortTest, SmallImageListKeepsTheArrowsInTheHeader) {
  CListBase::OverrideComCtlVersion(1);
  Open();
  AddNameAndSizeColumns();
  Ctrl().ShowSortArrows();
  HIMAGELIST arrows = HeaderImages();
  ASSERT_NE(arrows, nullptr);
  HIMAGELIST small = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 1, 0);
  SendMessageW(List(), LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(small));
  EXPECT_EQ(HeaderImages(), arrows);
  EXPECT_EQ(reinterpret_cast<HIMAGELIST>(Own(LVM_GETIMAGELIST, LVSIL_SMALL)), small);
  SendMessageW(List(), LVM_SETIMAGELIST, LVSIL_SMALL, 0);
  ImageList_Destroy(small);
}

// The arrows are the resource triangles, black drawn in the grey text colour, white transparent.
TEST_F(ListSortTest, ArrowImagesAreGreyTrianglesOnTransparent) {
  CListBase::OverrideComCtlVersion(1);
  Open();
  Ctrl().ShowSortArrows();
  HIMAGELIST arrows = HeaderImages();
  ASSERT_NE(arrows, nullptr);
  ASSERT_GE(CListBaseTestAccess::SortArrowImage(Ctrl(), true), 0);
  ASSERT_GE(CListBaseTestAccess::SortArrowImage(Ctrl(), false), 0);
  int cx = 0, cy = 0;
  ImageList_GetIconSize(arrows, &cx, &cy);
  EXPECT_EQ(cx, 9);
  EXPECT_EQ(cy, 5);

  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 9, 5);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const COLORREF background = RGB(0, 128, 255);
  const COLORREF grey = GetNearestColor(dc, GetSysColor(COLOR_GRAYTEXT));
  struct Pixel {
    int x, y;
    bool up;
    bool arrow;
  };
  const Pixel pixels[] = {{4, 0, true, true},  {0, 0, true, false}, {8, 0, true, false}, {0, 4, true, true},
                          {8, 4, true, true},  {3, 0, true, false}, {4, 4, false, true}, {0, 0, false, true},
                          {0, 4, false, false}, {8, 4, false, false}, {2, 2, false, true}, {1, 2, false, false}};
  for (bool up : {true, false}) {
    RECT all{0, 0, 9, 5};
    HBRUSH brush = CreateSolidBrush(background);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    ImageList_Draw(arrows, CListBaseTestAccess::SortArrowImage(Ctrl(), up), dc, 0, 0, ILD_TRANSPARENT);
    for (const Pixel& p : pixels) {
      if (p.up != up) continue;
      EXPECT_EQ(GetPixel(dc, p.x, p.y), p.arrow ? grey : background)
          << (up ? "up" : "down") << " at " << p.x << "," << p.y;
    }
  }
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);

  // Made once; a colour change makes them anew.
  Ctrl().ShowSortArrows();
  EXPECT_EQ(HeaderImages(), arrows);
}

// Sort marks and arrows are released with the control: no GDI objects left behind.
TEST_F(ListSortTest, ArrowsAndSortingLeaveNoGuiObjectsBehind) {
  CListBase::OverrideComCtlVersion(1);
  ExpectNoGuiGrowth([&] {
    for (int round = 0; round < 5; ++round) {
      Open();
      AddNameAndSizeColumns();
      Ctrl().ShowSortArrows();
      for (int i = 0; i < 10; ++i) AddRow({L"row", std::to_wstring(i)}, i);
      ClickHeader(1);
      ClickHeader(1);
      SendMessageW(List(), WM_SYSCOLORCHANGE, 0, 0);  // the arrows are made anew
      SortCall call;
      Ctrl().SortItems(ByParamDescending, reinterpret_cast<LPARAM>(&call));
      m_pDlg.reset();
      ::Pump();
    }
  });
}

}  // namespace
