// The main window's results list as the extended list control: owner-drawn from
// the template, red rows answered from the shown folder's rows by item data,
// header marks on both common-controls paths, item data that follow their rows
// through sorts, and no records or GUI objects left behind by many rescans and
// moves through the tree.
#include <windows.h>
#include <commctrl.h>

#include <set>

#include "app/ListRowData.h"
#include "app/Resource.h"
#include "core/WideText.h"
#include "listctrl/ListBase.h"
#include "tests/app/DialogFixture.h"
#include "tests/support/GuiTest_win.h"
#include "tests/support/Pixels_win.h"
#include "win/Profile.h"

namespace {

// root: 5,000 bytes of its own; big (1,000,000 + sub folders), little (999), gone (marked unreadable).
void MakeTree(TempTree& tree) {
  for (auto folder : {u"big", u"big\\small", u"big\\medium", u"little", u"gone"}) tree.Folder(folder);
  tree.File(u"own", 5000);
  tree.File(u"big\\f", 1000000);
  tree.File(u"big\\small\\g", 5);
  tree.File(u"big\\medium\\g", 999);
  tree.File(u"little\\h", 999);
}

class DialogListTest : public DialogTest {
 protected:
  void TearDown() override {
    DialogTest::TearDown();
    CListBase::OverrideComCtlVersion(0);
  }
  CListCtrlEx& ListCtrl() { return m_dlg->m_list; }
  int RowOf(const std::u16string& name) {
    const auto rows = Rows();
    for (size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].name == name) return static_cast<int>(i);
    }
    return -1;
  }
  // The row of `name` is shown in red (a name that is no row is not red).
  bool IsRed(const std::u16string& name) {
    const int row = RowOf(name);
    if (row < 0) return false;
    RECT bounds{LVIR_BOUNDS, 0, 0, 0};
    if (!SendMessageW(List(), LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&bounds))) return false;
    return CaptureClient(List()).Count(bounds, RGB(255, 0, 0)) > 10;
  }
  HDITEMW HeaderItem(int column) {
    HDITEMW item{};
    item.mask = HDI_FORMAT | HDI_IMAGE;
    SendMessageW(ListView_GetHeader(List()), HDM_GETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
    return item;
  }
};

TEST_F(DialogListTest, TheListIsTheOwnerDrawnExtendedControl) {
  Open();
  EXPECT_EQ(CWnd::FromHandle(List()), static_cast<CWnd*>(&ListCtrl()));
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(List(), GWL_STYLE));
  EXPECT_EQ(style & LVS_TYPEMASK, static_cast<DWORD>(LVS_REPORT));
  EXPECT_TRUE(style & LVS_OWNERDRAWFIXED);
  // Label tips: a cut-off path shows whole over its cell; info tips: a red row tells why.
  EXPECT_EQ(ListView_GetExtendedListViewStyle(List()),
            static_cast<DWORD>(LVS_EX_FULLROWSELECT | LVS_EX_LABELTIP | LVS_EX_INFOTIP));
  EXPECT_EQ(Header_GetItemCount(ListView_GetHeader(List())), 2) << "two columns shown";
  // The others wait hidden for the header's column menu.
  for (int hidden = 2; hidden < 7; ++hidden) {
    EXPECT_FALSE(ListCtrl().IsColumnShown(hidden)) << hidden;
    EXPECT_EQ(ListView_GetColumnWidth(List(), hidden), 0) << hidden;
  }
  LVCOLUMNW column{};
  column.mask = LVCF_WIDTH;
  EXPECT_FALSE(SendMessageW(List(), LVM_GETCOLUMNW, 7, reinterpret_cast<LPARAM>(&column))) << "no column beyond";
}

// Red rows follow the shown folder: its marked children only, never ".", also
// after a sort and a move.
TEST_F(DialogListTest, ErrorRowsAreTheMarkedChildrenOfTheShownFolder) {
  MakeTree(m_tree);
  Open(m_tree.Root());
  // The marks a scan gives an unreadable folder and the folders above it (the scan's own tests make them on disk);
  // the list shows them from its next fill on.
  FolderNode& root = *m_dlg->m_pCurrentNode;
  root.children.at(u"gone")->hasError = true;
  root.children.at(u"big")->children.at(u"small")->hasError = true;
  root.hasError = true;
  DoubleClickRow(RowOf(m_tree.Path(u"big")));
  ASSERT_EQ(Rows().size(), 3u);
  // Inside "big" its own children are asked; "big" itself was not marked.
  EXPECT_TRUE(IsRed(m_tree.Path(u"big\\small")));
  EXPECT_FALSE(IsRed(m_tree.Path(u"big\\medium")));
  EXPECT_FALSE(IsRed(u"."));
  Click(IDC_UP);
  ASSERT_EQ(Rows().size(), 4u);
  for (int column : {-1, 1, 0}) {
    if (column >= 0) ClickColumn(column);
    SCOPED_TRACE(column);
    EXPECT_TRUE(IsRed(m_tree.Path(u"gone")));
    EXPECT_FALSE(IsRed(m_tree.Path(u"big")));
    EXPECT_FALSE(IsRed(m_tree.Path(u"little")));
    EXPECT_FALSE(IsRed(u"."));
  }
}

// Through every sort each row's item data names the row of the shown folder
// whose texts it shows, and no two rows name the same one.
TEST_F(DialogListTest, ItemDataNameTheRowShownThroughEverySort) {
  MakeTree(m_tree);
  Open(m_tree.Root());
  for (int column : {-1, 1, 1, 0, 1, 0}) {
    if (column >= 0) ClickColumn(column);
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 4u);
    std::set<const ListRow*> named;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
      const ListRow* row = RowOfItemData(m_dlg->m_rows, RowData(i));
      ASSERT_NE(row, nullptr) << "column " << column << ", row " << i;
      EXPECT_EQ(row->name, rows[static_cast<size_t>(i)].name) << "column " << column << ", row " << i;
      EXPECT_EQ(row->size, rows[static_cast<size_t>(i)].size) << "column " << column << ", row " << i;
      named.insert(row);
    }
    EXPECT_EQ(named.size(), rows.size()) << "column " << column;
  }
}

// The header shows the direction of the last click on both common-controls paths.
class DialogSortMarkTest : public DialogListTest, public testing::WithParamInterface<int> {};

TEST_P(DialogSortMarkTest, HeaderMarksTheLastClick) {
  CListBase::OverrideComCtlVersion(GetParam());
  MakeTree(m_tree);
  Open(m_tree.Root());
  const bool v6 = GetParam() == 2;
  // The older header shows the list's own arrows from its image list, one image per direction.
  const auto arrows = reinterpret_cast<HIMAGELIST>(SendMessageW(ListView_GetHeader(List()), HDM_GETIMAGELIST, 0, 0));
  EXPECT_EQ(arrows != nullptr, !v6);
  int arrowImage[2] = {-1, -1};  // down, up
  struct Step {
    int column;
    bool up;
  };
  for (const Step& step : {Step{1, true}, Step{1, false}, Step{0, true}, Step{1, true}}) {
    ClickColumn(step.column);
    for (int c = 0; c < 2; ++c) {
      const HDITEMW item = HeaderItem(c);
      const bool marked = c == step.column;
      if (v6) {
        EXPECT_EQ(item.fmt & (HDF_SORTUP | HDF_SORTDOWN), !marked ? 0 : step.up ? HDF_SORTUP : HDF_SORTDOWN)
            << "click " << step.column << ", column " << c;
      } else {
        EXPECT_EQ((item.fmt & HDF_IMAGE) != 0, marked) << "click " << step.column << ", column " << c;
        if (marked) {
          int& seen = arrowImage[step.up ? 1 : 0];
          if (seen < 0) seen = item.iImage;
          EXPECT_EQ(item.iImage, seen) << "click " << step.column << ": the same direction, the same arrow";
          EXPECT_NE(item.iImage, arrowImage[step.up ? 0 : 1]) << "click " << step.column << ": the other direction's arrow";
          EXPECT_LT(item.iImage, ImageList_GetImageCount(arrows));
        }
      }
    }
  }
  // The rows agree with the mark: the last click sorted sizes ascending.
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].name, m_tree.Path(u"gone"));
  EXPECT_EQ(rows[3].name, m_tree.Path(u"big"));
}

INSTANTIATE_TEST_SUITE_P(CommonControls, DialogSortMarkTest, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int>& param) {
                           return param.param == 1 ? std::string("Older") : std::string("Version6");
                         });

// Rescans and moves through the tree leave neither item records nor GDI or USER objects behind.
TEST_F(DialogListTest, RescansAndNavigationsLeaveNothingBehind) {
  MakeTree(m_tree);
  // Every column shown, so that the share bars and the dates are drawn each time.
  ASSERT_TRUE(profile::WriteString(u"Columns", u"share:60,files:60,folders:60,disksize:60,changed:60"));
  Open(m_tree.Root());
  ClickColumn(1);
  const long records = CListBase::LiveItemRecords();
  int rescans = 0;
  int navigations = 0;
  // Three runs of the scenario: 210 rescans and 1,020 moves in all.
  ExpectNoGuiGrowth([&] {
    for (int round = 0; round < 70; ++round) {
      Click(IDC_REFRESH);
      ++rescans;
      for (int step = 0; step < 2; ++step) {
        DoubleClickRow(RowOf(m_tree.Path(u"big")));
        Click(IDC_UP);
        navigations += 2;
      }
      if (round % 2 == 0) {
        DoubleClickRow(RowOf(m_tree.Path(u"little")));
        Click(IDC_UP);
        navigations += 2;
      }
    }
    UpdateWindow(List());
  });
  EXPECT_GE(rescans, 200);
  EXPECT_GE(navigations, 1000);
  EXPECT_EQ(CListBase::LiveItemRecords(), records);
  EXPECT_EQ(Rows().size(), 4u);
  EXPECT_EQ(Rows()[0].name, m_tree.Path(u"gone"));  // still sorted by size, ascending
}

}  // namespace
