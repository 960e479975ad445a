// The main window's results list as the extended list control: owner-drawn and
// owner-data from the template, red rows answered from the shown folder's rows
// by index, header marks on both common-controls paths, rows that are the
// dialog's rows by index through sorts, selection and focus that follow their
// rows through a sort, type-to-find, and no records or GUI objects left behind
// by many rescans and moves through the tree.
#include <windows.h>
#include <commctrl.h>

#include <cwctype>
#include <set>

#include "app/Resource.h"
#include "core/WideText.h"
#include "listctrl/ListBase.h"
#include "tests/app/DialogFixture.h"
#include "tests/app/DialogTestAccess.h"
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
  CListCtrlEx& ListCtrl() { return CTallyraDlgTestAccess::List(*m_dlg); }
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
  EXPECT_TRUE(style & LVS_OWNERDATA) << "the dialog holds the rows, the list asks for what it shows";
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
  FolderNode& root = *CTallyraDlgTestAccess::CurrentNode(*m_dlg);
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

// Through every sort each shown row is the dialog's row at its index (its item
// parameter is that index), whose texts it shows.
TEST_F(DialogListTest, EachShownRowIsTheDialogsRowAtItsIndexThroughEverySort) {
  MakeTree(m_tree);
  Open(m_tree.Root());
  for (int column : {-1, 1, 1, 0, 1, 0}) {
    if (column >= 0) ClickColumn(column);
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 4u);
    ASSERT_EQ(CTallyraDlgTestAccess::Rows(*m_dlg).size(), rows.size());
    std::set<std::u16string> names;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
      const ListRow& row = CTallyraDlgTestAccess::Rows(*m_dlg)[static_cast<size_t>(i)];
      EXPECT_EQ(RowData(i), i) << "column " << column << ", row " << i;
      EXPECT_EQ(row.name, rows[static_cast<size_t>(i)].name) << "column " << column << ", row " << i;
      EXPECT_EQ(row.size, rows[static_cast<size_t>(i)].size) << "column " << column << ", row " << i;
      names.insert(row.name);
    }
    EXPECT_EQ(names.size(), rows.size()) << "column " << column;
  }
}

// A large folder's rows are read aside: the list fills when they come, the
// folder Up left is selected then, and a reading the user moved on from never
// shows its rows. (Every folder counts as large here.)
TEST_F(DialogListTest, ALargeFoldersRowsReadAsideFillTheListWhenTheyCome) {
  MakeTree(m_tree);
  Open(m_tree.Root());
  CTallyraDlgTestAccess::ReadRowsAsideFrom(*m_dlg, 1);
  const std::u16string big = m_tree.Path(u"big");
  DoubleClickRow(RowNamed(big));
  ASSERT_TRUE(PumpUntil([&] { return Rows().size() == 3; }));
  EXPECT_EQ(CTallyraDlgTestAccess::CurrentNode(*m_dlg)->Path(), big);
  Click(IDC_UP);
  ASSERT_TRUE(PumpUntil([&] { return Rows().size() == 4; }));
  const int selected = ListView_GetNextItem(List(), -1, LVNI_SELECTED);
  ASSERT_GE(selected, 0);
  EXPECT_EQ(Rows()[static_cast<size_t>(selected)].name, big);

  // Into "big" and straight back Up: only the root's rows come, in the order of a header click made meanwhile.
  DoubleClickRow(RowNamed(big));
  Click(IDC_UP);
  ClickColumn(0);
  ASSERT_TRUE(PumpUntil([&] { return Rows().size() == 4; }));
  Pump();
  const auto rows = Rows();
  EXPECT_EQ(CTallyraDlgTestAccess::CurrentNode(*m_dlg)->Path(), m_tree.Root());
  // The same order as two more clicks on the name's header give (down, then up again).
  ClickColumn(0);
  ClickColumn(0);
  EXPECT_EQ(Rows(), rows);
  EXPECT_EQ(Rows()[static_cast<size_t>(ListView_GetNextItem(List(), -1, LVNI_SELECTED))].name, big);
}

// A header sort moves the rows, and the selected rows and the focused one move with them.
TEST_F(DialogListTest, SelectionAndFocusFollowTheirRowsThroughAHeaderSort) {
  MakeTree(m_tree);
  Open(m_tree.Root());
  const std::u16string big = m_tree.Path(u"big");
  const std::u16string little = m_tree.Path(u"little");
  const auto setState = [&](const std::u16string& name, UINT state) {
    ListView_SetItemState(List(), RowOf(name), state, LVIS_SELECTED | LVIS_FOCUSED);
  };
  const auto rowsIn = [&](UINT state) {
    std::set<std::u16string> names;
    const auto rows = Rows();
    for (int item = -1; (item = ListView_GetNextItem(List(), item, state)) >= 0;) names.insert(rows[static_cast<size_t>(item)].name);
    return names;
  };
  ClickColumn(0);
  setState(u".", LVIS_SELECTED);
  setState(big, LVIS_SELECTED);
  setState(little, LVIS_SELECTED | LVIS_FOCUSED);
  const std::set<std::u16string> selected{u".", big, little};
  for (int column : {1, 1, 0}) {
    const auto before = Rows();
    ClickColumn(column);
    SCOPED_TRACE(testing::Message() << "after a click on column " << column);
    ASSERT_NE(Rows(), before) << "the sort moved no row";
    EXPECT_EQ(rowsIn(LVNI_SELECTED), selected);
    EXPECT_EQ(rowsIn(LVNI_FOCUSED), std::set<std::u16string>{little});
  }
  // Every row selected: every row stays selected.
  ListView_SetItemState(List(), -1, LVIS_SELECTED, LVIS_SELECTED);
  ClickColumn(1);
  EXPECT_EQ(ListView_GetSelectedCount(List()), 4u);
  EXPECT_EQ(rowsIn(LVNI_FOCUSED), std::set<std::u16string>{little});
}

// Typing a letter in the list goes to the next row, from the focused one on and
// round past the end, whose name starts with it, in any case. (Every name but
// "." is a path starting with the drive's letter: the list view leaves ':' out
// of what it searches for, so one letter is what can be typed.)
TEST_F(DialogListTest, TypingInTheListGoesToTheNextRowWhoseNameStartsWithIt) {
  MakeTree(m_tree);
  Open(m_tree.Root());
  ClickColumn(0);
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 4u);
  ASSERT_EQ(rows[0].name, u".");
  const auto drive = static_cast<wchar_t>(rows[1].name[0]);
  const wchar_t lower = static_cast<wchar_t>(std::towlower(drive));
  const wchar_t upper = static_cast<wchar_t>(std::towupper(drive));
  const auto focusedName = [&]() -> std::u16string {
    const int item = ListView_GetNextItem(List(), -1, LVNI_FOCUSED);
    return item >= 0 ? rows[static_cast<size_t>(item)].name : u"(none)";
  };
  ListView_SetItemState(List(), 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  struct Case {
    wchar_t typed;
    std::u16string lands;
  };
  const Case cases[] = {
      {lower, m_tree.Path(u"big")},  // the row after the focused one
      {upper, m_tree.Path(u"gone")},
      {lower, m_tree.Path(u"little")},
      {upper, m_tree.Path(u"big")},  // from the last row round to the top, past "."
      {L'.', u"."},
      {L'#', u"."},  // no row: the focus stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "typed " << static_cast<char>(c.typed));
    // A pause longer than the list's: each letter starts a new search.
    for (const ULONGLONG until = GetTickCount64() + 1000; GetTickCount64() < until;) {
      Pump();
      Sleep(20);
    }
    SendMessageW(List(), WM_CHAR, c.typed, 1);
    Pump();
    EXPECT_EQ(focusedName(), c.lands);
    EXPECT_EQ(ListView_GetSelectedCount(List()), 1u);
    const int focused = ListView_GetNextItem(List(), -1, LVNI_FOCUSED);
    EXPECT_EQ(ListView_GetItemState(List(), focused, LVIS_SELECTED), static_cast<UINT>(LVIS_SELECTED));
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
