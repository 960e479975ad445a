// The list's behaviour toward the user under Wine, with real messages and the
// real cursor: focus state of the selection, hover tracking and its refresh
// after changes, label tips, check boxes, the header's column menu, label editing.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/listctrl/ListFixture.h"

namespace {

// Pumps until `done` holds or the messages stop coming for a while; the
// condition is checked by the caller's assertion, never a duration.
bool PumpUntil(const std::function<bool()>& done) {
  for (int round = 0; round < 400; ++round) {
    ::Pump();
    if (done()) return true;
    Sleep(5);
  }
  return done();
}

// Counts the WM_MOUSEMOVE messages that reach the list, above the control's own handling.
struct MouseMoveCounter {
  explicit MouseMoveCounter(HWND list) : m_list(list) { SetWindowSubclass(list, Proc, 77, reinterpret_cast<DWORD_PTR>(this)); }
  ~MouseMoveCounter() { RemoveWindowSubclass(m_list, Proc, 77); }
  MouseMoveCounter(const MouseMoveCounter&) = delete;
  MouseMoveCounter& operator=(const MouseMoveCounter&) = delete;
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self) {
    if (message == WM_MOUSEMOVE) {
      auto* counter = reinterpret_cast<MouseMoveCounter*>(self);
      ++counter->count;
      counter->last = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
  }
  HWND m_list;
  int count = 0;
  POINT last{-1, -1};
};

int CALLBACK ReverseByParam(LPARAM a, LPARAM b, LPARAM) { return a < b ? 1 : a > b ? -1 : 0; }

class ListInteractionTest : public ListTest {
 protected:
  std::pair<int, int> Hover() { return CListBaseTestAccess::HoverCell(Ctrl()); }
  void OpenAt(DWORD listStyle = LVS_REPORT | LVS_OWNERDRAWFIXED) {
    Open(listStyle);
    SetWindowPos(m_pDlg->GetSafeHwnd(), HWND_TOP, 40, 40, 0, 0, SWP_NOSIZE);
    SetForegroundWindow(m_pDlg->GetSafeHwnd());
    AddNameAndSizeColumns();
    ::Pump();
  }
  void Select(int item, bool selected) {
    ListView_SetItemState(List(), item, selected ? LVIS_SELECTED : 0, LVIS_SELECTED);
  }
  int Focused() const { return ListView_GetNextItem(List(), -1, LVNI_FOCUSED); }
  bool Checked(int item) const { return ListView_GetCheckState(List(), item) != FALSE; }
  RECT CellLabel(int item, int subItem) const {
    RECT rect{LVIR_LABEL, subItem, 0, 0};
    SendMessageW(List(), LVM_GETSUBITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&rect));
    return rect;
  }
  // Puts the real cursor on a point of the list's client area and lets the moves arrive.
  void CursorTo(POINT client) {
    ClientToScreen(List(), &client);
    SetCursorPos(client.x, client.y);
    ::Pump();
  }
  POINT InsideCell(int item, int subItem) const {
    const RECT label = CellLabel(item, subItem);
    return {label.left + 3, (label.top + label.bottom) / 2};
  }
  void TearDown() override {
    SetCursorPos(0, 0);
    ListTest::TearDown();
  }
};

}  // namespace

// The focus rectangle is drawn on the focused item: it moves to the first
// selected row whenever the list gains the focus, and leaves while it has not.
TEST_F(ListInteractionTest, FocusGoesToTheFirstSelectedRowAndLeavesWithTheFocus) {
  OpenAt();
  for (int i = 0; i < 7; ++i) AddRow({L"row " + std::to_wstring(i), std::to_wstring(i)});
  HWND button = GetDlgItem(m_pDlg->GetSafeHwnd(), kButtonId);
  SetFocus(button);
  Select(2, true);
  Select(5, true);
  ListView_SetItemState(List(), 5, LVIS_FOCUSED, LVIS_FOCUSED);

  SetFocus(List());
  ::Pump();
  EXPECT_EQ(Focused(), 2);
  EXPECT_EQ(ListView_GetItemState(List(), 5, LVIS_SELECTED), static_cast<UINT>(LVIS_SELECTED));  // selection kept

  SetFocus(button);
  ::Pump();
  EXPECT_EQ(Focused(), -1);

  SetFocus(List());
  ::Pump();
  EXPECT_EQ(Focused(), 2);

  // Nothing selected: gaining the focus gives no row the focus state.
  SetFocus(button);
  Select(2, false);
  Select(5, false);
  SetFocus(List());
  ::Pump();
  EXPECT_EQ(Focused(), -1);
}

// Every change of items or cell texts and every sort resets the hover cell and
// makes a fresh WM_MOUSEMOVE reach the list at the unchanged cursor position.
TEST_F(ListInteractionTest, AMouseMoveFollowsInsertSetTextAndSort) {
  OpenAt();
  for (int i = 0; i < 3; ++i) AddRow({L"row " + std::to_wstring(i), std::to_wstring(i)}, i);
  const POINT rest = InsideCell(1, 0);
  CursorTo(rest);
  ASSERT_TRUE(PumpUntil([&] { return Hover().first == 1; })) << "the list never saw the cursor";

  const struct {
    const char* change;
    std::function<void()> run;
  } cases[] = {
      {"insert", [&] { AddRow({L"inserted"}, 9); }},
      {"set text",
       [&] {
         LVITEMW cell{};
         cell.iSubItem = 1;
         cell.pszText = const_cast<wchar_t*>(L"42");
         SendMessageW(List(), LVM_SETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&cell));
       }},
      {"sort", [&] { SendMessageW(List(), LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(&ReverseByParam)); }},
  };
  for (const auto& change : cases) {
    SCOPED_TRACE(change.change);
    MouseMoveCounter counter(List());
    change.run();
    EXPECT_EQ(Hover().first, -1) << "the hover cell must be reset by the change";
    ASSERT_TRUE(PumpUntil([&] { return counter.count > 0; }));
    EXPECT_EQ(counter.last.x, rest.x);
    EXPECT_EQ(counter.last.y, rest.y);
    EXPECT_GE(Hover().first, 0) << "the fresh move tracks the row now under the cursor";
  }
}

TEST_F(ListInteractionTest, TheHoverCellClearsWhenTheMouseLeaves) {
  OpenAt();
  for (int i = 0; i < 3; ++i) AddRow({L"row " + std::to_wstring(i), std::to_wstring(i)});
  RECT header{};
  GetWindowRect(Header(), &header);
  RECT button{};
  GetWindowRect(GetDlgItem(m_pDlg->GetSafeHwnd(), kButtonId), &button);
  const struct {
    const char* where;
    POINT screen;
  } leaves[] = {
      {"over the header", {header.left + 10, (header.top + header.bottom) / 2}},
      {"out of the list", {(button.left + button.right) / 2, (button.top + button.bottom) / 2}},
  };
  for (const auto& leave : leaves) {
    SCOPED_TRACE(leave.where);
    CursorTo(InsideCell(2, 1));
    ASSERT_TRUE(PumpUntil([&] { return Hover() == std::pair(2, 1); }));
    SetCursorPos(leave.screen.x, leave.screen.y);
    EXPECT_TRUE(PumpUntil([&] { return Hover() == std::pair(-1, -1); }));
    EXPECT_FALSE(CListBaseTestAccess::TracksMouseLeave(Ctrl()));
  }
}

// With label tips on, a cell too narrow for its text gets the whole text in a
// tip lying exactly over the cell's label; a wide enough cell gets none.
TEST_F(ListInteractionTest, LabelTipLiesOverATruncatedCellOnly) {
  OpenAt();
  ListView_SetExtendedListViewStyleEx(List(), LVS_EX_LABELTIP, LVS_EX_LABELTIP);
  ListView_SetColumnWidth(List(), 0, 70);
  ListView_SetColumnWidth(List(), 1, 50);
  const std::wstring longName = L"a rather long folder name that cannot fit";
  AddRow({longName, L"123456789012345678"});
  AddRow({L"ab", L"1"});
  HWND tip = CListBaseTestAccess::LabelTip(Ctrl());
  ASSERT_NE(tip, nullptr);

  const struct {
    int item, subItem;
    bool truncated;
  } cells[] = {{0, 0, true}, {1, 0, false}, {0, 1, true}, {1, 1, false}};
  for (const auto& cell : cells) {
    SCOPED_TRACE(testing::Message() << "cell " << cell.item << "," << cell.subItem);
    CursorTo(InsideCell(cell.item, cell.subItem));
    ASSERT_TRUE(PumpUntil([&] {
      return Hover() == std::pair(cell.item, cell.subItem);
    }));
    ::Pump();
    if (!cell.truncated) {
      EXPECT_FALSE(IsWindowVisible(tip));
      continue;
    }
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(tip) != FALSE; }));
    RECT label = CellLabel(cell.item, cell.subItem);
    MapWindowPoints(List(), nullptr, reinterpret_cast<POINT*>(&label), 2);
    RECT placed{};
    GetWindowRect(tip, &placed);
    EXPECT_EQ(placed.left, label.left);
    if (placed.bottom - placed.top > label.bottom - label.top + 1) {
      EXPECT_EQ(placed.bottom, label.bottom + 1) << "a taller tip ends with the cell";
    } else {
      EXPECT_EQ(placed.top, label.top);
    }
    EXPECT_GT(placed.right - placed.left, label.right - label.left) << "the tip shows the whole text";
    wchar_t text[128] = L"";
    TTTOOLINFOW info = CToolTipCtrl::ToolInfo(List(), 0);
    info.lpszText = text;
    SendMessageW(tip, TTM_GETTEXTW, 128, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(std::wstring(text), cell.subItem == 0 ? longName : L"123456789012345678");
  }

  // Leaving the list takes the tip away.
  SetCursorPos(0, 0);
  EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(tip); }));
}

// A refill (the folder above, or a rescan) takes the tip of a row that went,
// even with the pointer resting on the tip; a new row whose text fits gets none.
TEST_F(ListInteractionTest, ARefillTakesTheTipOfARowThatWent) {
  OpenAt();
  ListView_SetExtendedListViewStyleEx(List(), LVS_EX_LABELTIP, LVS_EX_LABELTIP);
  ListView_SetColumnWidth(List(), 0, 70);
  AddRow({L"a rather long folder name that cannot fit", L"1"});
  HWND tip = CListBaseTestAccess::LabelTip(Ctrl());
  ASSERT_NE(tip, nullptr);
  CursorTo(InsideCell(0, 0));
  ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(tip) != FALSE; }));

  for (const bool oneByOne : {false, true}) {
    SCOPED_TRACE(oneByOne ? "rows deleted one by one" : "all rows deleted at once");
    if (oneByOne) {
      ListView_DeleteItem(List(), 0);
    } else {
      ListView_DeleteAllItems(List());
    }
    AddRow({L"ab", L"1"});
    EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(tip); }));
    // The next row's cut text shows its own tip again.
    ListView_DeleteAllItems(List());
    AddRow({L"another folder name far too long for the cell", L"1"});
    ::Pump();
    CursorTo(InsideCell(0, 0));
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(tip) != FALSE; }));
  }
}

// In an owner-data list the owner says its rows changed by setting the count
// (a refill, a new order) or deletes them: either takes the tip of the row that was there.
TEST_F(ListInteractionTest, AnOwnerDataRefillTakesTheTipOfTheRowThatWasThere) {
  OpenAt(LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_OWNERDATA);
  ListView_SetExtendedListViewStyleEx(List(), LVS_EX_LABELTIP, LVS_EX_LABELTIP);
  ListView_SetColumnWidth(List(), 0, 70);
  auto& cells = m_pDlg->m_ownerDataCells;
  const std::vector<std::wstring> longRow{L"a rather long folder name that cannot fit", L"1"};
  HWND tip = CListBaseTestAccess::LabelTip(Ctrl());
  ASSERT_NE(tip, nullptr);
  for (const bool deleted : {false, true}) {
    SCOPED_TRACE(deleted ? "rows deleted" : "the count set again");
    cells = {longRow};
    ListView_SetItemCountEx(List(), 1, 0);
    ::Pump();
    CursorTo(InsideCell(0, 0));
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(tip) != FALSE; }));
    cells = {{L"ab", L"1"}};
    if (deleted) ListView_DeleteAllItems(List());
    ListView_SetItemCountEx(List(), 1, LVSICF_NOSCROLL);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(tip); }));
    SetCursorPos(0, 0);
    ::Pump();
  }
}

// The messages the control handles and passes on unchanged go down the
// window's chain of procedures: a subclass made before the control's sees them.
TEST_F(ListInteractionTest, MessagesPassedOnReachAnEarlierSubclass) {
  Open();
  struct Seen {
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR seen) {
      reinterpret_cast<std::vector<UINT>*>(seen)->push_back(message);
      return DefSubclassProc(hwnd, message, wParam, lParam);
    }
  };
  std::vector<UINT> seen;
  HWND list = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED, 0, 0,
                              200, 100, m_pDlg->GetSafeHwnd(), reinterpret_cast<HMENU>(2000), nullptr, nullptr);
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(SetWindowSubclass(list, Seen::Proc, 78, reinterpret_cast<DWORD_PTR>(&seen)));
  {
    CListCtrlEx later;
    ASSERT_TRUE(later.SubclassWindow(list));
    const UINT passedOn[] = {WM_SETFOCUS, WM_KILLFOCUS, WM_MOUSEMOVE, WM_LBUTTONUP, WM_ERASEBKGND, WM_SYSCOLORCHANGE};
    for (const UINT message : passedOn) {
      SCOPED_TRACE(testing::Message() << "message 0x" << std::hex << message);
      seen.clear();
      HDC dc = GetDC(list);
      SendMessageW(list, message, message == WM_ERASEBKGND ? reinterpret_cast<WPARAM>(dc) : 0, 0);
      ReleaseDC(list, dc);
      EXPECT_NE(std::find(seen.begin(), seen.end(), message), seen.end());
    }
    DestroyWindow(list);
  }
}

TEST_F(ListInteractionTest, WithoutLabelTipsNoTipShows) {
  OpenAt();
  ListView_SetColumnWidth(List(), 0, 40);
  AddRow({L"a rather long folder name that cannot fit", L"1"});
  CursorTo(InsideCell(0, 0));
  ASSERT_TRUE(PumpUntil([&] { return Hover().first == 0; }));
  EXPECT_FALSE(IsWindowVisible(CListBaseTestAccess::LabelTip(Ctrl())));
  EXPECT_FALSE(CListBaseTestAccess::LabelTipWanted(Ctrl()));
}

// Space on the focused item of a selection gives every selected item the
// focused item's new check state; a click on a selected row's check box does
// the same from the clicked row without changing the selection.
TEST_F(ListInteractionTest, CheckBoxesFollowTheFocusedOrClickedItemAcrossTheSelection) {
  OpenAt();
  ListView_SetExtendedListViewStyleEx(List(), LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
  for (int i = 0; i < 5; ++i) AddRow({L"row " + std::to_wstring(i), std::to_wstring(i)});
  SetFocus(List());

  const auto space = [&] { SendMessageW(List(), WM_KEYDOWN, VK_SPACE, 0x00390001); };
  const auto clickBox = [&](int item) {
    RECT box{};
    ASSERT_TRUE(CListBaseTestAccess::StateIconRect(Ctrl(), item, box));
    const LPARAM at = MAKELPARAM((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    SendMessageW(List(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(List(), WM_LBUTTONUP, 0, at);
  };
  const struct {
    const char* action;
    std::vector<bool> before;  // rows 0..4; rows 1 and 3 are selected, 3 focused
    std::function<void()> run;
    std::vector<bool> after;
  } cases[] = {
      {"space, all unchecked", {false, false, false, false, false}, space, {false, true, false, true, false}},
      {"space, focused checked", {true, false, false, true, true}, space, {true, false, false, false, true}},
      {"space, mixed", {false, true, false, false, false}, space, {false, true, false, true, false}},
      {"click on a selected row's box", {false, false, true, true, false}, [&] { clickBox(1); },
       {false, true, true, true, false}},
      {"click on an unselected row's box", {false, false, false, false, false}, [&] { clickBox(4); },
       {false, false, false, false, true}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.action);
    for (int i = 0; i < 5; ++i) {
      ListView_SetCheckState(List(), i, test.before[static_cast<size_t>(i)]);
      Select(i, i == 1 || i == 3);
    }
    ListView_SetItemState(List(), 3, LVIS_FOCUSED, LVIS_FOCUSED);
    test.run();
    ::Pump();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Checked(i), test.after[static_cast<size_t>(i)]) << "row " << i;
    EXPECT_EQ(ListView_GetSelectedCount(List()), 2U);
    EXPECT_EQ(ListView_GetItemState(List(), 1, LVIS_SELECTED), static_cast<UINT>(LVIS_SELECTED));
    EXPECT_EQ(ListView_GetItemState(List(), 3, LVIS_SELECTED), static_cast<UINT>(LVIS_SELECTED));
  }
}

namespace {

struct MenuEntry {
  std::wstring text;
  UINT id;
  bool checked;
  bool grayed;
};
std::vector<MenuEntry> g_menuSeen;
bool g_menuFound = false;

// Reads the open pop-up menu (the menu loop runs it on this thread) and closes it.
void CALLBACK ReadAndCloseMenu(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND popup = FindWindowW(L"#32768", nullptr);
  if (popup == nullptr || !IsWindowVisible(popup)) return;
  auto menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
  if (menu == nullptr) return;
  g_menuFound = true;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    wchar_t text[64] = L"";
    GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
    const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    g_menuSeen.push_back({text, GetMenuItemID(menu, i), (state & MF_CHECKED) != 0, (state & MF_GRAYED) != 0});
  }
  KillTimer(nullptr, timer);
  EndMenu();
}

// Right-clicks `header` (the list's) with the cursor on it, and reads the menu
// that opens into g_menuSeen, closing it; false when none opened.
bool ReadHeaderMenu(HWND list, HWND header) {
  g_menuSeen.clear();
  g_menuFound = false;
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, ReadAndCloseMenu);
  RECT bounds{};
  GetWindowRect(header, &bounds);
  SetCursorPos(bounds.left + 10, bounds.top + 5);
  SendMessageW(list, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(header), MAKELPARAM(bounds.left + 10, bounds.top + 5));
  if (!g_menuFound) KillTimer(nullptr, timer);
  return g_menuFound;
}

}  // namespace

// The header's column menu lists the columns with their state; its command
// hides a hideable column with its data kept, and shows it again as it was,
// and tells the owner each change it made.
TEST_F(ListInteractionTest, ColumnMenuHidesAndShowsAHideableColumn) {
  OpenAt();
  AddRow({L"alpha", L"12"});
  AddRow({L"beta", L"345"});
  Ctrl().SetColumnMenu(true);
  Ctrl().SetColumnHideable(1, true);
  ListView_SetColumnWidth(List(), 1, 77);
  std::vector<std::pair<int, bool>> told;
  Ctrl().SetColumnShownHandler([&told](int column, bool shown) { told.emplace_back(column, shown); });

  ASSERT_TRUE(ReadHeaderMenu(List(), Header())) << "no menu opened";
  ASSERT_EQ(g_menuSeen.size(), 2U);
  EXPECT_EQ(g_menuSeen[0].text, L"Name");
  EXPECT_EQ(g_menuSeen[0].id, 0U);
  EXPECT_TRUE(g_menuSeen[0].checked);
  EXPECT_TRUE(g_menuSeen[0].grayed);
  EXPECT_EQ(g_menuSeen[1].text, L"Size");
  EXPECT_EQ(g_menuSeen[1].id, 1U);
  EXPECT_TRUE(g_menuSeen[1].checked);
  EXPECT_FALSE(g_menuSeen[1].grayed);

  // A column that may not be hidden stays.
  SendMessageW(List(), WM_COMMAND, 0, 0);
  EXPECT_EQ(Header_GetItemCount(Header()), 2);
  EXPECT_TRUE(told.empty());

  SendMessageW(List(), WM_COMMAND, 1, 0);
  EXPECT_EQ(Header_GetItemCount(Header()), 1);
  EXPECT_FALSE(Ctrl().IsColumnShown(1));
  EXPECT_EQ(Header_GetItemCount(Header()), 1) << "the size column is out of the list view";
  EXPECT_EQ(ListView_GetColumnWidth(List(), 1), 0);
  EXPECT_EQ(Text(1, 1), L"345") << "a hidden column keeps its cells";

  SendMessageW(List(), WM_COMMAND, 1, 0);
  ASSERT_EQ(Header_GetItemCount(Header()), 2);
  EXPECT_EQ(Header_GetItemCount(Header()), 2) << "the size column is back";
  EXPECT_TRUE(Ctrl().IsColumnShown(1));
  EXPECT_EQ(told, (std::vector<std::pair<int, bool>>{{1, false}, {1, true}}));
  EXPECT_EQ(ListView_GetColumnWidth(List(), 1), 77);
  EXPECT_EQ(Text(0, 1), L"12");
  EXPECT_EQ(Text(1, 1), L"345");
  wchar_t heading[16] = L"";
  LVCOLUMNW column{};
  column.mask = LVCF_TEXT | LVCF_FMT;
  column.pszText = heading;
  column.cchTextMax = 16;
  ASSERT_TRUE(ListView_GetColumn(List(), 1, &column));
  EXPECT_STREQ(heading, L"Size");
  EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_RIGHT);
}

// The owner's choices follow the columns after a separator, with the marks the
// owner gives when the menu opens; a choice's command goes to the owner with its
// index and changes no column.
TEST_F(ListInteractionTest, ColumnMenuEndsWithTheOwnersChoices) {
  OpenAt();
  AddRow({L"alpha", L"12"});
  Ctrl().SetColumnMenu(true);
  Ctrl().SetColumnHideable(1, true);
  bool filesShown = true;
  std::vector<int> chosen;
  Ctrl().SetColumnMenuChoices(
      [&] {
        return std::vector<CListBase::MenuChoice>{{L"In units", false}, {L"With files", filesShown}};
      },
      [&](int choice) { chosen.push_back(choice); });

  ASSERT_TRUE(ReadHeaderMenu(List(), Header())) << "no menu opened";
  ASSERT_EQ(g_menuSeen.size(), 5U);
  EXPECT_EQ(g_menuSeen[2].text, L"") << "a separator after the columns";
  EXPECT_EQ(g_menuSeen[3].text, L"In units");
  EXPECT_FALSE(g_menuSeen[3].checked);
  EXPECT_EQ(g_menuSeen[4].text, L"With files");
  EXPECT_TRUE(g_menuSeen[4].checked);

  SendMessageW(List(), WM_COMMAND, g_menuSeen[4].id, 0);
  SendMessageW(List(), WM_COMMAND, g_menuSeen[3].id, 0);
  EXPECT_EQ(chosen, (std::vector<int>{1, 0}));
  EXPECT_EQ(Header_GetItemCount(Header()), 2) << "no column hidden by a choice";
}

TEST_F(ListInteractionTest, WithoutAColumnMenuTheHeaderOpensNone) {
  OpenAt();
  g_menuFound = false;
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, ReadAndCloseMenu);
  RECT header{};
  GetWindowRect(Header(), &header);
  SendMessageW(List(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Header()),
               MAKELPARAM(header.left + 10, header.top + 5));
  ::Pump();
  KillTimer(nullptr, timer);
  EXPECT_FALSE(g_menuFound);
}

// In-place editing: a committed edit the owner accepts becomes the cell's text
// (through the control's copy); a refused, cancelled or escaped one leaves it.
TEST_F(ListInteractionTest, LabelEditCommitsOrCancels) {
  OpenAt(LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_EDITLABELS);
  AddRow({L"original", L"1"});
  HWND button = GetDlgItem(m_pDlg->GetSafeHwnd(), kButtonId);

  const struct {
    const char* how;
    LRESULT answer;
    std::function<void(HWND edit)> end;
    std::wstring parentSaw;
    std::wstring textAfter;
  } cases[] = {
      {"commit, accepted", TRUE, [&](HWND) { SetFocus(button); }, L"renamed", L"renamed"},
      {"commit, refused", FALSE, [&](HWND) { SetFocus(button); }, L"renamed", L"original"},
      {"cancel message", TRUE, [&](HWND) { SendMessageW(List(), LVM_CANCELEDITLABEL, 0, 0); }, L"(none)",
       L"original"},
      {"escape", TRUE, [&](HWND edit) { SendMessageW(edit, WM_KEYDOWN, VK_ESCAPE, 0x00010001); }, L"(none)",
       L"original"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.how);
    LVITEMW reset{};
    reset.iSubItem = 0;
    reset.pszText = const_cast<wchar_t*>(L"original");
    SendMessageW(List(), LVM_SETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&reset));
    m_pDlg->m_endLabelEditAnswer = test.answer;
    m_pDlg->m_endLabelEditTexts.clear();
    SetFocus(List());
    HWND edit = reinterpret_cast<HWND>(SendMessageW(List(), LVM_EDITLABELW, 0, 0));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(CListBaseTestAccess::EditItem(Ctrl()), 0);
    EXPECT_EQ(CListBaseTestAccess::Editor(Ctrl()), edit) << "the editor is subclassed while it edits";
    SetWindowTextW(edit, L"renamed");
    test.end(edit);
    ::Pump();
    ASSERT_EQ(m_pDlg->m_endLabelEditTexts.size(), 1U) << "the parent hears of the end once";
    EXPECT_EQ(m_pDlg->m_endLabelEditTexts[0], test.parentSaw);
    EXPECT_EQ(Text(0, 0), test.textAfter);
    EXPECT_EQ(CListBaseTestAccess::EditItem(Ctrl()), -1);
    EXPECT_EQ(CListBaseTestAccess::Editor(Ctrl()), nullptr) << "the editor's window is gone with the edit";
  }
}

// A column dragged in the header takes the logical order of the place it was
// dropped at; a hidden column keeps its own place among the logical orders.
TEST_F(ListInteractionTest, HeaderDragMovesTheLogicalOrder) {
  const struct {
    const char* drag;
    bool hideSize;
    int realItem, realOrder;
    std::vector<int> order;  // logical indexes in logical order afterwards
  } cases[] = {
      {"first to last", false, 0, 2, {1, 2, 0}},
      {"last to first", false, 2, 0, {2, 0, 1}},
      {"past a hidden column, to the front", true, 1, 0, {2, 0, 1}},
      {"past a hidden column, to the end", true, 0, 1, {1, 2, 0}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.drag);
    OpenAt();
    ASSERT_EQ(Ctrl().InsertColumn(2, u"Third", LVCFMT_LEFT, 40), 2);
    if (test.hideSize) {
      Ctrl().SetColumnHideable(1, true);
      Ctrl().ShowColumn(1, false);
      ASSERT_EQ(Header_GetItemCount(Header()), 2);
    }
    HDITEMW dropped{};
    dropped.mask = HDI_ORDER;
    dropped.iOrder = test.realOrder;
    NMHEADERW drag{};
    drag.hdr.hwndFrom = Header();
    drag.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(Header()));
    drag.hdr.code = HDN_ENDDRAG;
    drag.iItem = test.realItem;
    drag.pitem = &dropped;
    SendMessageW(List(), WM_NOTIFY, drag.hdr.idFrom, reinterpret_cast<LPARAM>(&drag));
    std::vector<int> order(3, -1);
    ASSERT_EQ(SendMessageW(List(), LVM_GETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(order.data())), 3);
    EXPECT_EQ(order, test.order);
    m_pDlg.reset();
    ::Pump();
  }
}

// The tip windows go with the list, and the tip class it registered with them:
// showing label tips in many lists leaves no window, GDI object or class behind.
TEST_F(ListInteractionTest, TipWindowsAndTheirClassGoWithTheList) {
  ExpectNoGuiGrowth([&] {
    for (int round = 0; round < 5; ++round) {
      OpenAt();
      ListView_SetExtendedListViewStyleEx(List(), LVS_EX_LABELTIP, LVS_EX_LABELTIP);
      ListView_SetColumnWidth(List(), 0, 40);
      AddRow({L"a rather long folder name that cannot fit", L"1"});
      CursorTo(InsideCell(0, 0));
      PumpUntil([&] { return IsWindowVisible(CListBaseTestAccess::LabelTip(Ctrl())) != FALSE; });
      EXPECT_TRUE(IsWindowVisible(CListBaseTestAccess::LabelTip(Ctrl())));
      m_pDlg.reset();
      SetCursorPos(0, 0);
      ::Pump();
    }
  });
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  EXPECT_FALSE(GetClassInfoExW(GetModuleHandleW(nullptr), L"tooltips_class32_without_shadows", &wc));
}

// The list's own context menu is the owner's business: it goes to the parent.
TEST_F(ListInteractionTest, TheListsContextMenuGoesToTheParent) {
  OpenAt();
  Ctrl().SetColumnMenu(true);
  struct Seen {
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
      if (message == WM_CONTEXTMENU) reinterpret_cast<std::vector<WPARAM>*>(data)->push_back(wParam);
      return DefSubclassProc(hwnd, message, wParam, lParam);
    }
  };
  std::vector<WPARAM> seen;
  SetWindowSubclass(m_pDlg->GetSafeHwnd(), Seen::Proc, 78, reinterpret_cast<DWORD_PTR>(&seen));
  RECT list{};
  GetWindowRect(List(), &list);
  SendMessageW(List(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(List()), MAKELPARAM(list.left + 20, list.bottom - 20));
  RemoveWindowSubclass(m_pDlg->GetSafeHwnd(), Seen::Proc, 78);
  EXPECT_EQ(seen, std::vector<WPARAM>{reinterpret_cast<WPARAM>(List())});
}
