// The header menu's own choices with real input: sizes in units (cells, totals
// line, the exact bytes in the row's tip, reports and CSV in bytes) and the shown
// folder's files as rows of their own (after the subfolders, sorted with them,
// grey names, their row menu, kept across a restart); the tabs of the largest
// files and the file types views; and that none of them leaks.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Resource.h"
#include "controls/FolderShell.h"
#include "core/WideText.h"
#include "tests/app/DialogFixture.h"
#include "tests/app/ShellAndTips_win.h"
#include "tests/app/RealInput_win.h"
#include "tests/support/GuiTest_win.h"
#include "tests/support/Pixels_win.h"
#include "win/Profile.h"
#include "win/ToolTipCtrl.h"

namespace {

// The column menu: seven columns, a separator, then the two choices (menu positions).
constexpr int kSizesInUnitsItem = 8;
constexpr int kShowFilesItem = 9;

// The texts of the list's tips that show on this thread.
std::vector<std::u16string> ShownTipTexts(HWND list) {
  std::vector<std::u16string> texts;
  for (const ShownTip& tip : ShownTips(GetCurrentThreadId(), list)) texts.push_back(tip.text);
  return texts;
}

class DialogFilesTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    RecordedShellCalls().clear();
    m_pfnPreviousShell = folder_shell::SetRunFunction(RecordShell);
  }
  void TearDown() override {
    SetCursorPos(0, 0);
    folder_shell::SetRunFunction(m_pfnPreviousShell);
    DialogTest::TearDown();
  }

  // ".": own.bin 5,000 bytes and tiny.txt 10; a: 2,000,000 bytes in a/f; c: empty.
  void MakeFilesTree() {
    m_tree.File(u"own.bin", 5000);
    m_tree.File(u"tiny.txt", 10);
    m_tree.File(u"a/f", 2000000);
    m_tree.Folder(u"c");
  }

  void OpenInFront(const std::u16string& folder) {
    Open(folder);
    ShowWindow(Main(), SW_SHOW);
    SetForegroundWindow(Main());
    Pump();
  }

  HWND Header() const { return reinterpret_cast<HWND>(SendMessageW(List(), LVM_GETHEADER, 0, 0)); }

  // Right click on the header and the item at menu position `pick` clicked.
  std::vector<MenuItemSeen> PickFromColumnMenu(int pick) {
    RECT item{};
    SendMessageW(Header(), HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
    MapWindowPoints(Header(), nullptr, reinterpret_cast<POINT*>(&item), 2);
    MenuPicker picker(pick, MenuPicker::By::kMouse);
    RightClickAt({(item.left + item.right) / 2, (item.top + item.bottom) / 2});
    EXPECT_TRUE(PumpUntil([&] { return picker.Closed(); })) << "no column menu closed";
    picker.Finish();
    Pump();
    return picker.Items();
  }

  std::vector<std::u16string> Names() {
    std::vector<std::u16string> names;
    for (const Row& row : Rows()) names.push_back(row.name);
    return names;
  }

  // The window closed while its object lives, as at the program's end.
  void Close() {
    DestroyWindow(Main());
    m_dlg.reset();
  }

  folder_shell::RunFunction m_pfnPreviousShell = nullptr;
};

}  // namespace

// "Sizes in units" at the end of the column menu, unchecked until chosen: then
// the sizes read in units in the cells and the totals line, the row's tip tells
// the bytes, the report and the CSV keep the bytes, and the choice is stored.
TEST_F(DialogFilesTest, SizesInUnitsReadShortAndTheTipTellsTheBytes) {
  MakeFilesTree();
  ASSERT_TRUE(profile::WriteString(u"Columns", u"disksize:90"));
  OpenInFront(m_tree.Root());
  const std::vector<Row> inBytes = {{u".", u"5,010"}, {m_tree.Path(u"a"), u"2,000,000"}, {m_tree.Path(u"c"), u"0"}};
  const auto sorted = [](std::vector<Row> rows) {
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.name < b.name; });
    return rows;
  };
  ASSERT_EQ(sorted(Rows()), sorted(inBytes));

  const std::vector<MenuItemSeen> items = PickFromColumnMenu(kSizesInUnitsItem);
  ASSERT_EQ(items.size(), 10u) << "no choices after the columns";
  EXPECT_EQ(items[7].text, L"");
  EXPECT_EQ(items[kSizesInUnitsItem].text, L"Sizes in units");
  EXPECT_FALSE(items[kSizesInUnitsItem].checked);
  EXPECT_EQ(items[kShowFilesItem].text, L"Show files");
  EXPECT_FALSE(items[kShowFilesItem].checked);

  EXPECT_EQ(sorted(Rows()), sorted({{u".", u"4.89 KB"}, {m_tree.Path(u"a"), u"1.90 MB"}, {m_tree.Path(u"c"), u"0 bytes"}}));
  EXPECT_EQ(ItemText(IDC_TOTAL), u"Total: 1.91 MB / 2 / 3");
  EXPECT_EQ(profile::GetInt(u"SizeUnits", 0), 1u);
  // Size on disk reads in units too (whatever the disk gives, never grouped bytes).
  wchar_t disk[64] = {};
  ListView_GetItemText(List(), RowNamed(m_tree.Path(u"a")), 5, disk, 64);
  EXPECT_TRUE(std::wstring(disk).ends_with(L"B") || std::wstring(disk).ends_with(L"bytes")) << disk;

  // The pointer resting on a's size: its tip tells the bytes.
  const RECT row = LabelOnScreen(RowNamed(m_tree.Path(u"a")));
  SetCursorPos(row.right + 20, (row.top + row.bottom) / 2);
  EXPECT_TRUE(PumpUntil([&] {
    const std::vector<std::u16string> tips = ShownTipTexts(List());
    return std::find(tips.begin(), tips.end(), u"2,000,000 bytes") != tips.end();
  })) << "no tip with the exact bytes";

  // What is written keeps the bytes.
  const std::vector<std::u16string> report = m_dlg->ReportLines();
  EXPECT_TRUE(std::any_of(report.begin(), report.end(), [](const std::u16string& line) {
    return line.find(u"2,000,000") != std::u16string::npos;
  }));
  EXPECT_NE(m_dlg->ListCsv().find(",2000000,"), std::string::npos) << m_dlg->ListCsv();

  // Checked now; chosen again, the bytes are back.
  const std::vector<MenuItemSeen> again = PickFromColumnMenu(kSizesInUnitsItem);
  ASSERT_EQ(again.size(), 10u);
  EXPECT_TRUE(again[kSizesInUnitsItem].checked);
  EXPECT_EQ(sorted(Rows()), sorted(inBytes));
  EXPECT_EQ(ItemText(IDC_TOTAL), u"Total: 2,005,010 / 2 / 3");
  EXPECT_EQ(profile::GetInt(u"SizeUnits", 1), 0u);
}

// "Show files": the shown folder's files follow its subfolders in place of ".",
// sort with them by any column, and the choice is kept for the next start, where
// Ctrl+Shift+F hides them again.
TEST_F(DialogFilesTest, ShownFilesFollowTheSubfoldersSortWithThemAndAreKept) {
  MakeFilesTree();
  OpenInFront(m_tree.Root());
  EXPECT_EQ(Rows().size(), 3u) << "the list opens without files";

  const std::vector<MenuItemSeen> items = PickFromColumnMenu(kShowFilesItem);
  ASSERT_EQ(items.size(), 10u);
  std::vector<std::u16string> names = Names();
  ASSERT_EQ(names.size(), 4u);
  std::vector<std::u16string> folders(names.begin(), names.begin() + 2);
  std::vector<std::u16string> files(names.begin() + 2, names.end());
  std::sort(folders.begin(), folders.end());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(folders, (std::vector<std::u16string>{m_tree.Path(u"a"), m_tree.Path(u"c")}));
  EXPECT_EQ(files, (std::vector<std::u16string>{m_tree.Path(u"own.bin"), m_tree.Path(u"tiny.txt")}));
  EXPECT_EQ(Rows()[static_cast<size_t>(RowNamed(m_tree.Path(u"own.bin")))].size, u"5,000");
  EXPECT_EQ(profile::GetInt(u"ShowFiles", 0), 1u);
  // The report lists what the list shows: the files too.
  const std::vector<std::u16string> report = m_dlg->ReportLines();
  EXPECT_TRUE(std::any_of(report.begin(), report.end(), [&](const std::u16string& line) {
    return line.find(m_tree.Path(u"tiny.txt")) != std::u16string::npos;
  }));

  // By name, by size, both ways: files and folders in one order.
  ClickColumn(0);
  EXPECT_EQ(Names(), (std::vector<std::u16string>{m_tree.Path(u"a"), m_tree.Path(u"c"), m_tree.Path(u"own.bin"),
                                                  m_tree.Path(u"tiny.txt")}));
  ClickColumn(1);
  EXPECT_EQ(Names(), (std::vector<std::u16string>{m_tree.Path(u"c"), m_tree.Path(u"tiny.txt"), m_tree.Path(u"own.bin"),
                                                  m_tree.Path(u"a")}));
  ClickColumn(1);
  EXPECT_EQ(Names(), (std::vector<std::u16string>{m_tree.Path(u"a"), m_tree.Path(u"own.bin"), m_tree.Path(u"tiny.txt"),
                                                  m_tree.Path(u"c")}));

  // A double click on a file does nothing; on a folder it steps in, where its file shows.
  DoubleClickRow(RowNamed(m_tree.Path(u"own.bin")));
  EXPECT_EQ(Rows().size(), 4u);
  EXPECT_EQ(ItemText(IDC_PATH), m_tree.Root());
  DoubleClickRow(RowNamed(m_tree.Path(u"a")));
  EXPECT_EQ(Rows(), (std::vector<Row>{{m_tree.Path(u"a/f"), u"2,000,000"}}));
  Click(IDC_UP);

  // Kept across a restart; the key turns it off (and stores that).
  Close();
  OpenInFront(m_tree.Root());
  EXPECT_EQ(Rows().size(), 4u);
  SetFocus(List());
  Pump();
  SendKeys({VK_CONTROL, VK_SHIFT, 'F'});
  EXPECT_TRUE(PumpUntil([&] { return Rows().size() == 3u; })) << "Ctrl+Shift+F did not hide the files";
  EXPECT_GE(RowNamed(u"."), 0) << "\".\" is back";
  EXPECT_EQ(profile::GetInt(u"ShowFiles", 1), 0u);
}

// A file's row menu offers what fits a file: no Open; Show in Explorer and
// Properties ask the shell for the file, Copy path copies it; a file gone since
// the scan is not handed to the shell.
TEST_F(DialogFilesTest, AFilesRowMenuShowsCopiesAndOpensItsProperties) {
  MakeFilesTree();
  ASSERT_TRUE(profile::WriteInt(u"ShowFiles", 1));
  OpenInFront(m_tree.Root());
  const std::u16string file = m_tree.Path(u"own.bin");
  // The menu's positions: Show in Explorer, Copy path, a separator, Properties.
  const auto pickOnFile = [&](int position) {
    const RECT label = LabelOnScreen(RowNamed(file));
    MenuPicker picker(position, MenuPicker::By::kMouse);
    RightClickAt({label.left + 5, (label.top + label.bottom) / 2});
    EXPECT_TRUE(PumpUntil([&] { return picker.Closed(); }));
    const std::vector<std::wstring> items = picker.Finish();
    for (int i = 0; i < 20; ++i) {
      Pump();
      Sleep(10);
    }
    return items;
  };
  EXPECT_EQ(pickOnFile(0), (std::vector<std::wstring>{L"Show in Explorer", L"Copy path", L"", L"Properties"}));
  pickOnFile(3);
  EXPECT_EQ(RecordedShellCalls(), (std::vector<ShellCall>{{folder_shell::Verb::kShowInParent, file},
                                                  {folder_shell::Verb::kProperties, file}}));
  pickOnFile(1);
  EXPECT_EQ(ClipboardText(), file);

  RecordedShellCalls().clear();
  ASSERT_TRUE(DeleteFileW(W(file)));
  ASSERT_TRUE(CreateDirectoryW(W(file), nullptr));
  const std::u16string told = AnswerMessageBox([&] { pickOnFile(0); });
  EXPECT_EQ(told, file + u" is no longer a file: it was moved, removed or replaced since the scan.");
  EXPECT_TRUE(RecordedShellCalls().empty());
  RemoveDirectoryW(W(file));
}

// A file's name is drawn grey, a folder's in the window's text colour; a selected
// file row keeps the highlight's text colour.
TEST_F(DialogFilesTest, AFilesNameIsGrey) {
  MakeFilesTree();
  ASSERT_TRUE(profile::WriteInt(u"ShowFiles", 1));
  Open(m_tree.Root());
  const CPixels pixels = CaptureClient(List());
  const auto nameCell = [&](const std::u16string& name) {
    RECT label{};
    label.left = LVIR_LABEL;
    SendMessageW(List(), LVM_GETITEMRECT, static_cast<WPARAM>(RowNamed(name)), reinterpret_cast<LPARAM>(&label));
    return label;
  };
  const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
  const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
  const RECT file = nameCell(m_tree.Path(u"own.bin"));
  const RECT folder = nameCell(m_tree.Path(u"a"));
  EXPECT_GT(pixels.Count(file, grey), 10);
  EXPECT_EQ(pixels.Count(file, text), 0);
  EXPECT_GT(pixels.Count(folder, text), 10);
  EXPECT_EQ(pixels.Count(folder, grey), 0);
}

// Choosing both ways and every view over and over, and moving through the tree
// in them, leave no GDI or USER objects behind.
TEST_F(DialogFilesTest, TheChoicesLeaveNothingBehind) {
  MakeFilesTree();
  Open(m_tree.Root());
  const CTallyraDlg::ListView views[] = {CTallyraDlg::ListView::kLargestFiles, CTallyraDlg::ListView::kFileTypes,
                                         CTallyraDlg::ListView::kFolders};
  ExpectNoGuiGrowth([&] {
    for (int round = 0; round < 60; ++round) {
      m_dlg->OnShowFiles();
      m_dlg->OnSizesInUnits();
      m_dlg->OnViewTab(views[round % 3]);
      UpdateWindow(List());
      if (m_dlg->ShownView() == CTallyraDlg::ListView::kFolders && round % 2 == 0) {
        DoubleClickRow(RowNamed(m_tree.Path(u"a")));
        Click(IDC_UP);
      }
    }
  });
}

namespace {

class DialogViewsTest : public DialogFilesTest {
 protected:
  // MakeFilesTree, and in a/b two pictures of 300 and 700 bytes.
  void MakeViewsTree() {
    MakeFilesTree();
    m_tree.File(u"a/b/pic.jpg", 300);
    m_tree.File(u"a/b/pic2.JPG", 700);
  }

  HWND Tabs() const { return GetDlgItem(Main(), IDC_VIEWTABS); }

  std::vector<std::wstring> TabTexts() const {
    std::vector<std::wstring> texts;
    const int count = static_cast<int>(SendMessageW(Tabs(), TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      wchar_t buffer[64] = {};
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = buffer;
      item.cchTextMax = 64;
      SendMessageW(Tabs(), TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      texts.emplace_back(buffer);
    }
    return texts;
  }

  // A click on the tab, as the user clicks it.
  void ClickTab(int tab) {
    RECT item{};
    SendMessageW(Tabs(), TCM_GETITEMRECT, static_cast<WPARAM>(tab), reinterpret_cast<LPARAM>(&item));
    MapWindowPoints(Tabs(), nullptr, reinterpret_cast<POINT*>(&item), 2);
    LeftClickAt({(item.left + item.right) / 2, (item.top + item.bottom) / 2});
    EXPECT_TRUE(PumpUntil([&] { return SendMessageW(Tabs(), TCM_GETCURSEL, 0, 0) == tab; })) << "tab " << tab;
    Pump();
  }

  std::vector<std::wstring> Headers() const {
    const HWND header = reinterpret_cast<HWND>(SendMessageW(List(), LVM_GETHEADER, 0, 0));
    std::vector<std::wstring> texts;
    const int count = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      wchar_t buffer[128] = {};
      HDITEMW item{};
      item.mask = HDI_TEXT;
      item.pszText = buffer;
      item.cchTextMax = 128;
      SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      texts.emplace_back(buffer);
    }
    return texts;
  }
};

}  // namespace

// The tabs above the list: the largest files in and below the shown folder,
// largest first, with their own columns, sortable, following every move through
// the tree; Folders gives the folders back as they were.
TEST_F(DialogViewsTest, TheLargestFilesFollowTheShownFolder) {
  MakeViewsTree();
  OpenInFront(m_tree.Root());
  EXPECT_EQ(TabTexts(), (std::vector<std::wstring>{L"Folders", L"Largest files", L"File types"}));
  ClickColumn(0);  // the folders sorted by name
  const std::vector<Row> folders = Rows();

  ClickTab(1);
  EXPECT_EQ(Headers(), (std::vector<std::wstring>{L"Name", L"Size", L"Size on disk", L"Last change"}));
  EXPECT_EQ(Rows(), (std::vector<Row>{{m_tree.Path(u"a/f"), u"2,000,000"},
                                      {m_tree.Path(u"own.bin"), u"5,000"},
                                      {m_tree.Path(u"a/b/pic2.JPG"), u"700"},
                                      {m_tree.Path(u"a/b/pic.jpg"), u"300"},
                                      {m_tree.Path(u"tiny.txt"), u"10"}}));
  EXPECT_TRUE(m_dlg->ListCsv().starts_with("\xEF\xBB\xBFName,Size,Size on disk,Last change\r\n" +
                                           std::string(m_tree.Root().begin(), m_tree.Root().end()) + "\\a\\f,2000000,"))
      << m_dlg->ListCsv();
  ClickColumn(1);
  EXPECT_EQ(Rows().front().name, m_tree.Path(u"tiny.txt")) << "sorted by size, smallest first";

  // Up and down the tree, the view is of the folder shown.
  ClickTab(0);
  EXPECT_EQ(Rows(), folders) << "the folders as they were, by name";
  DoubleClickRow(RowNamed(m_tree.Path(u"a")));
  ClickTab(1);
  EXPECT_EQ(Rows(), (std::vector<Row>{{m_tree.Path(u"a/f"), u"2,000,000"},
                                      {m_tree.Path(u"a/b/pic2.JPG"), u"700"},
                                      {m_tree.Path(u"a/b/pic.jpg"), u"300"}}));
  Click(IDC_UP);
  EXPECT_EQ(Rows().size(), 5u) << "Up: the largest files of the top folder";
  // Units reach the view; a column shown here is not the Folders view's choice.
  EXPECT_EQ(PickFromColumnMenu(kSizesInUnitsItem).size(), 10u);
  EXPECT_EQ(Rows().front(), (Row{m_tree.Path(u"a/f"), u"1.90 MB"}));
  PickFromColumnMenu(4);  // Folders
  EXPECT_EQ(Headers(), (std::vector<std::wstring>{L"Name", L"Size", L"Folders", L"Size on disk", L"Last change"}));
  ClickTab(0);
  EXPECT_EQ(Headers(), (std::vector<std::wstring>{L"Name", L"Size"}));
  EXPECT_EQ(profile::GetString(u"Columns"), u"");
}

// The file types: extension, total size with its share, files and size on
// disk, largest first; a swatch of the type's colour before each (pictures
// orange, the rest here grey); no row menu, since a type is no place on the disk.
TEST_F(DialogViewsTest, TheFileTypesLargestFirstEachWithItsColour) {
  MakeViewsTree();
  OpenInFront(m_tree.Root());
  ClickTab(2);
  EXPECT_EQ(Headers(), (std::vector<std::wstring>{L"Extension", L"Size", L"% of folder", L"Files", L"Size on disk"}));
  EXPECT_EQ(Rows(), (std::vector<Row>{{u"(no extension)", u"2,000,000"}, {u".bin", u"5,000"}, {u".jpg", u"1,000"},
                                      {u".txt", u"10"}}));
  wchar_t files[16] = {};
  ListView_GetItemText(List(), 2, 3, files, 16);
  EXPECT_STREQ(files, L"2");

  const CPixels pixels = CaptureClient(List());
  const auto nameCell = [&](int row) {
    RECT label{};
    label.left = LVIR_LABEL;
    SendMessageW(List(), LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&label));
    return label;
  };
  const COLORREF orange = RGB(0xE6, 0x9F, 0x00);
  const COLORREF grey = RGB(0xA0, 0xA0, 0xA0);
  EXPECT_GT(pixels.Count(nameCell(2), orange), 16) << "no picture swatch";
  EXPECT_EQ(pixels.Count(nameCell(1), orange), 0);
  EXPECT_GT(pixels.Count(nameCell(1), grey), 16) << "no grey swatch";

  const RECT label = LabelOnScreen(1);
  MenuPicker picker(-1);
  RightClickAt({label.left + 30, (label.top + label.bottom) / 2});
  for (int i = 0; i < 30; ++i) {
    Pump();
    Sleep(10);
  }
  EXPECT_TRUE(picker.Finish().empty()) << "a row menu on a file type";
}
