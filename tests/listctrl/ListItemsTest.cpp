// Item records and text on request: the list view holds markers, the owner sees its
// own parameters, find by parameter, requests the control cannot answer reach the
// parent in logical terms, and every record is freed on delete-all and destroy.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/listctrl/ListFixture.h"

namespace {

class ListItemsTest : public ListTest {
 protected:
  // What the list view itself holds as a cell's text, without asking anyone.
  const wchar_t* HeldText(int item, int realSubItem, wchar_t* buffer, int size) {
    LVITEMW cell{};
    cell.mask = LVIF_TEXT | LVIF_NORECOMPUTE;
    cell.iItem = item;
    cell.iSubItem = realSubItem;
    cell.pszText = buffer;
    cell.cchTextMax = size;
    Own(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&cell));
    return cell.pszText;
  }
  LPARAM OwnParam(int item) {
    LVITEMW cell{};
    cell.mask = LVIF_PARAM;
    cell.iItem = item;
    Own(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&cell));
    return cell.lParam;
  }
  LPARAM Param(int item) {
    LVITEMW cell{};
    cell.mask = LVIF_PARAM;
    cell.iItem = item;
    cell.lParam = 12345;
    if (!SendMessageW(List(), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&cell))) return -1;
    return cell.lParam;
  }
  int FindParam(int start, LPARAM value, UINT extraFlags = 0) {
    LVFINDINFOW find{};
    find.flags = LVFI_PARAM | extraFlags;
    find.lParam = value;
    return static_cast<int>(SendMessageW(List(), LVM_FINDITEMW, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(&find)));
  }
};

TEST_F(ListItemsTest, ListViewHoldsTheMarkerAndTheControlTheText) {
  Open();
  AddNameAndSizeColumns();
  ASSERT_EQ(AddRow({L"abc", L"1,000"}), 0);
  EXPECT_EQ(Text(0, 0), L"abc");
  EXPECT_EQ(Text(0, 1), L"1,000");
  wchar_t buffer[16] = L"";
  EXPECT_EQ(HeldText(0, 0, buffer, 16), LPSTR_TEXTCALLBACKW);
  EXPECT_EQ(HeldText(0, 1, buffer, 16), LPSTR_TEXTCALLBACKW);

  // Full LVM_GETITEMW and a buffer too short for the text.
  wchar_t shortBuffer[3] = L"";
  LVITEMW cell{};
  cell.mask = LVIF_TEXT;
  cell.iSubItem = 1;
  cell.pszText = shortBuffer;
  cell.cchTextMax = 3;
  ASSERT_TRUE(SendMessageW(List(), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&cell)));
  EXPECT_STREQ(cell.pszText, L"1,");

  // Changed texts, through both messages.
  LVITEMW change{};
  change.mask = LVIF_TEXT;
  change.iItem = 0;
  change.pszText = const_cast<wchar_t*>(L"renamed");
  ASSERT_TRUE(SendMessageW(List(), LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&change)));
  EXPECT_EQ(Text(0, 0), L"renamed");
  EXPECT_EQ(HeldText(0, 0, buffer, 16), LPSTR_TEXTCALLBACKW);
  ASSERT_TRUE(Ctrl().SetItemText(0, 1, u"2"));
  EXPECT_EQ(Text(0, 1), L"2");
}

// A self-sorting list view needs the real text; it gets it.
TEST_F(ListItemsTest, SelfSortingListHoldsTheRealText) {
  Open(LVS_REPORT | LVS_SORTASCENDING);
  AddNameAndSizeColumns();
  AddRow({L"pear", L"3"});
  AddRow({L"apple", L"1"});
  wchar_t buffer[16] = L"";
  EXPECT_STREQ(HeldText(0, 0, buffer, 16), L"apple");
  EXPECT_EQ(Text(0, 0), L"apple");
  EXPECT_EQ(Text(1, 0), L"pear");
  EXPECT_EQ(Text(1, 1), L"3");
}

// The owner's parameter comes back, never the record; LVIF_PARAM alone stays with the control.
TEST_F(ListItemsTest, OwnerParameterNeverLeaksTheRecord) {
  Open();
  AddNameAndSizeColumns();
  AddRow({L"with"}, 77);
  LVITEMW bare{};
  bare.mask = LVIF_TEXT;
  bare.iItem = 1;
  bare.pszText = const_cast<wchar_t*>(L"without");
  ASSERT_EQ(SendMessageW(List(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&bare)), 1);
  EXPECT_EQ(Param(0), 77);
  EXPECT_EQ(Param(1), 0);
  EXPECT_EQ(Ctrl().GetItemData(0), 77);

  const LPARAM record = OwnParam(0);
  EXPECT_NE(record, 77);
  ASSERT_TRUE(Ctrl().SetItemData(0, 99));
  EXPECT_EQ(OwnParam(0), record);  // the list view was not told
  EXPECT_EQ(Param(0), 99);

  // A text request that does not ask for the parameter gets its own field back untouched.
  wchar_t buffer[16] = L"";
  LVITEMW cell{};
  cell.mask = LVIF_TEXT;
  cell.iItem = 0;
  cell.pszText = buffer;
  cell.cchTextMax = 16;
  cell.lParam = 4242;
  ASSERT_TRUE(SendMessageW(List(), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&cell)));
  EXPECT_EQ(cell.lParam, 4242);
}

TEST_F(ListItemsTest, FindByParameterWithAndWithoutWrap) {
  Open();
  AddNameAndSizeColumns();
  const LPARAM data[] = {10, 20, 30, 20, 50, 60};
  for (LPARAM d : data) AddRow({L"row"}, d);
  struct Case {
    int start;
    LPARAM value;
    UINT flags;
    int found;
  };
  const Case cases[] = {
      {-1, 10, 0, 0},           // from the first item
      {-1, 60, 0, 5},
      {0, 10, 0, -1},           // the start itself is not searched
      {1, 20, 0, 3},            // after the start
      {3, 20, 0, -1},           // nothing after item 3
      {3, 20, LVFI_WRAP, 1},    // on from item 0
      {3, 30, LVFI_WRAP, 2},
      {3, 99, LVFI_WRAP, -1},
      {-1, 99, LVFI_WRAP, -1},
      {5, 60, LVFI_WRAP, 5},    // up to and including the start
      {40, 10, LVFI_WRAP, 0},   // a start beyond the end
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindParam(c.start, c.value, c.flags), c.found) << "start " << c.start << " value " << c.value;
  }
  // The records' addresses are never found.
  EXPECT_EQ(FindParam(-1, OwnParam(2)), -1);
  // Other searches are the list view's own.
  LVFINDINFOW byText{};
  byText.flags = LVFI_STRING;
  byText.psz = L"row";
  EXPECT_EQ(SendMessageW(List(), LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&byText)), 0);
}

// A cell without stored text is asked of the parent, with the logical column and the owner's parameter.
TEST_F(ListItemsTest, UnansweredRequestsReachTheParentInLogicalTerms) {
  Open();
  AddNameAndSizeColumns();
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.pszText = LPSTR_TEXTCALLBACKW;
  item.lParam = 31;
  ASSERT_EQ(SendMessageW(List(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), 0);
  m_pDlg->m_dispInfoSubItems.clear();
  Text(0, 0);
  ASSERT_FALSE(m_pDlg->m_dispInfoSubItems.empty());
  EXPECT_EQ(m_pDlg->m_dispInfoSubItems.back(), 0);
  EXPECT_EQ(m_pDlg->m_lastDispInfoParam, 31);

  // A column inserted in front and taken out of the list view again: real column 0 is now logical column 1.
  LVCOLUMNW column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.pszText = const_cast<wchar_t*>(L"Front");
  column.cx = 40;
  ASSERT_EQ(SendMessageW(List(), LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column)), 0);
  Ctrl().ShowColumn(0, false);
  m_pDlg->m_dispInfoSubItems.clear();
  Text(0, 1);
  ASSERT_FALSE(m_pDlg->m_dispInfoSubItems.empty());
  EXPECT_EQ(m_pDlg->m_dispInfoSubItems.back(), 1);
  EXPECT_EQ(m_pDlg->m_lastDispInfoParam, 31);

  // Stored texts are answered by the control: the parent hears nothing.
  AddRow({L"", L"stored"});
  m_pDlg->m_dispInfoSubItems.clear();
  EXPECT_EQ(Text(1, 1), L"stored");
  EXPECT_TRUE(m_pDlg->m_dispInfoSubItems.empty());
}

TEST_F(ListItemsTest, BadIndexesAreRejectedAndChangeNothing) {
  Open();
  AddNameAndSizeColumns();
  AddRow({L"only", L"1"}, 5);
  const long records = CListBase::LiveItemRecords();
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.pszText = const_cast<wchar_t*>(L"x");
  item.iItem = -1;
  EXPECT_EQ(SendMessageW(List(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), -1);
  item.iItem = 0;
  item.iSubItem = 2;
  EXPECT_EQ(SendMessageW(List(), LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)), 0);
  EXPECT_EQ(SendMessageW(List(), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)), 0);
  EXPECT_EQ(SendMessageW(List(), LVM_SETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&item)), 0);
  EXPECT_EQ(SendMessageW(List(), LVM_GETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&item)), 0);
  item.iSubItem = 0;
  EXPECT_EQ(SendMessageW(List(), LVM_SETITEMTEXTW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item)), 0);
  EXPECT_EQ(SendMessageW(List(), LVM_DELETEITEM, static_cast<WPARAM>(-1), 0), 0);
  EXPECT_EQ(SendMessageW(List(), LVM_DELETEITEM, 7, 0), 0);
  // An item that does not exist: only the parameter would change, and there is nothing to change.
  LVITEMW param{};
  param.mask = LVIF_PARAM;
  param.iItem = 9;
  param.lParam = 1;
  EXPECT_EQ(SendMessageW(List(), LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&param)), 0);
  EXPECT_EQ(CListBase::LiveItemRecords(), records);
  EXPECT_EQ(Text(0, 0), L"only");
  EXPECT_EQ(Param(0), 5);
}

// Every record goes with its item: one by one, all at once, and with the window.
TEST_F(ListItemsTest, RecordsAreFreedOnDeleteDeleteAllAndDestroy) {
  const long before = CListBase::LiveItemRecords();
  Open();
  AddNameAndSizeColumns();
  for (int i = 0; i < 40; ++i) AddRow({L"row " + std::to_wstring(i), std::to_wstring(i)}, i);
  EXPECT_EQ(CListBase::LiveItemRecords(), before + 40);
  ASSERT_EQ(SendMessageW(List(), LVM_DELETEITEM, 3, 0), 1);
  EXPECT_EQ(CListBase::LiveItemRecords(), before + 39);
  EXPECT_EQ(Param(3), 4);
  EXPECT_EQ(Text(3, 0), L"row 4");

  EXPECT_EQ(SendMessageW(List(), LVM_DELETEALLITEMS, 0, 0), 1);
  EXPECT_EQ(CListBase::LiveItemRecords(), before);
  EXPECT_EQ(ListView_GetItemCount(List()), 0);

  for (int i = 0; i < 25; ++i) AddRow({L"again", L"1"}, i);
  EXPECT_EQ(CListBase::LiveItemRecords(), before + 25);
  DestroyWindow(m_pDlg->GetSafeHwnd());
  EXPECT_EQ(CListBase::LiveItemRecords(), before);
  m_pDlg.reset();
  EXPECT_EQ(CListBase::LiveItemRecords(), before);

  // The control object going before its window (a modeless dialog's members go
  // before the dialog's window): the records go with the object.
  Open();
  AddNameAndSizeColumns();
  for (int i = 0; i < 5; ++i) AddRow({L"last", L"1"}, i);
  EXPECT_EQ(CListBase::LiveItemRecords(), before + 5);
  m_pDlg.reset();
  EXPECT_EQ(CListBase::LiveItemRecords(), before);
}

// Records of a list with many rows, cleared and refilled as the main window does on every navigation.
TEST_F(ListItemsTest, RefillingDoesNotAccumulateRecordsOrGuiObjects) {
  Open();
  AddNameAndSizeColumns();
  const long before = CListBase::LiveItemRecords();
  ExpectNoGuiGrowth([&] {
    for (int round = 0; round < 3; ++round) {
      SendMessageW(List(), LVM_DELETEALLITEMS, 0, 0);
      for (int i = 0; i < 30; ++i) AddRow({L"C:\\folder\\" + std::to_wstring(i), std::to_wstring(i * 1000)}, i);
      UpdateWindow(List());
    }
  });
  EXPECT_EQ(CListBase::LiveItemRecords(), before + 30);
}

// A list whose owner holds the data: no records, every text asked of the parent, cache hints remembered.
TEST_F(ListItemsTest, OwnerDataListKeepsNoRecords) {
  const long before = CListBase::LiveItemRecords();
  Open(LVS_REPORT | LVS_OWNERDATA);
  AddNameAndSizeColumns();
  ListView_SetItemCountEx(List(), 50, 0);
  UpdateWindow(List());
  ::Pump();
  EXPECT_EQ(CListBase::LiveItemRecords(), before);
  const auto& codes = m_pDlg->m_notifications;
  EXPECT_NE(std::find(codes.begin(), codes.end(), static_cast<UINT>(LVN_ODCACHEHINT)), codes.end());
  const auto [cacheFrom, cacheTo] = CListBaseTestAccess::CacheHint(Ctrl());
  EXPECT_EQ(cacheFrom, 0);
  EXPECT_GE(cacheTo, 0);

  m_pDlg->m_dispInfoSubItems.clear();
  Text(3, 1);
  ASSERT_FALSE(m_pDlg->m_dispInfoSubItems.empty());
  EXPECT_EQ(m_pDlg->m_dispInfoSubItems.back(), 1);
  // The list view keeps no parameter: a row's is its index.
  EXPECT_EQ(Param(3), 3);
  EXPECT_TRUE(SendMessageW(List(), LVM_DELETEALLITEMS, 0, 0));
  DestroyWindow(m_pDlg->GetSafeHwnd());
  EXPECT_EQ(CListBase::LiveItemRecords(), before);
}

// A hidden column's cells live in the copies: LVM_SETITEMW and LVM_GETITEMW answer from them.
TEST_F(ListItemsTest, HiddenColumnCellsThroughSetAndGetItem) {
  Open();
  AddNameAndSizeColumns();
  AddRow({L"name", L"12"}, 8);
  const LPARAM record = OwnParam(0);
  Ctrl().ShowColumn(1, false);
  ASSERT_EQ(Header_GetItemCount(Header()), 1);

  LVITEMW set{};
  set.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_INDENT;
  set.iItem = 0;
  set.iSubItem = 1;
  set.pszText = const_cast<wchar_t*>(L"34");
  set.iImage = 5;
  set.iIndent = 2;
  EXPECT_EQ(SendMessageW(List(), LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&set)), 1);

  wchar_t buffer[8] = L"";
  LVITEMW get{};
  get.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_INDENT | LVIF_PARAM;
  get.iItem = 0;
  get.iSubItem = 1;
  get.pszText = buffer;
  get.cchTextMax = 8;
  ASSERT_TRUE(SendMessageW(List(), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&get)));
  EXPECT_STREQ(buffer, L"34");
  EXPECT_EQ(get.iImage, 5);
  EXPECT_EQ(get.iIndent, 2);
  EXPECT_EQ(get.lParam, 8);
  EXPECT_EQ(get.iSubItem, 1);
  EXPECT_EQ(get.mask, static_cast<UINT>(LVIF_TEXT | LVIF_IMAGE | LVIF_INDENT | LVIF_PARAM));
  EXPECT_EQ(OwnParam(0), record);
  EXPECT_EQ(Text(0, 0), L"name");  // the visible column is untouched

  // A cell never stored reads as empty, with image and indent 0.
  AddRow({L"second"});
  get.iItem = 1;
  get.cchTextMax = 8;
  ASSERT_TRUE(SendMessageW(List(), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&get)));
  EXPECT_STREQ(buffer, L"");
  EXPECT_EQ(get.iImage, 0);
  EXPECT_EQ(get.iIndent, 0);
}

}  // namespace
