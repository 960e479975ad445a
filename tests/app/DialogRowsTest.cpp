// The main window's rows and keys, with real input: the row menu (mouse and
// keyboard) and what each item asks of the shell or puts on the real clipboard,
// Ctrl+A and Ctrl+C, the keys that go up, scan, save and print, the folder left
// selected after Up, the focus frame, the label tip over a cut-off path, and a
// red row's reason in an info tip.
#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <cstring>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/Resource.h"
#include "app/TallyraApp.h"
#include "controls/FolderShell.h"
#include "core/WideText.h"
#include "core/Text.h"
#include "tests/app/DialogFixture.h"
#include "tests/app/ShellAndTips_win.h"
#include "tests/app/DialogTestAccess.h"
#include "tests/app/RealInput_win.h"
#include "tests/app/ShippedLanguage.h"
#include "tests/support/DialogDriver_win.h"
#include "tests/support/Pixels_win.h"
#include "win/ToolTipCtrl.h"

namespace {

void PutOnClipboard(const std::u16string& text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
  std::memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * sizeof(char16_t));
  GlobalUnlock(block);
  SetClipboardData(CF_UNICODETEXT, block);
  CloseClipboard();
}

const std::vector<std::wstring> kMenuItems = {L"Open it", L"Show it in Explorer", L"Copy its path", L"", L"Its properties"};
enum MenuPick { kOpen = 0, kShow = 1, kCopy = 2, kProperties = 3, kDismiss = -1 };

class DialogRowsTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    LanguageTable& texts = TheApp().m_languageTable;
    texts.Set(u"IDS_OPEN", u"Open it");
    texts.Set(u"IDS_SHOWINEXPLORER", u"Show it in Explorer");
    texts.Set(u"IDS_COPYPATH", u"Copy its path");
    texts.Set(u"IDS_PROPERTIES", u"Its properties");
    texts.Set(u"IDS_SAVE", u"Save report");
    RecordedShellCalls().clear();
    m_pfnPreviousShell = folder_shell::SetRunFunction(RecordShell);
  }
  void TearDown() override {
    folder_shell::SetRunFunction(m_pfnPreviousShell);
    DialogTest::TearDown();
  }

  void OpenInFront(const std::u16string& folder) {
    Open(folder);
    ShowWindow(Main(), SW_SHOW);
    SetForegroundWindow(Main());
    Pump();
  }

  UINT RowState(int row) {
    return static_cast<UINT>(SendMessageW(List(), LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED | LVIS_FOCUSED));
  }

  void SelectOnly(std::initializer_list<int> rows) {
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(List(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
    for (const int row : rows) {
      state.state = LVIS_SELECTED | (row == *rows.begin() ? LVIS_FOCUSED : 0);
      SendMessageW(List(), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
    }
  }

  // Real keys in `controlId`, then dispatches until `done` holds.
  bool KeysIn(int controlId, std::initializer_list<WORD> keys, const std::function<bool()>& done) {
    SetFocus(GetDlgItem(Main(), controlId));
    Pump();
    SendKeys(keys);
    const bool reached = PumpUntil(done);
    WaitForScanEnd();
    return reached;
  }

  // Dispatches for a while: what real input would do has been done.
  void Settle() {
    const ULONGLONG start = GetTickCount64();
    while (GetTickCount64() - start < 400) {
      Pump();
      Sleep(10);
    }
  }

  folder_shell::RunFunction m_pfnPreviousShell = nullptr;
};

}  // namespace

// A right click on a row offers its actions in the interface language; each
// asks the shell for that one folder (the shown folder on "."), Copy path puts it
// on the clipboard, and a dismissed menu does nothing.
TEST_F(DialogRowsTest, TheRowMenuActsOnTheFolderOfTheRowClicked) {
  MakeSample(m_tree);
  OpenInFront(m_tree.Root());
  const struct {
    const char16_t* row;
    MenuPick pick;
    std::vector<ShellCall> calls;
    std::u16string clipboard;
  } cases[] = {
      {u".", kOpen, {{folder_shell::Verb::kOpen, m_tree.Root()}}, u"unchanged"},
      {u"a", kShow, {{folder_shell::Verb::kShowInParent, m_tree.Path(u"a")}}, u"unchanged"},
      {u"c", kProperties, {{folder_shell::Verb::kProperties, m_tree.Path(u"c")}}, u"unchanged"},
      {u"a", kCopy, {}, m_tree.Path(u"a")},
      {u".", kCopy, {}, m_tree.Root()},
      {u"c", kDismiss, {}, u"unchanged"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << std::wstring(W(c.row)) << ", pick " << c.pick);
    RecordedShellCalls().clear();
    PutOnClipboard(u"unchanged");
    const int row = RowNamed(std::u16string(c.row) == u"." ? u"." : m_tree.Path(c.row));
    const RECT label = LabelOnScreen(row);
    MenuPicker picker(c.pick);
    RightClickAt({label.left + 5, (label.top + label.bottom) / 2});
    EXPECT_TRUE(PumpUntil([&] { return picker.Closed(); }));
    Settle();
    EXPECT_EQ(picker.Finish(), kMenuItems);
    EXPECT_EQ(RecordedShellCalls(), c.calls);
    EXPECT_EQ(ClipboardText(), c.clipboard);
  }

  // Below the last row there is no row to act on: no menu.
  RECT list{};
  GetWindowRect(List(), &list);
  MenuPicker picker(kDismiss);
  RightClickAt({list.left + 20, list.bottom - 20});
  Settle();
  EXPECT_TRUE(picker.Finish().empty());
}

// The rows were read at the scan: what has taken a folder's place since (here a
// file, with a program named like the folder beside it) is not handed to the shell
// in the folder's name; the user is told why, in the interface language.
TEST_F(DialogRowsTest, TheShellIsNotAskedForAFolderReplacedSinceTheScan) {
  MakeSample(m_tree);
  OpenInFront(m_tree.Root());
  TheApp().m_languageTable.Set(u"IDS_NOTAFOLDER", u"Kein Ordner mehr: %1");
  const std::u16string folder = m_tree.Path(u"c");
  const int row = RowNamed(folder);
  ASSERT_TRUE(RemoveDirectoryW(W(folder)));
  m_tree.File(u"c", 10);
  m_tree.File(u"c.exe", 10);
  for (const MenuPick pick : {kOpen, kShow, kProperties}) {
    SCOPED_TRACE(testing::Message() << "pick " << pick);
    RecordedShellCalls().clear();
    const std::u16string told = AnswerMessageBox([&] {
      const RECT label = LabelOnScreen(row);
      MenuPicker picker(pick);
      RightClickAt({label.left + 5, (label.top + label.bottom) / 2});
      EXPECT_TRUE(PumpUntil([&] { return picker.Closed(); }));
      Settle();
    });
    EXPECT_EQ(told, u"Kein Ordner mehr: " + folder);
    EXPECT_TRUE(RecordedShellCalls().empty());
  }
}

// Shift+F10 and the context-menu key open the same menu below the focused row's
// name; F10's release does not go on to the system menu.
TEST_F(DialogRowsTest, TheKeyboardOpensTheRowMenuBelowTheFocusedRow) {
  MakeSample(m_tree);
  OpenInFront(m_tree.Root());
  const int row = RowNamed(m_tree.Path(u"c"));
  for (const std::initializer_list<WORD> keys : {std::initializer_list<WORD>{VK_SHIFT, VK_F10}, {VK_APPS}}) {
    SCOPED_TRACE(testing::Message() << "keys ending in " << *(keys.end() - 1));
    PutOnClipboard(u"unchanged");
    SelectOnly({row});
    MenuPicker picker(kCopy);
    EXPECT_TRUE(KeysIn(IDC_LIST, keys, [&] { return picker.Closed(); }));
    Settle();
    EXPECT_EQ(picker.Finish(), kMenuItems);
    EXPECT_EQ(ClipboardText(), m_tree.Path(u"c"));
    const RECT label = LabelOnScreen(row);
    EXPECT_NEAR(picker.m_placed.top, label.bottom, 2);
    EXPECT_NEAR(picker.m_placed.left, label.left, 2);
    EXPECT_EQ(GetFocus(), List());
  }
}

// Ctrl+A selects every row; Ctrl+C copies the selected rows' folders, one a line
// in the list's order ("." is the shown folder); in the folder field Ctrl+C is the field's.
TEST_F(DialogRowsTest, CtrlASelectsEveryRowAndCtrlCCopiesTheSelectedFolders) {
  MakeSample(m_tree);
  OpenInFront(m_tree.Root());
  ClickColumn(0);  // by name: ".", a, c
  const int count = static_cast<int>(SendMessageW(List(), LVM_GETITEMCOUNT, 0, 0));
  ASSERT_EQ(count, 3);
  EXPECT_TRUE(KeysIn(IDC_LIST, {VK_CONTROL, 'A'}, [&] { return SendMessageW(List(), LVM_GETSELECTEDCOUNT, 0, 0) == count; }));

  PutOnClipboard(u"unchanged");
  EXPECT_TRUE(KeysIn(IDC_LIST, {VK_CONTROL, 'C'}, [&] { return ClipboardText() != u"unchanged"; }));
  EXPECT_EQ(ClipboardText(), m_tree.Root() + u"\r\n" + m_tree.Path(u"a") + u"\r\n" + m_tree.Path(u"c"));

  SelectOnly({RowNamed(m_tree.Path(u"c"))});
  EXPECT_TRUE(KeysIn(IDC_LIST, {VK_CONTROL, 'C'}, [&] { return ClipboardText() == m_tree.Path(u"c"); }));

  SendDlgItemMessageW(Main(), IDC_PATH, EM_SETSEL, 0, 2);
  EXPECT_TRUE(KeysIn(IDC_PATH, {VK_CONTROL, 'C'}, [&] { return ClipboardText() == m_tree.Root().substr(0, 2); }));
  EXPECT_EQ(SendMessageW(List(), LVM_GETSELECTEDCOUNT, 0, 0), 1);
}

// Backspace (not in the folder field, where it edits) and Alt+Up go up one level,
// as Up does; the folder left is then the one row selected and focused.
TEST_F(DialogRowsTest, BackspaceAndAltUpGoUpExceptBackspaceInTheFolderField) {
  MakeSample(m_tree);
  const struct {
    int control;
    std::initializer_list<WORD> keys;
    bool up;
  } cases[] = {
      {IDC_LIST, {VK_BACK}, true},
      {IDC_REFRESH, {VK_BACK}, true},
      {IDC_PATH, {VK_MENU, VK_UP}, true},
      {IDC_LIST, {VK_MENU, VK_UP}, true},
      {IDC_PATH, {VK_BACK}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "control " << c.control << ", first key " << *c.keys.begin());
    OpenInFront(m_tree.Root());
    DoubleClickRow(RowNamed(m_tree.Path(u"a")));
    ASSERT_EQ(ItemText(IDC_PATH), m_tree.Path(u"a"));
    SendDlgItemMessageW(Main(), IDC_PATH, EM_SETSEL, 0x7FFF, 0x7FFF);
    const std::u16string field = m_tree.Path(u"a");
    const bool changed = KeysIn(c.control, c.keys, [&] { return ItemText(IDC_PATH) != field; });
    ASSERT_TRUE(changed);
    if (!c.up) {
      EXPECT_EQ(ItemText(IDC_PATH), field.substr(0, field.size() - 1)) << "Backspace did not edit the field";
      EXPECT_EQ(CTallyraDlgTestAccess::CurrentNode(*m_dlg)->Path(), field);
      continue;
    }
    EXPECT_EQ(ItemText(IDC_PATH), m_tree.Root());
    EXPECT_EQ(CTallyraDlgTestAccess::CurrentNode(*m_dlg)->Path(), m_tree.Root());
    const int left = RowNamed(m_tree.Path(u"a"));
    EXPECT_EQ(RowState(left), static_cast<UINT>(LVIS_SELECTED | LVIS_FOCUSED));
    EXPECT_EQ(SendMessageW(List(), LVM_GETSELECTEDCOUNT, 0, 0), 1);
  }
}

// After Up the folder left is selected, focused and scrolled into view, whether
// the parent was in the tree already or had to be scanned.
TEST_F(DialogRowsTest, AfterUpTheFolderLeftIsSelectedFocusedAndInView) {
  for (int i = 0; i < 60; ++i) {
    // Appended, not u"f" + ...: GCC 12 at -O3 warns falsely (restrict) on the
    // inlined copy into a temporary's front.
    std::u16string name = u"f";
    name += static_cast<char16_t>(u'a' + i / 10);
    name += static_cast<char16_t>(u'0' + i % 10);
    m_tree.Folder(name);
  }
  m_tree.Folder(u"ff9\\inner");
  for (const bool parentInTree : {true, false}) {
    SCOPED_TRACE(parentInTree ? "parent in the tree" : "parent scanned");
    if (parentInTree) {
      Open(m_tree.Root());
      ClickColumn(0);
      DoubleClickRow(RowNamed(m_tree.Path(u"ff9")));
    } else {
      Open(m_tree.Path(u"ff9"));
      ClickColumn(0);
    }
    ASSERT_EQ(CTallyraDlgTestAccess::CurrentNode(*m_dlg)->Path(), m_tree.Path(u"ff9"));
    Click(IDC_UP);
    ASSERT_EQ(CTallyraDlgTestAccess::CurrentNode(*m_dlg)->Path(), m_tree.Root());
    const int left = RowNamed(m_tree.Path(u"ff9"));
    ASSERT_EQ(left, 60) << "sorted by name, the folder left is the last row";
    EXPECT_EQ(RowState(left), static_cast<UINT>(LVIS_SELECTED | LVIS_FOCUSED));
    EXPECT_EQ(SendMessageW(List(), LVM_GETSELECTEDCOUNT, 0, 0), 1);
    const auto top = static_cast<int>(SendMessageW(List(), LVM_GETTOPINDEX, 0, 0));
    const auto perPage = static_cast<int>(SendMessageW(List(), LVM_GETCOUNTPERPAGE, 0, 0));
    EXPECT_GT(top, 0) << "the list did not scroll";
    EXPECT_LT(left, top + perPage);
    EXPECT_GE(left, top);
  }
}

// F5 scans the folder again, as Refresh; Ctrl+S opens the save dialog as
// "Save as..." does, Ctrl+P the print command's dialog.
TEST_F(DialogRowsTest, F5ScansAgainAndCtrlSAndCtrlPOpenTheirDialogs) {
  MakeSample(m_tree);
  OpenInFront(m_tree.Root());
  ASSERT_EQ(Rows()[0], (Row{u".", u"3,000"}));
  m_tree.File(u"four.bin", 1000);
  EXPECT_TRUE(KeysIn(IDC_LIST, {VK_F5}, [&] { return !Rows().empty() && Rows()[0] == Row{u".", u"4,000"}; }));

  for (const WORD key : {WORD{'S'}, WORD{'P'}}) {
    SCOPED_TRACE(testing::Message() << "Ctrl+" << static_cast<char>(key));
    std::wstring title;
    testing_win::Answerer answerer(
        [&](DWORD thread) {
          HWND dialog = testing_win::WaitForDialog(thread, {Main()});
          if (!dialog) return;
          title = testing_win::TextOf(dialog);
          PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
          testing_win::WaitUntilGone(dialog);
        },
        {Main()});
    KeysIn(IDC_LIST, {VK_CONTROL, key}, [&] { return !title.empty(); });
    EXPECT_TRUE(answerer.Finish().empty());
    EXPECT_FALSE(title.empty()) << "no dialog";
    if (key == 'S') {
      EXPECT_EQ(title, L"Save report");
    }
  }
}

// While a scan runs, the keys of the commands that wait for it do nothing, as
// their greyed buttons; the scan goes on to its end.
TEST_F(DialogRowsTest, TheKeysOfCommandsWaitingForTheScanDoNothingWhileItRuns) {
  MakeSample(m_tree);
  OpenInFront(m_tree.Root());
  Type(IDC_PATH, kBigTree);
  testing_win::Answerer strays([](DWORD) {}, {Main()});
  Press(IDC_REFRESH);
  ASSERT_TRUE(m_dlg->IsScanning());
  SetFocus(List());
  for (const std::initializer_list<WORD> keys : {std::initializer_list<WORD>{VK_BACK}, {VK_MENU, VK_UP}, {VK_F5},
                                                 {VK_CONTROL, 'S'}, {VK_CONTROL, 'P'}}) {
    SendKeys(keys);
  }
  Settle();
  EXPECT_TRUE(m_dlg->IsScanning()) << "the scan ended too soon for the test";
  WaitForScanEnd();
  Settle();
  EXPECT_TRUE(strays.Finish().empty()) << "a dialog opened during the scan";
  EXPECT_EQ(ItemText(IDC_PATH), kBigTree);
  EXPECT_EQ(CTallyraDlgTestAccess::CurrentNode(*m_dlg)->Path(), kBigTree);
  EXPECT_FALSE(Rows().empty());
}

// The list given the keyboard focus with nothing selected frames its first row,
// so that the keys show where they act.
TEST_F(DialogRowsTest, TheListFramesItsFirstRowWhenItGetsTheFocusWithNothingSelected) {
  MakeSample(m_tree);
  OpenInFront(m_tree.Root());
  SetFocus(GetDlgItem(Main(), IDC_PATH));
  Pump();
  ASSERT_EQ(SendMessageW(List(), LVM_GETSELECTEDCOUNT, 0, 0), 0);
  ASSERT_EQ(SendMessageW(List(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), -1);
  RECT row{};
  row.left = LVIR_BOUNDS;
  SendMessageW(List(), LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
  const CPixels before = CaptureClient(List());

  PressKey(IDC_LIST, VK_SHIFT);  // the focus comes with a key, as with Tab
  EXPECT_EQ(GetFocus(), List());
  EXPECT_EQ(RowState(0), static_cast<UINT>(LVIS_FOCUSED));
  const CPixels after = CaptureClient(List());
  EXPECT_FALSE(after.SameAs(before, row)) << "no frame drawn round the first row";
  RECT second = row;
  OffsetRect(&second, 0, row.bottom - row.top);
  EXPECT_TRUE(after.SameAs(before, second));
}

// A path the name column cuts shows whole in a tip over its cell; a path drawn
// whole shows none.
TEST_F(DialogRowsTest, ACutOffPathShowsWholeInATipOverItsCell) {
  const std::u16string longName = u"a folder name long enough that the name column cannot show it whole, not by far";
  m_tree.Folder(longName);
  m_tree.Folder(u"s");
  OpenInFront(m_tree.Root());
  ClickColumn(0);
  const DWORD thread = GetCurrentThreadId();
  const auto shownTip = [&] {
    HWND tip = VisibleWindowOfClass(thread, L"tooltips_class32_without_shadows");
    return tip != nullptr ? tip : VisibleWindowOfClass(thread, TOOLTIPS_CLASSW);
  };

  const RECT cutLabel = LabelOnScreen(RowNamed(m_tree.Path(longName)));
  SetCursorPos(cutLabel.left + 10, (cutLabel.top + cutLabel.bottom) / 2);
  HWND tip = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (tip = shownTip()) != nullptr; })) << "no tip over the cut-off path";
  wchar_t text[512] = L"";
  TTTOOLINFOW info = CToolTipCtrl::ToolInfo(List(), 0);
  info.lpszText = text;
  SendMessageW(tip, TTM_GETTEXTW, 512, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(std::u16string(U(text)), m_tree.Path(longName));
  RECT placed{};
  GetWindowRect(tip, &placed);
  EXPECT_NEAR(placed.left, cutLabel.left, 2) << "the tip lies over the cell";
  EXPECT_GT(placed.right - placed.left, cutLabel.right - cutLabel.left);
  UpdateWindow(tip);
  const CPixels drawn = CaptureWindow(tip);
  const RECT whole{0, 0, drawn.width, drawn.height};
  const RECT ink = drawn.Ink(whole, drawn.At(1, 1));
  EXPECT_GT(ink.right, cutLabel.right - cutLabel.left) << "the tip's text reaches past the cell";

  const RECT wholeLabel = LabelOnScreen(RowNamed(u"."));
  SetCursorPos(wholeLabel.left + 3, (wholeLabel.top + wholeLabel.bottom) / 2);
  EXPECT_TRUE(PumpUntil([&] { return shownTip() == nullptr; })) << "a tip over a path drawn whole";
  SetCursorPos(0, 0);
}

#ifdef TALLYRA_ROWTIP_FIXTURE
// A red row tells why in an info tip, in the interface language, where the
// pointer rests on it; a row that is not red has none. The fixture (made when
// the build was configured) holds Unix links that Wine lists as folder links:
// loops\deeper\up and the long-named folder's up lead back to the fixture's
// top: a red row whose name is cut shows its whole name over the cell and its
// reason besides.
TEST_F(DialogRowsTest, ARedRowTellsWhyInATipInTheInterfaceLanguage) {
  const std::u16string top = u"" TALLYRA_ROWTIP_FIXTURE;
  const std::u16string loops = top + u"\\loops";
  const std::u16string longName = top + u"\\" TALLYRA_ROWTIP_LONG_NAME;
  const DWORD thread = GetCurrentThreadId();
  const LanguageTable english = ShippedLanguage("English.txt");
  for (const char* file : {"English.txt", "German.txt", "French.txt"}) {
    SCOPED_TRACE(file);
    TheApp().m_languageTable = ShippedLanguage(file);
    const std::u16string leadsBack = LangText(u"IDS_WHYLOOP");
    if (std::string(file) != "English.txt") {
      ASSERT_NE(leadsBack, english.Lookup(u"IDS_WHYLOOP")) << "still English";
    }
    OpenInFront(top);
    ASSERT_EQ(Rows().size(), 4u);
    const auto tipWith = [&](const std::u16string& text) -> HWND {
      for (const ShownTip& tip : ShownTips(thread, List())) {
        if (tip.text == text) return tip.window;
      }
      return nullptr;
    };

    // The size cell of the red row: its name is not cut, so only the reason shows.
    RECT row = LabelOnScreen(RowNamed(loops));
    const POINT rest{row.right + 20, (row.top + row.bottom) / 2};
    SetCursorPos(rest.x, rest.y);
    const std::u16string why = text::FillPlaceholders(leadsBack, {loops + u"\\deeper\\up", top});
    HWND tip = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (tip = tipWith(why)) != nullptr; })) << "no tip naming why the row is red";
    RECT placed{};
    GetWindowRect(tip, &placed);
    EXPECT_GE(placed.top, row.top) << "the tip shows by the row, where the pointer rests";
    EXPECT_LE(placed.top, row.bottom + 48);
    EXPECT_LE(placed.left, rest.x + 48);
    EXPECT_GE(placed.right, rest.x);
    UpdateWindow(tip);
    const CPixels drawn = CaptureWindow(tip);
    const RECT ink = drawn.Ink(RECT{0, 0, drawn.width, drawn.height}, drawn.At(1, 1));
    EXPECT_GT(ink.right - ink.left, (placed.right - placed.left) / 2) << "the reason is written in the tip";

    // A row that is not red has no tip; "." neither.
    for (const std::u16string& plain : {top + u"\\ok", std::u16string(u".")}) {
      row = LabelOnScreen(RowNamed(plain));
      SetCursorPos(row.right + 20, (row.top + row.bottom) / 2);
      EXPECT_TRUE(PumpUntil([&] { return ShownTips(thread, List()).empty(); }));
      for (const ULONGLONG until = GetTickCount64() + 1500; GetTickCount64() < until;) {  // longer than a tip takes to show
        Pump();
        Sleep(20);
      }
      EXPECT_TRUE(ShownTips(thread, List()).empty()) << "a tip on a row that is not red";
    }

    // The cut red name: its whole name over the cell, and its reason.
    row = LabelOnScreen(RowNamed(longName));
    SetCursorPos(row.left + 10, (row.top + row.bottom) / 2);
    const std::u16string longWhy = text::FillPlaceholders(leadsBack, {longName + u"\\up", top});
    EXPECT_TRUE(PumpUntil([&] { return tipWith(longName) != nullptr && tipWith(longWhy) != nullptr; }))
        << "the label tip and the reason do not both show";
    SetCursorPos(0, 0);
    Pump();
    m_dlg.reset();
  }
}
#endif
