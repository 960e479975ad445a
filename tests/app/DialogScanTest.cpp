// The main window while a scan runs on its own thread: progress in the totals
// line, Refresh as Stop, Stop and Esc, commands held off, closing mid-scan.
//
// The large generated tree takes seconds to scan under Wine. The window only
// learns that a scan has ended from a message it must dispatch, so a test that
// dispatches nothing between starting a scan and acting on the window acts on a
// window that is still scanning, however fast the scan's thread is.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "app/Resource.h"
#include "app/TallyraApp.h"
#include "core/WideText.h"
#include "tests/app/DialogFixture.h"
#include "tests/app/DialogTestAccess.h"
#include "tests/support/DialogDriver_win.h"
#include "tests/support/GuiTest_win.h"
#include "win/Profile.h"

namespace {

// The big tree: 6,420 folders below the top, four files of 1,000 to 4,000 bytes in each folder.
constexpr const char16_t* kBigTreeTotals = u"Total: 64,210,000 / 6420 / 25684";

bool StartsWith(const std::u16string& text, std::u16string_view start) { return text.starts_with(start); }

// Width in pixels of `text` drawn in the control's font.
int TextWidth(HWND control, const std::u16string& text) {
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
  SIZE extent{};
  GetTextExtentPoint32W(dc, W(text), static_cast<int>(text.size()), &extent);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return extent.cx;
}

}  // namespace

TEST_F(DialogTest, AScanShowsItsProgressWhileRefreshReadsStopAndEndsWithTheWholeResult) {
  OpenScanning(kBigTree);
  // Start-up with a folder: the window is there while the scan runs.
  EXPECT_TRUE(IsWindowVisible(Main()));
  EXPECT_TRUE(GetPropW(Main(), TALLYRA_SCANNING_PROP) != nullptr);
  EXPECT_EQ(ItemText(IDC_REFRESH), u"Stop");  // no text in the language: the English one
  EXPECT_TRUE(Rows().empty());

  std::set<std::u16string> progress;
  PumpUntil([&] {
    const std::u16string line = ItemText(IDC_TOTAL);
    if (StartsWith(line, u"Reading: ")) progress.insert(line);
    return progress.size() >= 3 || !m_dlg->IsScanning();
  });
  EXPECT_GE(progress.size(), 3u) << "the totals line did not move on while the scan ran";
  for (const auto& line : progress) {
    EXPECT_NE(line.find(u" folders, "), std::u16string::npos) << W(line);
    EXPECT_NE(line.find(u" files, "), std::u16string::npos) << W(line);
    const size_t dash = line.find(u" - ");
    ASSERT_NE(dash, std::u16string::npos) << W(line);
    const std::u16string folder = line.substr(dash + 3);
    EXPECT_TRUE(StartsWith(folder, kBigTree.substr(0, 3))) << W(line);
  }

  WaitForScanEnd();
  EXPECT_EQ(GetPropW(Main(), TALLYRA_SCANNING_PROP), nullptr);
  EXPECT_EQ(ItemText(IDC_REFRESH), u"Refresh");
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 21u);
  EXPECT_EQ(rows[0], (Row{u".", u"10,000"}));
  for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i].size, u"3,210,000") << W(rows[i].name);
  EXPECT_EQ(ItemText(IDC_TOTAL), kBigTreeTotals);
}

// A language's own texts; a line too long for the control keeps its counts and
// shortens the folder in its middle.
TEST_F(DialogTest, TheProgressLineUsesTheLanguageAndShortensTheFolderInItsMiddle) {
  LanguageTable& texts = TheApp().m_languageTable;
  texts.Set(u"IDS_STOP", u"Halt");
  texts.Set(u"IDS_SCANNING", u"%1 dirs, %2 files, %3 bytes; now reading the folder %4 of the tree");
  OpenScanning(kBigTree);
  EXPECT_EQ(ItemText(IDC_REFRESH), u"Halt");
  std::u16string line;
  ASSERT_TRUE(PumpUntil([&] {
    line = ItemText(IDC_TOTAL);
    return line.find(u"...") != std::u16string::npos || !m_dlg->IsScanning();
  }));
  ASSERT_TRUE(m_dlg->IsScanning()) << "no shortened folder was seen during the scan: " << W(line);
  EXPECT_NE(line.find(u" dirs, "), std::u16string::npos) << W(line);
  EXPECT_NE(line.find(u" files, "), std::u16string::npos) << W(line);
  const size_t start = line.find(u"the folder ");
  const size_t end = line.rfind(u" of the tree");
  ASSERT_TRUE(start != std::u16string::npos && end != std::u16string::npos && end > start) << W(line);
  const std::u16string folder = line.substr(start + 11, end - start - 11);
  const size_t dots = folder.find(u"...");
  ASSERT_NE(dots, std::u16string::npos) << W(line);
  EXPECT_GT(dots, 0u) << "nothing kept of the folder's beginning: " << W(line);
  EXPECT_TRUE(StartsWith(kBigTree, folder.substr(0, dots))) << W(line);
  EXPECT_GT(folder.size(), dots + 3) << "nothing kept of the folder's end: " << W(line);
  RECT client{};
  GetClientRect(GetDlgItem(Main(), IDC_TOTAL), &client);
  EXPECT_LE(TextWidth(GetDlgItem(Main(), IDC_TOTAL), line), client.right);
  Press(IDC_REFRESH);
  WaitForScanEnd();
  EXPECT_EQ(ItemText(IDC_REFRESH), u"Refresh");
}

namespace {

struct StopCase {
  const char* name;
  bool byEscape;  // Esc in the folder field; otherwise the Stop button
  bool ignoreErrors;
};

class DialogStopTest : public DialogTest, public testing::WithParamInterface<StopCase> {};

}  // namespace

// Stopped, a scan ends as an aborted one: with errors ignored the folder shows
// as unreadable, otherwise the list stays empty under the previous totals; no
// message either way, and Esc does not close the window while it stops a scan.
TEST_P(DialogStopTest, StopEndsTheScanAsAnAbortedScanWithoutTheMessage) {
  MakeSample(m_tree);
  Open(m_tree.Root());
  ASSERT_EQ(ItemText(IDC_TOTAL), u"Total: 3,050 / 3 / 5");
  if (GetParam().ignoreErrors) Click(IDC_IGNOREERR);
  Type(IDC_PATH, kBigTree);

  testing_win::Answerer strays([](DWORD) {}, {Main()});
  Press(IDC_REFRESH);
  ASSERT_TRUE(m_dlg->IsScanning());
  if (GetParam().byEscape) {
    PressKey(IDC_PATH, VK_ESCAPE);
  } else {
    Press(IDC_REFRESH);
    WaitForScanEnd();
  }
  EXPECT_TRUE(strays.Finish().empty()) << "a message came after a stop";

  EXPECT_TRUE(IsWindowVisible(Main()));
  EXPECT_FALSE(m_dlg->IsScanning());
  EXPECT_EQ(ItemText(IDC_REFRESH), u"Refresh");
  EXPECT_EQ(ItemText(IDC_PATH), kBigTree);
  const FolderNode& node = *CTallyraDlgTestAccess::CurrentNode(*m_dlg);
  EXPECT_EQ(node.Path(), kBigTree);
  EXPECT_TRUE(node.hasError);
  EXPECT_TRUE(node.children.empty());
  if (GetParam().ignoreErrors) {
    EXPECT_EQ(Rows(), (std::vector<Row>{{u".", u"0"}}));
  } else {
    EXPECT_TRUE(Rows().empty());
  }
  // Neither the totals of the scan before nor zeros, which would read as an empty folder.
  EXPECT_EQ(ItemText(IDC_TOTAL), u"Scan stopped");  // no text in the language: the English one
  // A stopped scan is no dead end: the next Refresh scans again, and its totals replace the word.
  Type(IDC_PATH, m_tree.Path(u"a"));
  Click(IDC_REFRESH);
  EXPECT_EQ(Rows(), (std::vector<Row>{{u".", u"20"}, {m_tree.Path(u"a\\b"), u"30"}}));
  EXPECT_EQ(ItemText(IDC_TOTAL), u"Total: 50 / 1 / 2");
}

// Enter presses Stop, the default button, while a scan runs; but with another
// folder typed in the field it asks for that folder: the scan under way stops and
// the typed folder's starts. With the field unchanged, Enter still stops.
TEST_F(DialogTest, EnterWithAnotherFolderTypedDuringAScanScansThatFolder) {
  MakeSample(m_tree);
  Open();
  Type(IDC_PATH, kBigTree);
  Press(IDC_REFRESH);
  ASSERT_TRUE(m_dlg->IsScanning());
  Type(IDC_PATH, m_tree.Path(u"a"));
  PressKey(IDC_PATH, VK_RETURN);
  EXPECT_FALSE(m_dlg->IsScanning());
  EXPECT_EQ(CTallyraDlgTestAccess::CurrentNode(*m_dlg)->Path(), m_tree.Path(u"a"));
  EXPECT_EQ(Rows(), (std::vector<Row>{{u".", u"20"}, {m_tree.Path(u"a\\b"), u"30"}}));
  EXPECT_EQ(ItemText(IDC_TOTAL), u"Total: 50 / 1 / 2");
  EXPECT_EQ(ItemText(IDC_REFRESH), u"Refresh");

  Type(IDC_PATH, kBigTree);
  Press(IDC_REFRESH);
  ASSERT_TRUE(m_dlg->IsScanning());
  PressKey(IDC_PATH, VK_RETURN);
  EXPECT_FALSE(m_dlg->IsScanning());
  EXPECT_EQ(ItemText(IDC_TOTAL), u"Scan stopped");
  EXPECT_TRUE(Rows().empty());
}

// "Scan stopped" stays through a change of language (in the new language) and
// goes with the next navigation.
TEST_F(DialogTest, TheWordThatTheScanStoppedStaysUntilTheNextNavigation) {
  MakeSample(m_tree);
  Open(m_tree.Root());
  const std::vector<Row> rows = Rows();
  const auto a = std::find_if(rows.begin(), rows.end(), [&](const Row& row) { return row.name == m_tree.Path(u"a"); });
  ASSERT_NE(a, rows.end());
  DoubleClickRow(static_cast<int>(a - rows.begin()));
  ASSERT_EQ(CTallyraDlgTestAccess::CurrentNode(*m_dlg)->Path(), m_tree.Path(u"a"));
  Type(IDC_PATH, kBigTree);
  Press(IDC_REFRESH);
  ASSERT_TRUE(m_dlg->IsScanning());
  Press(IDC_REFRESH);  // Stop
  WaitForScanEnd();
  EXPECT_EQ(ItemText(IDC_TOTAL), u"Scan stopped");

  TheApp().m_languageTable.Set(u"IDS_STOPPED", u"Angehalten");
  m_dlg->UpdateTexts();
  EXPECT_EQ(ItemText(IDC_TOTAL), u"Angehalten");

  Click(IDC_UP);
  EXPECT_EQ(CTallyraDlgTestAccess::CurrentNode(*m_dlg), CTallyraDlgTestAccess::RootNode(*m_dlg));
  EXPECT_TRUE(StartsWith(ItemText(IDC_TOTAL), u"Total: ")) << W(ItemText(IDC_TOTAL));
}

INSTANTIATE_TEST_SUITE_P(Ways, DialogStopTest,
                         testing::Values(StopCase{"StopButton", false, false}, StopCase{"StopButtonIgnoringErrors", false, true},
                                         StopCase{"Escape", true, false}, StopCase{"EscapeIgnoringErrors", true, true}),
                         [](const testing::TestParamInfo<StopCase>& param) { return std::string(param.param.name); });

namespace {

struct HeldCommand {
  const char* name;
  std::function<void(DialogTest&, HWND main)> act;
};

class DialogHeldCommandTest : public DialogTest, public testing::WithParamInterface<HeldCommand> {
 public:
  static void Notify(HWND main, NMHDR& header) {
    const HWND list = GetDlgItem(main, IDC_LIST);
    header.hwndFrom = list;
    header.idFrom = IDC_LIST;
    SendMessageW(main, WM_NOTIFY, IDC_LIST, reinterpret_cast<LPARAM>(&header));
  }
  static void DoubleClick(HWND main, int row) {
    NMITEMACTIVATE activate{};
    activate.hdr.code = NM_DBLCLK;
    activate.iItem = row;
    Notify(main, activate.hdr);
  }
  static void HeaderClick(HWND main, int column) {
    NMLISTVIEW click{};
    click.hdr.code = LVN_COLUMNCLICK;
    click.iItem = -1;
    click.iSubItem = column;
    Notify(main, click.hdr);  // the list control sees it first, as it does a mouse click
  }
  static void Button(HWND main, int id) { SendMessageW(GetDlgItem(main, id), BM_CLICK, 0, 0); }
};

}  // namespace

// Every command but Stop waits for the scan: none of them changes the field, the
// list, the sort, the setting, or opens a window; the scan goes on.
TEST_P(DialogHeldCommandTest, ACommandDuringAScanIsIgnored) {
  MakeSample(m_tree);
  Open(m_tree.Root());
  ClickColumn(1);  // sorted by size, ascending
  const int sortMark = CTallyraDlgTestAccess::List(*m_dlg).GetSortColumn();
  Type(IDC_PATH, kBigTree);
  testing_win::Answerer strays([](DWORD) {}, {Main()});
  Press(IDC_REFRESH);
  ASSERT_TRUE(m_dlg->IsScanning());

  GetParam().act(*this, Main());

  EXPECT_TRUE(strays.Finish().empty()) << "a window opened during the scan";
  EXPECT_TRUE(m_dlg->IsScanning());
  EXPECT_TRUE(IsWindowVisible(Main()));
  EXPECT_EQ(ItemText(IDC_REFRESH), u"Stop");
  EXPECT_EQ(ItemText(IDC_PATH), kBigTree);
  EXPECT_EQ(CTallyraDlgTestAccess::Path(*m_dlg), kBigTree);
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(CTallyraDlgTestAccess::List(*m_dlg).GetSortColumn(), sortMark);
  EXPECT_EQ(CTallyraDlgTestAccess::LastSortColumn(*m_dlg), 2);
  EXPECT_EQ(IsDlgButtonChecked(Main(), IDC_IGNOREERR), static_cast<UINT>(BST_UNCHECKED));
  EXPECT_EQ(CTallyraDlgTestAccess::IgnoreErrors(*m_dlg), 0);
  EXPECT_EQ(profile::GetInt(u"IgnoreErr", 7), 7u);
  EXPECT_EQ(IsDlgButtonChecked(Main(), IDC_SKIPLINKS), static_cast<UINT>(BST_UNCHECKED));
  EXPECT_EQ(CTallyraDlgTestAccess::SkipFolderLinks(*m_dlg), 0);
  EXPECT_EQ(profile::GetInt(u"SkipLinks", 7), 7u);
  EXPECT_TRUE(StartsWith(ItemText(IDC_TOTAL), u"Reading: "));

  Press(IDC_REFRESH);  // Stop
  WaitForScanEnd();
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(ItemText(IDC_TOTAL), u"Scan stopped");
}

INSTANTIATE_TEST_SUITE_P(
    Commands, DialogHeldCommandTest,
    testing::Values(
        HeldCommand{"Up", [](DialogTest&, HWND main) { DialogHeldCommandTest::Button(main, IDC_UP); }},
        HeldCommand{"DoubleClickOnARow", [](DialogTest&, HWND main) { DialogHeldCommandTest::DoubleClick(main, 0); }},
        HeldCommand{"SortByName", [](DialogTest&, HWND main) { DialogHeldCommandTest::HeaderClick(main, 0); }},
        HeldCommand{"SortBySizeAgain", [](DialogTest&, HWND main) { DialogHeldCommandTest::HeaderClick(main, 1); }},
        HeldCommand{"IgnoreErrorsCheckBox",
                    [](DialogTest&, HWND main) { DialogHeldCommandTest::Button(main, IDC_IGNOREERR); }},
        HeldCommand{"SkipLinksCheckBox",
                    [](DialogTest&, HWND main) { DialogHeldCommandTest::Button(main, IDC_SKIPLINKS); }},
        HeldCommand{"DropAFolder",
                    [](DialogTest&, HWND main) {
                      // A folder that exists: the sample's own top.
                      wchar_t top[MAX_PATH] = {};
                      GetTempPathW(MAX_PATH, top);
                      SendMessageW(main, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({U(top)})), 0);
                    }},
        HeldCommand{"Browse", [](DialogTest&, HWND main) { DialogHeldCommandTest::Button(main, IDC_BROWSE); }},
        HeldCommand{"SaveAs", [](DialogTest&, HWND main) { DialogHeldCommandTest::Button(main, IDC_SAVE); }},
        HeldCommand{"Print", [](DialogTest&, HWND main) { DialogHeldCommandTest::Button(main, IDC_PRINT); }},
        HeldCommand{"Settings", [](DialogTest&, HWND main) { DialogHeldCommandTest::Button(main, IDC_SETTINGS); }}),
    [](const testing::TestParamInfo<HeldCommand>& param) { return std::string(param.param.name); });

namespace {

enum class Closing { kCloseBox, kExitButton, kWindowDestroyed };

class DialogCloseTest : public DialogTest, public testing::WithParamInterface<Closing> {};

}  // namespace

// Closing mid-scan stops the scan, waits for its thread and closes; the
// window's objects all go with it, however often it happens.
TEST_P(DialogCloseTest, ClosingDuringAScanStopsItAndLeavesNothingBehind) {
  int closed = 0;
  const auto scenario = [&] {
    OpenScanning(kBigTree);
    ASSERT_TRUE(PumpUntil([&] { return StartsWith(ItemText(IDC_TOTAL), u"Reading: ") || !m_dlg->IsScanning(); }));
    ASSERT_TRUE(m_dlg->IsScanning()) << "the scan ended before the window was closed";
    // Everything drawn once, so that every run creates what drawing creates.
    RedrawWindow(Main(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    switch (GetParam()) {
      case Closing::kCloseBox:
        SendMessageW(Main(), WM_CLOSE, 0, 0);
        break;
      case Closing::kExitButton:
        Press(IDOK);
        break;
      case Closing::kWindowDestroyed:
        m_dlg.reset();
        break;
    }
    if (m_dlg) {
      EXPECT_FALSE(IsWindowVisible(Main()));
      EXPECT_FALSE(m_dlg->IsScanning());
      EXPECT_EQ(GetPropW(Main(), TALLYRA_SCANNING_PROP), nullptr);
      m_dlg.reset();
    }
    Pump();  // a late end message finds no window
    ++closed;
  };
  // The first windows of a process still fill caches of the system's (fonts,
  // device contexts) for good; the runs compared come after them.
  scenario();
  ExpectNoGuiGrowth(scenario);
  EXPECT_EQ(closed, 4);
}

INSTANTIATE_TEST_SUITE_P(Ways, DialogCloseTest,
                         testing::Values(Closing::kCloseBox, Closing::kExitButton, Closing::kWindowDestroyed),
                         [](const testing::TestParamInfo<Closing>& param) {
                           switch (param.param) {
                             case Closing::kCloseBox: return std::string("CloseBox");
                             case Closing::kExitButton: return std::string("ExitButton");
                             default: return std::string("WindowDestroyed");
                           }
                         });

namespace {

// The commands that wait for a scan's end, in the order of the window.
constexpr int kCommandsWaitingForScan[] = {IDC_BROWSE, IDC_UP, IDC_IGNOREERR, IDC_SKIPLINKS, IDC_PRINT, IDC_SAVE,
                                           IDC_SETTINGS};

std::vector<int> GreyedCommands(HWND main) {
  std::vector<int> greyed;
  for (const int id : kCommandsWaitingForScan) {
    if (!IsWindowEnabled(GetDlgItem(main, id))) greyed.push_back(id);
  }
  return greyed;
}

enum class ScanEnd { kComplete, kStopped, kFailed };

}  // namespace

// While a scan runs the commands that wait for its end are greyed, and the focus
// does not stay on one of them; every end of the scan enables them again.
TEST_F(DialogTest, TheCommandsThatWaitForTheScanAreGreyedWhileItRuns) {
  MakeSample(m_tree);
  Open(m_tree.Root());
  const std::vector<int> all(std::begin(kCommandsWaitingForScan), std::end(kCommandsWaitingForScan));
  EXPECT_TRUE(GreyedCommands(Main()).empty());
  // Refresh as a keyboard accelerator reaches it: the focus stays where it was.
  const auto refresh = [this] {
    SendMessageW(Main(), WM_COMMAND, MAKEWPARAM(IDC_REFRESH, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(Main(), IDC_REFRESH)));
  };
  for (const ScanEnd end : {ScanEnd::kComplete, ScanEnd::kStopped, ScanEnd::kFailed}) {
    SCOPED_TRACE(static_cast<int>(end));
    SetFocus(GetDlgItem(Main(), IDC_UP));
    if (end == ScanEnd::kFailed) {
      // A missing folder fails at once, its message shown before the window could be read.
      Type(IDC_PATH, m_tree.Path(u"missing"));
      EXPECT_FALSE(AnswerMessageBox([&] {
                     refresh();
                     WaitForScanEnd();
                   }).empty());
    } else {
      Type(IDC_PATH, kBigTree);
      refresh();
      ASSERT_TRUE(m_dlg->IsScanning());
      EXPECT_EQ(GreyedCommands(Main()), all);
      EXPECT_EQ(GetFocus(), GetDlgItem(Main(), IDC_REFRESH)) << "the focus stayed on a greyed command";
      for (const int id : {IDC_PATH, IDC_REFRESH, IDOK, IDC_LIST}) EXPECT_TRUE(IsWindowEnabled(GetDlgItem(Main(), id))) << id;
      if (end == ScanEnd::kStopped) Press(IDC_REFRESH);
      WaitForScanEnd();
    }
    EXPECT_FALSE(m_dlg->IsScanning());
    EXPECT_TRUE(GreyedCommands(Main()).empty());
  }
}
