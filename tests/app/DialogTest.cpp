// The main window in-process, driven through its controls: scanning,
// navigation, failures, settings, sorting, window behaviour.
#include <shlobj.h>

#include <vector>

#include "app/Resource.h"
#include "app/TallyraApp.h"
#include "tests/app/DialogFixture.h"
#include "tests/app/DialogTestAccess.h"
#include "win/Profile.h"
#include "core/WideText.h"

namespace {

// Index of the first row with this name, or -1 if there is none. Subfolder rows are named by their
// full path and the folder's own files by ".", so callers pass m_tree.Path(...) or ".". The index
// is also the list row that DoubleClickRow takes.
int RowOf(const std::vector<Row>& rows, const std::u16string& name) {
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

TEST_F(DialogTest, StartingWithAFolderShowsItsRowsAndTotals) {
  MakeSample(m_tree);
  Open(m_tree.Root());
  auto rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  // The dot row holds only the files lying directly in the folder. With the 50 of `a` and the 0 of
  // `c` it makes up the 3,050 of the totals line.
  EXPECT_EQ(rows[0], (Row{u".", u"3,000"}));
  EXPECT_NE(RowOf(rows, m_tree.Path(u"a")), -1);
  EXPECT_EQ(rows[RowOf(rows, m_tree.Path(u"a"))].size, u"50");
  EXPECT_EQ(rows[RowOf(rows, m_tree.Path(u"c"))].size, u"0");
  // Size, folders, files, counted through the whole tree without the scanned folder itself: `a`,
  // `a\b` and `c` are the 3 folders.
  EXPECT_EQ(ItemText(IDC_TOTAL), u"Total: 3,050 / 3 / 5");
  EXPECT_EQ(ItemText(IDC_PATH), m_tree.Root());
  EXPECT_EQ(ItemText(IDC_UP), u"Go up");          // relabelled
  EXPECT_EQ(ItemText(IDC_REFRESH), u"Refresh");   // no text: template caption stays
}

TEST_F(DialogTest, WithoutAFolderNothingIsScannedAndTheTotalsLineIsEmpty) {
  Open();
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(ItemText(IDC_TOTAL), u"");
  Click(IDC_REFRESH);  // empty field: nothing happens
  EXPECT_TRUE(Rows().empty());
}

TEST_F(DialogTest, DoubleClickStepsDownAndUpReturnsWithoutTouchingTheDisk) {
  MakeSample(m_tree);
  Open(m_tree.Root());
  const int a = RowOf(Rows(), m_tree.Path(u"a"));
  DoubleClickRow(a);
  EXPECT_EQ(ItemText(IDC_PATH), m_tree.Path(u"a"));
  auto rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (Row{u".", u"20"}));
  // A row's size includes everything below it, while stepping in splits it up: the 50 shown for
  // `a` becomes 20 of its own files and 30 in `a\b`.
  EXPECT_EQ(rows[1], (Row{m_tree.Path(u"a\\b"), u"30"}));
  EXPECT_EQ(ItemText(IDC_TOTAL), u"Total: 50 / 1 / 2");

  m_tree.File(u"late.bin", 7000);  // not seen: Up only moves through the tree
  Click(IDC_UP);
  EXPECT_EQ(ItemText(IDC_PATH), m_tree.Root());
  EXPECT_EQ(Rows().size(), 3u);
  // A new scan would have counted late.bin and shown 10,050 and 6 files, so the unchanged line
  // proves that the disk was not read again.
  EXPECT_EQ(ItemText(IDC_TOTAL), u"Total: 3,050 / 3 / 5");
}

TEST_F(DialogTest, DoubleClickOnTheDotRowOrNoRowDoesNothing) {
  MakeSample(m_tree);
  Open(m_tree.Root());
  const auto before = Rows();
  DoubleClickRow(0);
  DoubleClickRow(-1);
  EXPECT_EQ(Rows(), before);
  EXPECT_EQ(ItemText(IDC_PATH), m_tree.Root());
}

// Here `a` is the top of the scanned tree, so Up finds no parent node in memory and has to read
// the folder above from disk. The first scan knew only the 50 bytes of `a`; the 3,050 can come
// only from a second one.
TEST_F(DialogTest, UpAtTheRootScansTheParentFolder) {
  MakeSample(m_tree);
  Open(m_tree.Path(u"a"));
  ASSERT_EQ(Rows().size(), 2u);
  Click(IDC_UP);
  EXPECT_EQ(ItemText(IDC_PATH), m_tree.Root());
  EXPECT_EQ(Rows().size(), 3u);
  EXPECT_EQ(ItemText(IDC_TOTAL), u"Total: 3,050 / 3 / 5");
}

// Up takes the folder field as the controls were last read; the check box reads
// them without a scan, so it hands Up a typed text (and is clicked back). At a
// drive's root, a share or a path with nothing above it, Up does nothing.
TEST_F(DialogTest, UpAtARootOrAShareDoesNothing) {
  Open();
  for (const char16_t* field : {u"C:", u"C:\\", u"\\share", u"\\\\server\\share", u"\\\\server\\share\\", u""}) {
    Type(IDC_PATH, field);
    Click(IDC_IGNOREERR);
    Click(IDC_IGNOREERR);
    Click(IDC_UP);
    EXPECT_EQ(ItemText(IDC_PATH), field);
    // The member is checked as well as the control: had the typed text not reached it, Up would do
    // nothing merely because the stored path was still empty, and the test would prove nothing
    // about this form of path.
    EXPECT_EQ(CTallyraDlgTestAccess::Path(*m_dlg), field);
    EXPECT_TRUE(Rows().empty());
  }
}

TEST_F(DialogTest, AFailedScanShowsTheMessageAndKeepsTheOldTotals) {
  MakeSample(m_tree);
  Open(m_tree.Root());
  Type(IDC_PATH, m_tree.Path(u"missing"));
  // The click is handed over instead of being made first, so that the helper is already in charge
  // when the message box comes up. It returns the text of the box.
  EXPECT_EQ(AnswerMessageBox([this] { Click(IDC_REFRESH); }), u"The folder could not be read.");
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(ItemText(IDC_TOTAL), u"Total: 3,050 / 3 / 5");
  // The partly filled node stays current: Up still works.
  Click(IDC_UP);
  EXPECT_EQ(Rows().size(), 3u);
}

TEST_F(DialogTest, AFailedScanWithErrorsIgnoredShowsTheDotRowAndZeroTotals) {
  Open(m_tree.Path(u"missing"), true);
  auto rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], (Row{u".", u"0"}));
  EXPECT_EQ(ItemText(IDC_TOTAL), u"Total: 0 / 0 / 0");
  // The rows and totals look like those of an empty folder; only the node's flag still tells that
  // the read failed.
  EXPECT_TRUE(CTallyraDlgTestAccess::CurrentNode(*m_dlg)->hasError);
}

TEST_F(DialogTest, TheCheckBoxesWriteTheirSettingsAtOnce) {
  Open();
  const struct {
    int id;
    const char16_t* value;
    // A reference into the dialog, not a copy: it is bound once before the loop and must show the
    // new value after each click.
    const int& member;
  } boxes[] = {{IDC_IGNOREERR, u"IgnoreErr", CTallyraDlgTestAccess::IgnoreErrors(*m_dlg)},
               {IDC_SKIPLINKS, u"SkipLinks", CTallyraDlgTestAccess::SkipFolderLinks(*m_dlg)}};
  for (const auto& box : boxes) {
    // Both boxes start unchecked, so the first click gives 1 and the second 0.
    for (int expected : {1, 0}) {
      Click(box.id);
      EXPECT_EQ(IsDlgButtonChecked(Main(), box.id), static_cast<UINT>(expected));
      // The default 7 is neither state, so a setting that was never written fails the check
      // instead of passing for 0.
      EXPECT_EQ(profile::GetInt(box.value, 7), static_cast<uint32_t>(expected));
      EXPECT_EQ(box.member, expected);
    }
  }
}

TEST_F(DialogTest, TheWindowCannotShrinkBelowItsOpeningSize) {
  Open();
  RECT rc{};
  GetWindowRect(Main(), &rc);
  // Zeroed, so a minimum size that the window does not fill in reads as 0 and cannot match the
  // real window size.
  MINMAXINFO info{};
  SendMessageW(Main(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, rc.right - rc.left);
  EXPECT_EQ(info.ptMinTrackSize.y, rc.bottom - rc.top);
  EXPECT_GT(info.ptMinTrackSize.x, 400);
}

TEST_F(DialogTest, ResizingResetsTheColumnWidths) {
  Open();
  SetWindowPos(Main(), nullptr, 0, 0, 1200, 900, SWP_NOMOVE | SWP_NOZORDER);
  const HWND list = List();
  RECT client{};
  GetClientRect(list, &client);
  // Measured after the resize, since the widths must follow the new client area. The two shares
  // leave a fortieth free: of 1000 pixels, 600 go to the name, 375 to the size and 25 remain.
  const int width = client.right - client.left;
  EXPECT_EQ(ListView_GetColumnWidth(list, 0), width * 3 / 5);
  EXPECT_EQ(ListView_GetColumnWidth(list, 1), width * 3 / 8);
}

TEST_F(DialogTest, DroppingOneFolderScansItAndAnythingElseChangesNothing) {
  MakeSample(m_tree);
  Open();
  // A single file, then two folders at once: both drops must leave the path field and the rows
  // empty, so the later drop of `a` starts from an untouched window.
  SendMessageW(Main(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({m_tree.Path(u"one.bin")})), 0);
  SendMessageW(Main(), WM_DROPFILES,
               reinterpret_cast<WPARAM>(MakeDrop({m_tree.Path(u"a"), m_tree.Path(u"c")})), 0);
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(ItemText(IDC_PATH), u"");
  SendMessageW(Main(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({m_tree.Path(u"a")})), 0);
  // SendMessageW returns when the drop has been handled, which need not be the end of the scan, so
  // the rows are read only after this wait.
  WaitForScanEnd();
  EXPECT_EQ(ItemText(IDC_PATH), m_tree.Path(u"a"));
  EXPECT_EQ(Rows().size(), 2u);
}

TEST_F(DialogTest, SortingBySizeIsNumericAndSurvivesSteppingDown) {
  m_tree.Folder(u"big");
  m_tree.File(u"big\\f", 1000000);
  m_tree.Folder(u"big\\small");
  m_tree.File(u"big\\small\\g", 5);
  m_tree.Folder(u"big\\medium");
  m_tree.File(u"big\\medium\\g", 999);
  m_tree.Folder(u"little");
  m_tree.File(u"little\\h", 999);
  m_tree.File(u"own", 5000);
  Open(m_tree.Root());
  ClickColumn(1);  // ascending first
  auto rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  // The sizes are 999 for `little`, 5,000 for the dot row and 1,001,004 for `big` (1,000,000 + 999
  // + 5). Compared as text they would come out exactly the other way round, with "1,001,004"
  // before "5,000" and "999".
  EXPECT_EQ(rows[0].name, m_tree.Path(u"little"));
  EXPECT_EQ(rows[1].name, u".");
  EXPECT_EQ(rows[2].name, m_tree.Path(u"big"));
  ClickColumn(1);  // then descending
  rows = Rows();
  EXPECT_EQ(rows[0].name, m_tree.Path(u"big"));
  EXPECT_EQ(rows[2].name, m_tree.Path(u"little"));
  // Stepping into a folder keeps the order last shown.
  DoubleClickRow(0);
  rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  // Still descending by number: 1,000,000, then 999, then 5. The dot row is first here because of
  // its size, not because it has a fixed place.
  EXPECT_EQ(rows[0], (Row{u".", u"1,000,000"}));
  EXPECT_EQ(rows[1].name, m_tree.Path(u"big\\medium"));
  EXPECT_EQ(rows[2].name, m_tree.Path(u"big\\small"));
}

TEST_F(DialogTest, SortingByNameIgnoresCaseAndEachColumnKeepsItsOwnDirection) {
  for (auto name : {u"b", u"A", u"c"}) m_tree.Folder(name);
  Open(m_tree.Root());
  ClickColumn(0);
  auto rows = Rows();
  // The dot row is sorted by its name like the others: first when ascending, last when descending.
  EXPECT_EQ(rows[0].name, u".");
  EXPECT_EQ(rows[1].name, m_tree.Path(u"A"));
  EXPECT_EQ(rows[3].name, m_tree.Path(u"c"));
  // Sorting by size in between must not reset the name column. If it did, the next click on the
  // name would sort ascending again.
  ClickColumn(1);
  ClickColumn(0);  // the name column's second click: descending
  rows = Rows();
  EXPECT_EQ(rows[0].name, m_tree.Path(u"c"));
  EXPECT_EQ(rows[3].name, u".");
}

// The keyboard reaches the commands through the dialog manager: Enter presses
// the default button, Refresh, and never counts as a command without a button.
TEST_F(DialogTest, EnterInTheFolderFieldScansTheTypedFolder) {
  MakeSample(m_tree);
  Open();
  Type(IDC_PATH, m_tree.Path(u"a"));
  PressKey(IDC_PATH, VK_RETURN);
  EXPECT_EQ(Rows(), (std::vector<Row>{{u".", u"20"}, {m_tree.Path(u"a\\b"), u"30"}}));
  EXPECT_EQ(ItemText(IDC_TOTAL), u"Total: 50 / 1 / 2");
}

TEST_F(DialogTest, ExitAndEscapeEndTheWindow) {
  Open();
  Click(IDOK);
  EXPECT_FALSE(IsWindowVisible(Main()));
  // The Exit button has ended the first window, so Escape needs a newly opened one.
  // IsWindowVisible is false for a hidden window and for a destroyed one, so the check holds for
  // either way of closing.
  Open();
  PressKey(IDC_PATH, VK_ESCAPE);
  EXPECT_FALSE(IsWindowVisible(Main()));
}
