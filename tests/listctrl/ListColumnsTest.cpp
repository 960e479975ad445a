// Logical columns over the list view's real ones: insertion and deletion with the
// sort column, hidden columns answered from the copies, order arrays, the extended style.
#include <string>
#include <vector>

#include "tests/listctrl/ListFixture.h"

namespace {

class ListColumnsTest : public ListTest {
 protected:
  int Insert(int c, const wchar_t* text, int format = LVCFMT_LEFT, int width = 60) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH;
    column.pszText = const_cast<wchar_t*>(text);
    column.fmt = format;
    column.cx = width;
    return static_cast<int>(SendMessageW(List(), LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column)));
  }
  std::wstring RealHeaderText(int r) {
    wchar_t buffer[64] = L"";
    HDITEMW item{};
    item.mask = HDI_TEXT;
    item.pszText = buffer;
    item.cchTextMax = 64;
    if (!SendMessageW(Header(), HDM_GETITEMW, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&item))) return L"<none>";
    return buffer;
  }
  // The logical order array; the control writes one entry per logical column, however many are asked for.
  std::vector<int> LogicalOrder() {
    std::vector<int> order(16, -9);
    order.resize(static_cast<size_t>(
        SendMessageW(List(), LVM_GETCOLUMNORDERARRAY, order.size(), reinterpret_cast<LPARAM>(order.data()))));
    return order;
  }
  std::vector<int> RealOrder() {
    std::vector<int> order(static_cast<size_t>(Header_GetItemCount(Header())), -9);
    SendMessageW(Header(), HDM_GETORDERARRAY, order.size(), reinterpret_cast<LPARAM>(order.data()));
    return order;
  }
};

// Columns inserted and deleted around the sorted one keep the sort on the same column.
TEST_F(ListColumnsTest, SortColumnFollowsInsertionAndDeletion) {
  struct Case {
    const char* what;
    int sortBefore;
    bool insert;
    int at;
    int sortAfter;
  };
  const Case cases[] = {
      {"insert before a descending sort", -2, true, 0, -3},
      {"insert before an ascending sort", 2, true, 1, 3},
      {"insert after the sorted column", 1, true, 1, 1},
      {"insert at the end", -2, true, 2, -2},
      {"delete before the sorted column", -3, false, 0, -2},
      {"delete the sorted column", -2, false, 1, 0},
      {"delete after the sorted column", 1, false, 2, 1},
      {"unsorted stays unsorted", 0, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open();
    for (int i = 0; i < 3; ++i) ASSERT_EQ(Insert(i, L"C"), i);
    Ctrl().SetSortColumn(c.sortBefore);
    if (c.insert) {
      EXPECT_EQ(Insert(c.at, L"New"), c.at);
    } else {
      EXPECT_EQ(SendMessageW(List(), LVM_DELETECOLUMN, static_cast<WPARAM>(c.at), 0), 1);
    }
    EXPECT_EQ(Ctrl().GetSortColumn(), c.sortAfter);
    m_pDlg.reset();
  }
}

// One list through a whole run: -2, insert at 0, delete it again, delete the sorted one.
TEST_F(ListColumnsTest, SortColumnThroughOneSequence) {
  Open();
  AddNameAndSizeColumns();
  Ctrl().SetSortColumn(-2);
  ASSERT_EQ(Insert(0, L"First"), 0);
  EXPECT_EQ(Ctrl().GetSortColumn(), -3);
  ASSERT_EQ(SendMessageW(List(), LVM_DELETECOLUMN, 0, 0), 1);
  EXPECT_EQ(Ctrl().GetSortColumn(), -2);
  ASSERT_EQ(SendMessageW(List(), LVM_DELETECOLUMN, 1, 0), 1);
  EXPECT_EQ(Ctrl().GetSortColumn(), 0);
  EXPECT_EQ(Text(0, 0), L"");  // no rows, no crash
}

// Inserting and deleting columns moves the stored cell texts with them.
TEST_F(ListColumnsTest, CellTextsMoveWithTheirColumns) {
  Open();
  AddNameAndSizeColumns();
  AddRow({L"name", L"1,024"});
  AddRow({L"other", L"7"});
  ASSERT_EQ(Insert(1, L"Middle"), 1);
  EXPECT_EQ(Text(0, 0), L"name");
  EXPECT_EQ(Text(0, 1), L"");
  EXPECT_EQ(Text(0, 2), L"1,024");
  EXPECT_EQ(Text(1, 2), L"7");
  ASSERT_EQ(SendMessageW(List(), LVM_DELETECOLUMN, 1, 0), 1);
  EXPECT_EQ(Text(0, 1), L"1,024");
  EXPECT_EQ(Text(1, 1), L"7");
  ASSERT_EQ(SendMessageW(List(), LVM_DELETECOLUMN, 0, 0), 1);
  EXPECT_EQ(Text(1, 0), L"7");
}

TEST_F(ListColumnsTest, IndexesOutsideTheLogicalColumnsAreRejected) {
  Open();
  AddNameAndSizeColumns();
  LVCOLUMNW column{};
  column.mask = LVCF_WIDTH;
  EXPECT_EQ(Insert(-1, L"x"), -1);
  EXPECT_EQ(Insert(3, L"x"), -1);
  EXPECT_EQ(SendMessageW(List(), LVM_DELETECOLUMN, 2, 0), 0);
  EXPECT_EQ(SendMessageW(List(), LVM_DELETECOLUMN, static_cast<WPARAM>(-1), 0), 0);
  EXPECT_EQ(SendMessageW(List(), LVM_SETCOLUMNW, 2, reinterpret_cast<LPARAM>(&column)), 0);
  EXPECT_EQ(SendMessageW(List(), LVM_GETCOLUMNW, 2, reinterpret_cast<LPARAM>(&column)), 0);
  EXPECT_EQ(SendMessageW(List(), LVM_GETCOLUMNWIDTH, 5, 0), 0);
  EXPECT_EQ(SendMessageW(List(), LVM_SETCOLUMNWIDTH, 5, 40), 0);
  int order[2] = {0, 7};
  EXPECT_EQ(SendMessageW(List(), LVM_SETCOLUMNORDERARRAY, 2, reinterpret_cast<LPARAM>(order)), 0);
  EXPECT_EQ(SendMessageW(List(), LVM_GETCOLUMNORDERARRAY, 0, reinterpret_cast<LPARAM>(order)), 0);
  EXPECT_EQ(LogicalOrder().size(), 2u);
  EXPECT_EQ(Header_GetItemCount(Header()), 2);
}

// Three logical columns A, B, C with B taken out of the list view: the mappings
// skip it, its definition, width and cells come from the copies, the others from the list view.
TEST_F(ListColumnsTest, HiddenColumnIsAnsweredFromItsCopy) {
  Open();
  ASSERT_EQ(Insert(0, L"A", LVCFMT_LEFT, 50), 0);
  ASSERT_EQ(Insert(1, L"B", LVCFMT_RIGHT, 70), 1);
  ASSERT_EQ(Insert(2, L"C", LVCFMT_CENTER, 90), 2);
  AddRow({L"a0", L"b0", L"c0"});
  Ctrl().ShowColumn(1, false);

  // The list view holds A and C only, in that order; the owner still sees three columns.
  EXPECT_EQ(RealHeaderText(0), L"A");
  EXPECT_EQ(RealHeaderText(1), L"C");
  EXPECT_EQ(RealHeaderText(2), L"<none>");
  EXPECT_EQ(RealOrder(), (std::vector<int>{0, 1}));
  EXPECT_EQ(LogicalOrder(), (std::vector<int>{0, 1, 2}));

  wchar_t buffer[8] = L"zzzzzzz";
  LVCOLUMNW column{};
  column.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH | LVCF_ORDER | LVCF_SUBITEM | LVCF_IMAGE;
  column.pszText = buffer;
  column.cchTextMax = 8;
  ASSERT_EQ(SendMessageW(List(), LVM_GETCOLUMNW, 1, reinterpret_cast<LPARAM>(&column)), 1);
  EXPECT_STREQ(buffer, L"B");
  EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_RIGHT);
  EXPECT_EQ(column.cx, 70);
  EXPECT_EQ(column.iOrder, 1);
  EXPECT_EQ(column.iSubItem, 1);
  EXPECT_EQ(column.iImage, -1);

  // The visible column after it is the list view's real column 1, reported with its logical numbers.
  column.cchTextMax = 8;
  ASSERT_TRUE(SendMessageW(List(), LVM_GETCOLUMNW, 2, reinterpret_cast<LPARAM>(&column)));
  EXPECT_STREQ(buffer, L"C");
  EXPECT_EQ(column.iOrder, 2);
  EXPECT_EQ(column.iSubItem, 2);
  EXPECT_EQ(RealHeaderText(1), L"C");

  EXPECT_EQ(SendMessageW(List(), LVM_GETCOLUMNWIDTH, 1, 0), 0);
  EXPECT_EQ(SendMessageW(List(), LVM_SETCOLUMNWIDTH, 1, 44), 1);
  EXPECT_EQ(SendMessageW(List(), LVM_SETCOLUMNWIDTH, 2, 55), 1);
  EXPECT_EQ(SendMessageW(List(), LVM_GETCOLUMNWIDTH, 2, 0), 55);

  // A new text for the hidden column lives in the copy; the list view's columns are untouched.
  column.mask = LVCF_TEXT;
  column.pszText = const_cast<wchar_t*>(L"Bee");
  EXPECT_EQ(SendMessageW(List(), LVM_SETCOLUMNW, 1, reinterpret_cast<LPARAM>(&column)), 1);
  column.pszText = buffer;
  column.cchTextMax = 3;  // cut to two characters, terminated
  ASSERT_EQ(SendMessageW(List(), LVM_GETCOLUMNW, 1, reinterpret_cast<LPARAM>(&column)), 1);
  EXPECT_STREQ(buffer, L"Be");
  EXPECT_EQ(RealHeaderText(0), L"A");
  EXPECT_EQ(RealHeaderText(1), L"C");

  // Cells of all three columns, by logical index.
  EXPECT_EQ(Text(0, 0), L"a0");
  EXPECT_EQ(Text(0, 1), L"b0");
  EXPECT_EQ(Text(0, 2), L"c0");
  LVITEMW cell{};
  cell.iSubItem = 1;
  cell.pszText = const_cast<wchar_t*>(L"b-new");
  EXPECT_EQ(SendMessageW(List(), LVM_SETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&cell)), 1);
  EXPECT_EQ(Text(0, 1), L"b-new");
  EXPECT_EQ(Text(0, 2), L"c0");

  // Shown again, the column comes back in its place with the width and the cells it was given while hidden.
  Ctrl().ShowColumn(1, true);
  EXPECT_EQ(RealHeaderText(1), L"Bee");
  EXPECT_EQ(Own(LVM_GETCOLUMNWIDTH, 1), 44);
  EXPECT_EQ(Text(0, 1), L"b-new");
}

// LVSCW_AUTOSIZE and LVSCW_AUTOSIZE_USEHEADER, packed by the system's macro or
// sent as plain numbers, fit a column as the list view fits it; a hidden column
// keeps its width until it is shown, and is fitted then.
TEST_F(ListColumnsTest, AutoSizeWidthsAreFittedAsTheListViewFitsThem) {
  const struct {
    int width;
    bool packed;
    bool hidden;
  } cases[] = {{LVSCW_AUTOSIZE_USEHEADER, true, false}, {LVSCW_AUTOSIZE_USEHEADER, false, false},
               {LVSCW_AUTOSIZE, true, false},           {LVSCW_AUTOSIZE_USEHEADER, true, true},
               {LVSCW_AUTOSIZE, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.width << (c.packed ? " packed" : " plain")
                                    << (c.hidden ? " hidden" : " shown"));
    Open();
    ASSERT_EQ(Insert(0, L"A", LVCFMT_LEFT, 50), 0);
    ASSERT_EQ(Insert(1, L"A much longer header", LVCFMT_RIGHT, 60), 1);
    ASSERT_EQ(Insert(2, L"C", LVCFMT_LEFT, 50), 2);
    AddRow({L"a0", L"a cell text wider than its header is", L"c0"});
    if (c.hidden) Ctrl().ShowColumn(1, false);
    const LPARAM width = c.packed ? MAKELPARAM(c.width, 0) : static_cast<LPARAM>(c.width);
    ASSERT_EQ(SendMessageW(List(), LVM_SETCOLUMNWIDTH, 1, width), 1);
    if (c.hidden) {
      LVCOLUMNW column{};
      column.mask = LVCF_WIDTH;
      ASSERT_TRUE(SendMessageW(List(), LVM_GETCOLUMNW, 1, reinterpret_cast<LPARAM>(&column)));
      EXPECT_EQ(column.cx, 60);
      Ctrl().ShowColumn(1, true);
    }
    const auto fitted = static_cast<int>(SendMessageW(List(), LVM_GETCOLUMNWIDTH, 1, 0));
    Own(LVM_SETCOLUMNWIDTH, 1, 10);
    Own(LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(c.width, 0));
    EXPECT_EQ(fitted, static_cast<int>(Own(LVM_GETCOLUMNWIDTH, 1)));
    EXPECT_GT(fitted, 60);
    EXPECT_LT(fitted, 1000);
    m_pDlg.reset();
  }
}

// A header item shows the justification its cells are drawn with, whatever
// changes the column: a new text alone (the list view may reset the header's
// format then), hiding and showing, a new format.
TEST_F(ListColumnsTest, AHeaderKeepsItsColumnsJustification) {
  Open();
  ASSERT_EQ(Insert(0, L"Name", LVCFMT_LEFT), 0);
  ASSERT_EQ(Insert(1, L"Size", LVCFMT_RIGHT), 1);
  ASSERT_EQ(Insert(2, L"Share", LVCFMT_CENTER), 2);
  const auto headerJustification = [&](int real) {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    SendMessageW(Header(), HDM_GETITEMW, static_cast<WPARAM>(real), reinterpret_cast<LPARAM>(&item));
    return item.fmt & HDF_JUSTIFYMASK;
  };
  const auto expectJustifications = [&](const char* after) {
    SCOPED_TRACE(after);
    EXPECT_EQ(headerJustification(0), HDF_LEFT);
    EXPECT_EQ(headerJustification(1), HDF_RIGHT);
    EXPECT_EQ(headerJustification(2), HDF_CENTER);
  };
  expectJustifications("insertion");
  for (int c = 0; c < 3; ++c) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT;
    column.pszText = const_cast<wchar_t*>(L"Renamed");
    ASSERT_TRUE(SendMessageW(List(), LVM_SETCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column)));
  }
  expectJustifications("a new text");
  Ctrl().ShowColumn(1, false);
  Ctrl().ShowColumn(1, true);
  expectJustifications("hiding and showing");
  LVCOLUMNW column{};
  column.mask = LVCF_FMT;
  column.fmt = LVCFMT_LEFT;
  ASSERT_TRUE(SendMessageW(List(), LVM_SETCOLUMNW, 1, reinterpret_cast<LPARAM>(&column)));
  EXPECT_EQ(headerJustification(1), HDF_LEFT) << "a new format";
}

// Order arrays speak logical indexes, hidden columns included; the list view gets the real ones.
TEST_F(ListColumnsTest, ColumnOrderArraysInLogicalIndexes) {
  Open();
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Insert(i, L"C"), i);
  EXPECT_EQ(LogicalOrder(), (std::vector<int>{0, 1, 2}));
  int order[3] = {2, 0, 1};
  ASSERT_TRUE(SendMessageW(List(), LVM_SETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(order)));
  EXPECT_EQ(LogicalOrder(), (std::vector<int>{2, 0, 1}));
  EXPECT_EQ(RealOrder(), (std::vector<int>{2, 0, 1}));

  Ctrl().ShowColumn(0, false);  // real columns now: logical 1 (real 0), logical 2 (real 1)
  EXPECT_EQ(LogicalOrder(), (std::vector<int>{2, 0, 1}));
  int next[3] = {1, 0, 2};
  ASSERT_TRUE(SendMessageW(List(), LVM_SETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(next)));
  EXPECT_EQ(LogicalOrder(), (std::vector<int>{1, 0, 2}));
  EXPECT_EQ(RealOrder(), (std::vector<int>{0, 1}));

  // One column moved with LVCF_ORDER shifts those in between; the orders stay a permutation.
  LVCOLUMNW column{};
  column.mask = LVCF_ORDER;
  column.iOrder = 0;
  ASSERT_TRUE(SendMessageW(List(), LVM_SETCOLUMNW, 2, reinterpret_cast<LPARAM>(&column)));
  EXPECT_EQ(LogicalOrder(), (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(RealOrder(), (std::vector<int>{1, 0}));
  column.iOrder = 99;  // beyond the last: taken as the last
  ASSERT_TRUE(SendMessageW(List(), LVM_SETCOLUMNW, 2, reinterpret_cast<LPARAM>(&column)));
  EXPECT_EQ(LogicalOrder(), (std::vector<int>{1, 0, 2}));

  // Only as many as exist are written.
  int two[5] = {-9, -9, -9, -9, -9};
  EXPECT_EQ(SendMessageW(List(), LVM_GETCOLUMNORDERARRAY, 5, reinterpret_cast<LPARAM>(two)), 3);
  EXPECT_EQ(two[3], -9);
}

// The first column keeps the owner's justification in the header of a list the control draws.
TEST_F(ListColumnsTest, FirstColumnFormatReachesTheHeader) {
  Open();
  ASSERT_EQ(Insert(0, L"Right", LVCFMT_RIGHT), 0);
  LVCOLUMNW column{};
  column.mask = LVCF_FMT;
  ASSERT_TRUE(SendMessageW(List(), LVM_GETCOLUMNW, 0, reinterpret_cast<LPARAM>(&column)));
  EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_RIGHT) << "the owner sees its own justification";
  HDITEMW item{};
  item.mask = HDI_FORMAT;
  ASSERT_TRUE(SendMessageW(Header(), HDM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  EXPECT_EQ(item.fmt & HDF_JUSTIFYMASK, HDF_RIGHT);
}

// Extended style: the owner's bits as set; the list view gets only those it must handle.
TEST_F(ListColumnsTest, ExtendedStyleKeepsOwnerBitsAndWithholdsTheControlsOwn) {
  struct Case {
    const char* what;
    DWORD before;
    DWORD mask;
    DWORD style;
    int comctl;
    DWORD owner;   // LVM_GETEXTENDEDLISTVIEWSTYLE afterwards
    DWORD list;    // what the list view itself holds
    bool cursor;   // hot tracking emulated by the control
  };
  const DWORD full = LVS_EX_FULLROWSELECT;
  const Case cases[] = {
      {"mask GRIDLINES, style 0 keeps FULLROWSELECT", full, LVS_EX_GRIDLINES, 0, 1, full, full, false},
      {"mask 0 sets exactly the style", LVS_EX_GRIDLINES, 0, full, 1, full, full, false},
      {"tips are the control's own", 0, 0, LVS_EX_INFOTIP | LVS_EX_LABELTIP | full, 1,
       LVS_EX_INFOTIP | LVS_EX_LABELTIP | full, full, false},
      {"double buffer needs version 6", 0, 0, LVS_EX_DOUBLEBUFFER | full, 1, full, full, false},
      {"double buffer on version 6", 0, 0, LVS_EX_DOUBLEBUFFER | full, 2, LVS_EX_DOUBLEBUFFER | full,
       LVS_EX_DOUBLEBUFFER | full, false},
      {"hot tracking of drawn rows is emulated", 0, 0, LVS_EX_UNDERLINEHOT | LVS_EX_ONECLICKACTIVATE, 1,
       LVS_EX_UNDERLINEHOT | LVS_EX_ONECLICKACTIVATE, 0, true},
      {"an unrelated change keeps the emulation", LVS_EX_TWOCLICKACTIVATE, LVS_EX_GRIDLINES, LVS_EX_GRIDLINES, 1,
       LVS_EX_TWOCLICKACTIVATE | LVS_EX_GRIDLINES, LVS_EX_GRIDLINES, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CListBase::OverrideComCtlVersion(c.comctl);
    Open();
    SendMessageW(List(), LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(c.before));
    const auto held = static_cast<DWORD>(SendMessageW(List(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    EXPECT_EQ(held, c.before);
    EXPECT_EQ(static_cast<DWORD>(SendMessageW(List(), LVM_SETEXTENDEDLISTVIEWSTYLE, c.mask, static_cast<LPARAM>(c.style))),
              held);
    EXPECT_EQ(static_cast<DWORD>(SendMessageW(List(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0)), c.owner);
    EXPECT_EQ(static_cast<DWORD>(Own(LVM_GETEXTENDEDLISTVIEWSTYLE)) & ~LVS_EX_DOUBLEBUFFER,
              c.list & ~LVS_EX_DOUBLEBUFFER);
    EXPECT_EQ(CListBaseTestAccess::InfoTips(Ctrl()), (c.owner & LVS_EX_INFOTIP) != 0);
    EXPECT_EQ(CListBaseTestAccess::LabelTips(Ctrl()), (c.owner & LVS_EX_LABELTIP) != 0);
    EXPECT_EQ(CListBaseTestAccess::EmulatesHotCursor(Ctrl()), c.cursor);
    m_pDlg.reset();
    CListBase::OverrideComCtlVersion(0);
  }
}

}  // namespace
