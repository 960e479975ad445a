// The main window's help and About box: the caption's question-mark button,
// the help command, the Exit button that must not open the help, and the
// system menu's About item.
#include <windows.h>
#include <htmlhelp.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Resource.h"
#include "app/TallyraApp.h"
#include "controls/Help.h"
#include "tests/app/DialogFixture.h"
#include "tests/support/DialogDriver_win.h"
#include "win/Handles.h"

namespace {

struct HelpCall {
  HWND caller;
  std::wstring file;
  UINT command;
  DWORD_PTR data;
};
std::vector<HelpCall> g_helpCalls;

HWND WINAPI RecordHelp(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data) {
  g_helpCalls.push_back({caller, file ? file : L"(null)", command, data});
  return nullptr;
}

class DialogHelpTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    TheApp().m_languageTable.Set(u"IDS_ABOUTBOX", u"About this program");
    g_helpCalls.clear();
    m_pfnPreviousHelp = help::SetHtmlHelpFunction(RecordHelp);
    m_savedProgramDir = g_strProgramDir;
    g_strProgramDir = u"C:\\Programs\\Tallyra\\";
  }
  void TearDown() override {
    g_strProgramDir = m_savedProgramDir;
    help::SetHtmlHelpFunction(m_pfnPreviousHelp);
    DialogTest::TearDown();
  }

  // The question-mark button where the system metrics put it, in screen coordinates.
  RECT HelpButton() const {
    RECT window{};
    GetWindowRect(Main(), &window);
    const int cx = GetSystemMetrics(SM_CXSIZE);
    RECT r{};
    r.left = window.right - (4 * cx - 4 + GetSystemMetrics(SM_CXFRAME));
    r.right = r.left + cx - 2;
    r.top = window.top + GetSystemMetrics(SM_CYFRAME) + 2;
    r.bottom = r.top + GetSystemMetrics(SM_CYSIZE) - 4;
    return r;
  }

  void ClickCaptionButton() {
    const RECT r = HelpButton();
    POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    const auto hit = SendMessageW(Main(), WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y));
    SendMessageW(Main(), WM_NCLBUTTONDOWN, static_cast<WPARAM>(hit), MAKELPARAM(at.x, at.y));
    ScreenToClient(Main(), &at);
    SendMessageW(Main(), WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    Pump();
  }

  void ExpectHelpCalls(size_t count) {
    ASSERT_EQ(g_helpCalls.size(), count);
    for (const HelpCall& call : g_helpCalls) {
      EXPECT_EQ(call.caller, GetDesktopWindow());
      EXPECT_EQ(call.file, L"C:\\Programs\\Tallyra\\Tallyra.chm");
      EXPECT_EQ(call.command, static_cast<UINT>(HH_DISPLAY_TOC));
      EXPECT_EQ(call.data, 0u);
    }
  }

  help::HtmlHelpFunction m_pfnPreviousHelp = nullptr;
  std::u16string m_savedProgramDir;
};

// The caption carries the question mark from the program's bitmap, and each
// click on it asks for the help again.
TEST_F(DialogHelpTest, TheCaptionsQuestionMarkOpensTheHelpEveryTime) {
  Open();
  ShowWindow(Main(), SW_SHOW);
  UpdateWindow(Main());
  const RECT r = HelpButton();
  RECT window{};
  GetWindowRect(Main(), &window);
  int black = 0;
  {
    const CWindowDC dc = CWindowDC::Whole(Main());
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) black += GetPixel(dc.Get(), x - window.left, y - window.top) == 0 ? 1 : 0;
    }
  }
  EXPECT_GT(black, 10) << "no question mark on the button";

  ClickCaptionButton();
  ExpectHelpCalls(1);
  ClickCaptionButton();
  ExpectHelpCalls(2);
  EXPECT_TRUE(IsWindowVisible(Main()));
}

// Command 1 without a control opens the help and leaves the window open; the
// same identifier from the Exit button closes the window without any help.
TEST_F(DialogHelpTest, CommandOneFromNoControlIsHelpAndTheExitButtonIsNot) {
  Open();
  ShowWindow(Main(), SW_SHOW);
  SendMessageW(Main(), WM_COMMAND, IDOK, 0);
  Pump();
  ExpectHelpCalls(1);
  EXPECT_TRUE(IsWindowVisible(Main()));

  g_helpCalls.clear();
  Click(IDOK);
  EXPECT_TRUE(g_helpCalls.empty());
  EXPECT_FALSE(IsWindowVisible(Main())) << "Exit did not end the dialog";
}

// F1 opens the help at its contents wherever the focus is, as the question mark
// does. The key comes as real input: only the system's keyboard turns F1 into WM_HELP.
TEST_F(DialogHelpTest, F1OpensTheHelp) {
  Open();
  ShowWindow(Main(), SW_SHOW);
  SetForegroundWindow(Main());
  size_t calls = 0;
  for (const int control : {IDC_LIST, IDC_PATH, IDC_REFRESH}) {
    SetFocus(GetDlgItem(Main(), control));
    INPUT keys[2]{};
    keys[0].type = keys[1].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = keys[1].ki.wVk = VK_F1;
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ASSERT_EQ(SendInput(2, keys, sizeof(INPUT)), 2u);
    ++calls;
    EXPECT_TRUE(PumpUntil([&] { return g_helpCalls.size() >= calls; })) << "no help from F1 in " << control;
    ExpectHelpCalls(calls);
  }
  EXPECT_TRUE(IsWindowVisible(Main()));
}

// The system menu names the About item in the interface language, and every
// command of its range opens the About box modally, titled the same way.
TEST_F(DialogHelpTest, TheSystemMenuOpensTheAboutBox) {
  Open();
  ShowWindow(Main(), SW_SHOW);
  wchar_t item[64] = {};
  GetMenuStringW(GetSystemMenu(Main(), FALSE), IDM_ABOUTBOX, item, 64, MF_BYCOMMAND);
  EXPECT_STREQ(item, L"About this program");

  for (WPARAM command : {WPARAM{0x20}, WPARAM{0x2F}}) {
    std::wstring title;
    testing_win::Answerer answerer(
        [&](DWORD threadId) {
          HWND box = testing_win::WaitForDialog(threadId, {Main()});
          if (!box) return;
          title = testing_win::TextOf(box);
          testing_win::PressButton(box, IDOK);
          testing_win::WaitUntilGone(box);
        },
        {Main()});
    SendMessageW(Main(), WM_SYSCOMMAND, command, 0);
    EXPECT_TRUE(answerer.Finish().empty());
    EXPECT_EQ(title, L"About this program") << "command " << command;
  }
  EXPECT_TRUE(g_helpCalls.empty());
  EXPECT_TRUE(IsWindowVisible(Main()));
}

}  // namespace
