// The list's columns beyond name and size, with real input: the header's column
// menu, the bar of "% of folder" in pixels, sorting by header clicks, the choice
// kept in the settings key across a restart, and "Size on disk" read by a rescan.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Resource.h"
#include "app/TallyraApp.h"
#include "core/WideText.h"
#include "model/SizeFormat.h"
#include "tests/app/DialogFixture.h"
#include "tests/app/DialogTestAccess.h"
#include "tests/app/RealInput_win.h"
#include "tests/support/DpiChild_win.h"
#include "tests/support/Pixels_win.h"
#include "win/Profile.h"

namespace {

enum Column { kName, kSize, kShare, kFiles, kFolders, kDiskSize, kLastChange };
const std::vector<std::wstring> kAllHeaders = {L"Name", L"Size", L"% of folder", L"Files", L"Folders", L"Size on disk",
                                                L"Last change"};

// What the system says the files in and below `folder` take on the disk
// (each file's allocation, asked of the file itself), `ownOnly`: not below.
uint64_t AllocatedBelow(const std::u16string& folder, bool ownOnly = false) {
  uint64_t total = 0;
  WIN32_FIND_DATAW found{};
  const HANDLE find = FindFirstFileW(W(folder + u"\\*"), &found);
  if (find == INVALID_HANDLE_VALUE) return 0;
  do {
    const std::u16string name = U(found.cFileName);
    if (name == u"." || name == u"..") continue;
    const std::u16string path = folder + u"\\" + name;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (!ownOnly) total += AllocatedBelow(path);
      continue;
    }
    const HANDLE file = CreateFileW(W(path), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    FILE_STANDARD_INFO info{};
    if (file != INVALID_HANDLE_VALUE && GetFileInformationByHandleEx(file, FileStandardInfo, &info, sizeof(info))) {
      total += static_cast<uint64_t>(info.AllocationSize.QuadPart);
    }
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return total;
}

// Every file and folder in and below `path`, and `path` itself last, last
// written in `year` (1 January, noon UTC).
void SetTimesBelow(const std::u16string& path, WORD year) {
  WIN32_FIND_DATAW found{};
  const HANDLE find = FindFirstFileW(W(path + u"\\*"), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::u16string name = U(found.cFileName);
      if (name != u"." && name != u"..") SetTimesBelow(path + u"\\" + name, year);
    } while (FindNextFileW(find, &found));
    FindClose(find);
  }
  const SYSTEMTIME noon{year, 1, 0, 1, 12, 0, 0, 0};
  FILETIME time{};
  ASSERT_TRUE(SystemTimeToFileTime(&noon, &time));
  const HANDLE entry = CreateFileW(W(path), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(entry, INVALID_HANDLE_VALUE) << W(path);
  EXPECT_TRUE(SetFileTime(entry, nullptr, nullptr, &time));
  CloseHandle(entry);
}

class DialogColumnsTest : public DialogTest {
 protected:
  // ".": one file of 5,000 bytes; a: 3 files, 1 folder, 300 bytes; b: 2 files,
  // 2 folders, 20,000 bytes; c: 3 empty folders. Every column orders them differently.
  void MakeColumnsTree() {
    WriteFileOf(m_tree.Path(u"own.bin"), 5000);
    m_tree.Folder(u"a/x");
    WriteFileOf(m_tree.Path(u"a/1"), 100);
    WriteFileOf(m_tree.Path(u"a/2"), 100);
    WriteFileOf(m_tree.Path(u"a/x/3"), 100);
    m_tree.Folder(u"b/p");
    m_tree.Folder(u"b/q");
    WriteFileOf(m_tree.Path(u"b/p/f"), 10000);
    WriteFileOf(m_tree.Path(u"b/q/g"), 10000);
    for (const char16_t* empty : {u"c/1", u"c/2", u"c/3"}) m_tree.Folder(empty);
  }

  void StoreColumns(const std::u16string& value) { ASSERT_TRUE(profile::WriteString(u"Columns", value)); }

  void OpenInFront(const std::u16string& folder) {
    Open(folder);
    ShowWindow(Main(), SW_SHOW);
    SetForegroundWindow(Main());
    Pump();
  }

  HWND Header() const { return reinterpret_cast<HWND>(SendMessageW(List(), LVM_GETHEADER, 0, 0)); }

  std::vector<std::wstring> Headers() const {
    std::vector<std::wstring> texts;
    const int count = static_cast<int>(SendMessageW(Header(), HDM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      wchar_t buffer[128] = {};
      HDITEMW item{};
      item.mask = HDI_TEXT;
      item.pszText = buffer;
      item.cchTextMax = 128;
      SendMessageW(Header(), HDM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      texts.emplace_back(buffer);
    }
    return texts;
  }

  POINT HeaderItemCentre(int real) const {
    RECT item{};
    SendMessageW(Header(), HDM_GETITEMRECT, static_cast<WPARAM>(real), reinterpret_cast<LPARAM>(&item));
    MapWindowPoints(Header(), nullptr, reinterpret_cast<POINT*>(&item), 2);
    return {(item.left + item.right) / 2, (item.top + item.bottom) / 2};
  }

  // Right click on the header, and the `pick`-th entry of the column menu clicked.
  std::vector<MenuItemSeen> PickFromColumnMenu(int pick) {
    MenuPicker picker(pick, MenuPicker::By::kMouse);
    RightClickAt(HeaderItemCentre(0));
    EXPECT_TRUE(PumpUntil([&] { return picker.Closed(); })) << "no column menu closed";
    picker.Finish();
    Pump();
    return picker.Items();
  }

  std::u16string Cell(int row, int column) const {
    wchar_t buffer[256] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = 256;
    SendMessageW(List(), LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return U(buffer);
  }

  // The rows' names as shown, "." and the subfolders' last parts.
  std::vector<std::u16string> ShownNames() {
    std::vector<std::u16string> names;
    for (const Row& row : Rows()) {
      names.push_back(row.name == u"." ? row.name : row.name.substr(row.name.rfind(u'\\') + 1));
    }
    return names;
  }

  int RowOf(const std::u16string& shortName) {
    const std::vector<std::u16string> names = ShownNames();
    const auto found = std::find(names.begin(), names.end(), shortName);
    return found == names.end() ? -1 : static_cast<int>(found - names.begin());
  }

  // The window closed while its object lives, as at the program's end.
  void Close() {
    DestroyWindow(Main());
    m_dlg.reset();
  }

  int Width(int column) const {
    return static_cast<int>(SendMessageW(List(), LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
  }
};

}  // namespace

// A right click on the header opens the column menu: every column, name and size
// checked and greyed (they cannot be hidden), the others unchecked; a click on
// "% of folder" shows it with each row's share, and the choice is stored at once.
TEST_F(DialogColumnsTest, TheHeaderMenuShowsAColumnButNeverHidesNameOrSize) {
  MakeColumnsTree();
  OpenInFront(m_tree.Root());
  EXPECT_EQ(Headers(), (std::vector<std::wstring>{L"Name", L"Size"})) << "the list opens with its two columns";

  // The columns, then (after a separator) the list's own two choices (tests/app/DialogFilesTest.cpp).
  const std::vector<MenuItemSeen> items = PickFromColumnMenu(kShare);
  ASSERT_EQ(items.size(), kAllHeaders.size() + 3) << "no column menu";
  for (size_t i = 0; i < kAllHeaders.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "item " << i);
    const bool fixed = i == kName || i == kSize;
    EXPECT_EQ(items[i].text, kAllHeaders[i]);
    EXPECT_EQ(items[i].checked, fixed);
    EXPECT_EQ(items[i].grayed, fixed);
  }
  EXPECT_EQ(Headers(), (std::vector<std::wstring>{L"Name", L"Size", L"% of folder"}));
  // 25,300 bytes in all.
  const struct {
    const char16_t* row;
    const char16_t* share;
  } shares[] = {{u".", u"19.8 %"}, {u"a", u"1.2 %"}, {u"b", u"79.1 %"}, {u"c", u"0.0 %"}};
  for (const auto& share : shares) EXPECT_EQ(Cell(RowOf(share.row), kShare), share.share) << W(share.row);
  EXPECT_TRUE(profile::GetString(u"Columns").starts_with(u"share:"));

  // Shown columns are checked; a second click hides one again.
  const std::vector<MenuItemSeen> again = PickFromColumnMenu(kShare);
  ASSERT_EQ(again.size(), kAllHeaders.size() + 3);
  EXPECT_TRUE(again[kShare].checked);
  EXPECT_EQ(Headers(), (std::vector<std::wstring>{L"Name", L"Size"}));
  EXPECT_EQ(profile::GetString(u"Columns"), u"");
}

// The share's bar is drawn in the highlight colour, as long as the share: a row
// of 75 % fills three times what one of 25 % fills; 0 % draws none.
TEST_F(DialogColumnsTest, TheShareBarFillsItsCellInProportion) {
  m_tree.File(u"big/f", 3000);
  m_tree.File(u"small/f", 1000);
  StoreColumns(u"share:200");
  Open(m_tree.Root());
  ASSERT_EQ(Headers(), (std::vector<std::wstring>{L"Name", L"Size", L"% of folder"}));
  const CPixels pixels = CaptureClient(List());
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  const auto barPixels = [&](const char16_t* row) {
    RECT cell{};
    cell.top = kShare;
    cell.left = LVIR_BOUNDS;
    SendMessageW(List(), LVM_GETSUBITEMRECT, static_cast<WPARAM>(RowOf(row)), reinterpret_cast<LPARAM>(&cell));
    return pixels.Count(cell, highlight);
  };
  EXPECT_EQ(Cell(RowOf(u"big"), kShare), u"75.0 %");
  const int big = barPixels(u"big");
  const int small = barPixels(u"small");
  EXPECT_EQ(barPixels(u"."), 0);
  ASSERT_GT(small, 0);
  EXPECT_NEAR(static_cast<double>(big) / small, 3.0, 0.15) << big << " and " << small << " pixels";

  // Selected, the row's background is the highlight colour: the bar takes the
  // text's colour there. The left half of the cell lies within a 75 % bar.
  RECT cell{};
  cell.top = kShare;
  cell.left = LVIR_BOUNDS;
  SendMessageW(List(), LVM_GETSUBITEMRECT, static_cast<WPARAM>(RowOf(u"big")), reinterpret_cast<LPARAM>(&cell));
  const RECT leftHalf{cell.left, cell.top, (cell.left + cell.right) / 2, cell.bottom};
  const int unselected = pixels.Count(leftHalf, highlight);
  ASSERT_GT(unselected, 0);
  SetFocus(List());
  ListView_SetItemState(List(), RowOf(u"big"), LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  Pump();
  const CPixels selected = CaptureClient(List());
  EXPECT_NEAR(selected.Count(leftHalf, GetSysColor(COLOR_HIGHLIGHTTEXT)), unselected, unselected / 20)
      << "the bar on the selected row";
}

// In a column as wide as it opens, the bar of 100 % fills the left half of the
// cell and the number stands beside it, whole, at every DPI.
TEST_F(DialogColumnsTest, TheShareBarTakesHalfItsCellBesideTheNumber) {
  m_tree.File(u"all/f", 3000);
  OpenInFront(m_tree.Root());
  PickFromColumnMenu(kShare);
  ASSERT_EQ(Cell(RowOf(u"all"), kShare), u"100.0 %");
  const CPixels pixels = CaptureClient(List());
  RECT label{};
  label.top = kShare;
  label.left = LVIR_LABEL;
  ASSERT_TRUE(SendMessageW(List(), LVM_GETSUBITEMRECT, static_cast<WPARAM>(RowOf(u"all")), reinterpret_cast<LPARAM>(&label)));
  const RECT bar = pixels.Where(label, GetSysColor(COLOR_HIGHLIGHT));
  ASSERT_LT(bar.left, bar.right) << "no bar";
  const int cellWidth = label.right - label.left;
  EXPECT_GE(bar.right - bar.left, cellWidth * 2 / 5) << "a cell of " << cellWidth << " pixels";
  EXPECT_LE(bar.right - bar.left, cellWidth / 2 + 1) << "a cell of " << cellWidth << " pixels";
  // The number: its ink right of the bar, as wide as the whole text.
  RECT beside = label;
  beside.left = bar.right;
  const RECT ink = pixels.Ink(beside, pixels.At(beside.left + 1, label.top + 1));
  ASSERT_LT(ink.left, ink.right) << "no number";
  EXPECT_GT(ink.left, bar.right);
  const int textWidth = static_cast<int>(SendMessageW(List(), LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(L"100.0 %")));
  EXPECT_GE(ink.right - ink.left, textWidth - textWidth / 8) << "the number is cut";
}

// The header of a number column is right-aligned as its cells are: Size from
// the start, a column when it is added and after a restart.
TEST_F(DialogColumnsTest, HeadersAlignAsTheirCells) {
  m_tree.File(u"a/f", 10);
  const auto justifications = [&] {
    std::vector<int> found;
    const int count = static_cast<int>(SendMessageW(Header(), HDM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      HDITEMW item{};
      item.mask = HDI_FORMAT;
      SendMessageW(Header(), HDM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      found.push_back(item.fmt & HDF_JUSTIFYMASK);
    }
    return found;
  };
  OpenInFront(m_tree.Root());
  EXPECT_EQ(justifications(), (std::vector<int>{HDF_LEFT, HDF_RIGHT})) << "at the start";
  PickFromColumnMenu(kFiles);
  EXPECT_EQ(justifications(), (std::vector<int>{HDF_LEFT, HDF_RIGHT, HDF_RIGHT})) << "added";
  Close();
  Open(m_tree.Root());
  EXPECT_EQ(justifications(), (std::vector<int>{HDF_LEFT, HDF_RIGHT, HDF_RIGHT})) << "after a restart";
}

// Widths are stored at 96 DPI and shown scaled to the screen's: a column keeps
// its size against its texts when the DPI changes.
TEST_F(DialogColumnsTest, StoredWidthsAreAt96Dpi) {
  m_tree.File(u"a/f", 10);
  const int dpi = testing_win::ScreenDpi();
  StoreColumns(u"files:100");
  Open(m_tree.Root());
  EXPECT_EQ(Width(kFiles), MulDiv(100, dpi, 96));
  ASSERT_TRUE(ListView_SetColumnWidth(List(), kFiles, MulDiv(130, dpi, 96)));
  Close();
  EXPECT_EQ(profile::GetString(u"Columns"), u"files:130");
}

// The system reads its DPI once per process: the tests of widths, header and
// bar run again in a second process started while the registry asks for 144.
TEST(DialogColumnsDpiTest, ColumnsHoldAt144Dpi) {
  if (testing_win::AskedDpi() != 0) GTEST_SKIP() << "this is the child";
  const int exitCode = testing_win::RunSelfAtDpi(
      144, L"DialogColumnsTest.TheShareBarTakesHalfItsCellBesideTheNumber:DialogColumnsTest.HeadersAlignAsTheirCells:"
           L"DialogColumnsTest.StoredWidthsAreAt96Dpi");
  EXPECT_EQ(exitCode, 0) << "the column tests failed at 144 DPI (their output is above)";
}

// "Last change" opens wide enough for a date and time in the user's format,
// with the cell's margins of 6 pixels a side.
TEST_F(DialogColumnsTest, LastChangeOpensWideEnoughForItsDates) {
  m_tree.File(u"a/f", 10);
  SetTimesBelow(m_tree.Path(u"a"), 2000);
  OpenInFront(m_tree.Root());
  PickFromColumnMenu(kLastChange);
  const std::u16string text = Cell(RowOf(u"a"), kLastChange);
  ASSERT_NE(text.find(u"2000"), std::u16string::npos) << W(text);
  const int needed = static_cast<int>(SendMessageW(List(), LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(W(text)))) + 12;
  EXPECT_GE(Width(kLastChange), needed) << W(text);
}

// A new column opens wide enough for its header, with room for the sort mark:
// a long translation is not cut.
TEST_F(DialogColumnsTest, ANewColumnOpensWideEnoughForItsHeader) {
  const std::u16string header = u"The space these files take up on the disk";
  TheApp().m_languageTable.Set(u"IDS_COLFOLDERS", header);
  m_tree.File(u"a/f", 10);
  OpenInFront(m_tree.Root());
  PickFromColumnMenu(kFolders);
  const int needed = static_cast<int>(SendMessageW(List(), LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(W(header)))) + 24;
  EXPECT_GE(Width(kFolders), needed);
}

// A click on a new column's header sorts by it ascending, a second one descending,
// "." among the rows; the list's sort mark follows.
TEST_F(DialogColumnsTest, EachNewColumnSortsByHeaderClicks) {
  MakeColumnsTree();
  // The newest change in a, b and c: 2010, 2005 and 2015.
  SetTimesBelow(m_tree.Path(u"a"), 2010);
  SetTimesBelow(m_tree.Path(u"b"), 2005);
  SetTimesBelow(m_tree.Path(u"c"), 2015);
  StoreColumns(u"share:70,files:70,folders:70,disksize:90,changed:110");
  OpenInFront(m_tree.Root());
  // The user's date format, whatever it is, shows the year; "." has no time.
  EXPECT_NE(Cell(RowOf(u"a"), kLastChange).find(u"2010"), std::u16string::npos) << W(Cell(RowOf(u"a"), kLastChange));
  EXPECT_EQ(Cell(RowOf(u"."), kLastChange), u"");
  ASSERT_EQ(Headers(), kAllHeaders);
  // Sizes on disk as the system tells them, file by file.
  std::vector<std::pair<uint64_t, std::u16string>> byDisk = {{AllocatedBelow(m_tree.Root(), true), u"."}};
  for (const char16_t* folder : {u"a", u"b", u"c"}) byDisk.emplace_back(AllocatedBelow(m_tree.Path(folder)), folder);
  std::stable_sort(byDisk.begin(), byDisk.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  std::vector<std::u16string> diskOrder;
  for (const auto& entry : byDisk) diskOrder.push_back(entry.second);

  const struct {
    Column column;
    std::vector<std::u16string> ascending;
  } cases[] = {
      {kShare, {u"c", u"a", u".", u"b"}},
      {kFiles, {u"c", u".", u"b", u"a"}},
      {kFolders, {u".", u"a", u"b", u"c"}},
      {kDiskSize, diskOrder},
      {kLastChange, {u".", u"b", u"a", u"c"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "column " << c.column);
    std::vector<std::u16string> descending(c.ascending.rbegin(), c.ascending.rend());
    for (const int mark : {c.column + 1, -(c.column + 1)}) {
      // Apart, so that two clicks are no double click.
      Sleep(GetDoubleClickTime() + 50);
      LeftClickAt(HeaderItemCentre(c.column));
      EXPECT_TRUE(PumpUntil([&] { return CTallyraDlgTestAccess::List(*m_dlg).GetSortColumn() == mark; })) << "mark " << mark;
      EXPECT_EQ(ShownNames(), mark > 0 ? c.ascending : descending);
    }
  }
}

// The shown columns and their widths are kept in the settings key and come back
// at the next start; a value the program did not write opens name and size only.
TEST_F(DialogColumnsTest, TheChoiceOfColumnsSurvivesARestart) {
  MakeColumnsTree();
  OpenInFront(m_tree.Root());
  PickFromColumnMenu(kFiles);
  ASSERT_EQ(Headers(), (std::vector<std::wstring>{L"Name", L"Size", L"Files"}));
  ASSERT_TRUE(ListView_SetColumnWidth(List(), kFiles, 123));
  Close();
  EXPECT_EQ(profile::GetString(u"Columns"), u"files:123");
  Open(m_tree.Root());
  EXPECT_EQ(Headers(), (std::vector<std::wstring>{L"Name", L"Size", L"Files"}));
  EXPECT_EQ(Width(kFiles), 123);
  Close();

  const struct {
    const char16_t* stored;
    std::vector<std::wstring> headers;
    std::vector<std::pair<int, int>> widths;
  } cases[] = {
      {u"disksize:80,share:70", {L"Name", L"Size", L"% of folder", L"Size on disk"}, {{kShare, 70}, {kDiskSize, 80}}},
      {u"garbage", {L"Name", L"Size"}, {}},
      {u"files:60,files:60", {L"Name", L"Size"}, {}},
      {u"share:70,size:0", {L"Name", L"Size"}, {}},
      {u"share:99999999999999999999", {L"Name", L"Size"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(W(c.stored))));
    StoreColumns(c.stored);
    Open(m_tree.Root());
    EXPECT_EQ(Headers(), c.headers);
    for (const auto& [column, width] : c.widths) EXPECT_EQ(Width(column), width) << "column " << column;
    Close();
  }
}

// "Size on disk" shown on a finished scan scans the folder again, counting them:
// the cells then hold what the files take on the disk.
TEST_F(DialogColumnsTest, SizeOnDiskShownAfterAScanRescansAndFills) {
  MakeColumnsTree();
  OpenInFront(m_tree.Root());
  PickFromColumnMenu(kDiskSize);
  EXPECT_TRUE(PumpUntil([&] { return !m_dlg->IsScanning(); }));
  WaitForScanEnd();
  ASSERT_EQ(Headers(), (std::vector<std::wstring>{L"Name", L"Size", L"Size on disk"}));
  ASSERT_EQ(Rows().size(), 4u);
  EXPECT_EQ(Cell(RowOf(u"."), kDiskSize), FormatGroupedSize(AllocatedBelow(m_tree.Root(), true)));
  for (const char16_t* folder : {u"a", u"b", u"c"}) {
    EXPECT_EQ(Cell(RowOf(folder), kDiskSize), FormatGroupedSize(AllocatedBelow(m_tree.Path(folder)))) << W(folder);
  }
  EXPECT_NE(Cell(RowOf(u"b"), kDiskSize), u"0") << "the files hold real data";
}

// Shown inside a subfolder, the sizes on disk are read for it alone; Up to the
// folder above, whose sizes are not known, scans that one again, and the folder
// left is selected when that scan ends, as after any Up.
TEST_F(DialogColumnsTest, UpAboveTheFolderScannedForSizesOnDiskScansItsParent) {
  MakeColumnsTree();
  OpenInFront(m_tree.Root());
  DoubleClickRow(RowOf(u"b"));
  ASSERT_EQ(Rows().size(), 3u) << "b shown: ., p, q";
  PickFromColumnMenu(kDiskSize);
  WaitForScanEnd();
  EXPECT_EQ(Cell(RowOf(u"p"), kDiskSize), FormatGroupedSize(AllocatedBelow(m_tree.Path(u"b/p"))));

  Click(IDC_UP);
  ASSERT_EQ(Rows().size(), 4u);
  EXPECT_EQ(Cell(RowOf(u"a"), kDiskSize), FormatGroupedSize(AllocatedBelow(m_tree.Path(u"a"))));
  const int left = RowOf(u"b");
  EXPECT_EQ(SendMessageW(List(), LVM_GETITEMSTATE, static_cast<WPARAM>(left), LVIS_SELECTED | LVIS_FOCUSED),
            static_cast<LRESULT>(LVIS_SELECTED | LVIS_FOCUSED));
}
