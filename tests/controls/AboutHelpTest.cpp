// The About box from the program's own template, and the help request.
#include <windows.h>
#include <htmlhelp.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls/AboutDlg.h"
#include "controls/Help.h"
#include "controls/Resource.h"
#include "tests/controls/LinkRecorder.h"
#include "tests/support/CaptionFit_win.h"
#include "tests/support/DialogDriver_win.h"
#include "tests/support/DpiChild_win.h"
#include "tests/support/GuiTest_win.h"
#include "tests/support/Pixels_win.h"
#include "win/Handles.h"

namespace {

std::wstring TitleOf(HWND hwnd) {
  wchar_t text[256] = {};
  GetWindowTextW(hwnd, text, 256);
  return text;
}

// The title follows "IDS_ABOUTBOX" when it has a text; otherwise the template's stays.
TEST(AboutBox, TitleComesFromTheLanguageOrTheTemplate) {
  const struct {
    const char* name;
    bool hasKey;
    std::u16string text;
    std::wstring title;
  } cases[] = {
      {"translated", true, u"\u00DCber Tallyra", L"\u00DCber Tallyra"},
      {"key absent", false, u"", L"About Tallyra"},
      {"key with an empty text", true, u"", L"About Tallyra"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LanguageTable texts;
    texts.Set(u"IDS_OTHER", u"something");
    if (c.hasKey) texts.Set(u"IDS_ABOUTBOX", c.text);
    CAboutDlg about(texts);
    ASSERT_TRUE(about.Create());
    EXPECT_EQ(TitleOf(about.GetSafeHwnd()), c.title);
  }
  Pump();
}

// What the box shows, and its two links attached with their targets.
TEST(AboutBox, ShowsTheVersionAndOpensTheWebSiteAndANewMail) {
  const LanguageTable texts;
  CAboutDlg about(texts);
  ASSERT_TRUE(about.Create());
  ShowWindow(about.GetSafeHwnd(), SW_SHOW);
  UpdateWindow(about.GetSafeHwnd());
  EXPECT_NE(testing_win::StaticTexts(about.GetSafeHwnd()).find(L"Tallyra 1.0.2"), std::wstring::npos);
  EXPECT_EQ(CWnd::FromHandle(about.GetDlgItem(IDC_WEBLINK)), &about.m_linkWeb);
  EXPECT_EQ(CWnd::FromHandle(about.GetDlgItem(IDC_MAILLINK)), &about.m_linkMail);

  const CLinkRecorder recorder;
  ClickAt(about.GetDlgItem(IDC_WEBLINK), {1, 1});
  ClickAt(about.GetDlgItem(IDC_MAILLINK), {1, 1});
  ASSERT_EQ(CLinkRecorder::Opens().size(), 2u);
  EXPECT_EQ(CLinkRecorder::Opens()[0].file, L"https://tallyra.test/");
  EXPECT_EQ(CLinkRecorder::Opens()[1].file, L"mailto:help@tallyra.test");
  Pump();
}

// Each link shows its whole address, which is the one it opens: the text fits
// its control in the dialog's font, and its blue letters stop short of the
// control's right edge, where a cut text would end.
TEST(AboutBox, EachLinkShowsTheWholeAddressItOpens) {
  const LanguageTable texts;
  CAboutDlg about(texts);
  ASSERT_TRUE(about.Create());
  ShowWindow(about.GetSafeHwnd(), SW_SHOW);
  UpdateWindow(about.GetSafeHwnd());
  const struct {
    int id;
    std::wstring prefix;
    std::wstring suffix;
    std::u16string target;
  } links[] = {
      {IDC_WEBLINK, L"https://", L"/", kWebAddress},
      {IDC_MAILLINK, L"mailto:", L"", kSupportMailLink},
  };
  for (const auto& link : links) {
    const HWND control = about.GetDlgItem(link.id);
    const std::wstring shown = testing_win::TextOf(control);
    SCOPED_TRACE(testing::PrintToString(shown));
    EXPECT_EQ(link.prefix + shown + link.suffix, std::wstring(link.target.begin(), link.target.end()));
    EXPECT_LE(testing_win::CaptionWidth(control), testing_win::CaptionRoom(control));
    InvalidateRect(control, nullptr, TRUE);
    UpdateWindow(control);
    const CPixels pixels = CaptureClientArea(control);
    const RECT blue = pixels.Where({0, 0, pixels.width, pixels.height}, RGB(0, 0, 255));
    ASSERT_LT(blue.left, blue.right) << "no blue text";
    EXPECT_LT(blue.right, pixels.width) << "the letters reach the control's edge";
  }
}

// The same at 144 DPI, in a child process: the system reads its DPI once per process.
TEST(AboutBoxDpiTest, LinksFitAndEndWithTheirUnderlineAt144Dpi) {
  if (testing_win::AskedDpi() != 0) GTEST_SKIP() << "this is the child";
  const int exitCode =
      testing_win::RunSelfAtDpi(144, L"AboutBox.EachLinkShowsTheWholeAddressItOpens:HyperlinkTest.*:AboutBoxDpiTest.ChildRunsAtTheAskedDpi");
  EXPECT_EQ(exitCode, 0) << "the link tests failed at 144 DPI (their output is above)";
}

TEST(AboutBoxDpiTest, ChildRunsAtTheAskedDpi) {
  if (testing_win::AskedDpi() == 0) GTEST_SKIP() << "runs in the 144 DPI child only";
  EXPECT_EQ(testing_win::ScreenDpi(), testing_win::AskedDpi());
}

// Modal, closed by its OK button; a second showing starts afresh.
TEST(AboutBox, RunsModallyAndClosesWithOk) {
  LanguageTable texts;
  texts.Set(u"IDS_ABOUTBOX", u"About it");
  for (int run = 0; run < 2; ++run) {
    std::wstring seenTitle;
    testing_win::Answerer answerer([&](DWORD threadId) {
      HWND box = testing_win::WaitForDialog(threadId);
      if (!box) return;
      seenTitle = TitleOf(box);
      testing_win::PressButton(box, IDOK);
      testing_win::WaitUntilGone(box);
    });
    CAboutDlg about(texts);
    EXPECT_EQ(about.DoModal(), IDOK);
    EXPECT_TRUE(answerer.Finish().empty());
    EXPECT_EQ(seenTitle, L"About it");
  }
}

// Each showing makes its fonts and windows and gives them all back.
TEST(AboutBox, LeavesNoWindowsOrGdiObjectsBehind) {
  const LanguageTable texts;
  ExpectNoGuiGrowth([&] {
    CAboutDlg about(texts);
    ASSERT_TRUE(about.Create());
    ShowWindow(about.GetSafeHwnd(), SW_SHOW);
    UpdateWindow(about.GetSafeHwnd());
    SendMessageW(about.GetDlgItem(IDC_WEBLINK), WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
    SendMessageW(about.GetDlgItem(IDC_WEBLINK), WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
    Pump();
  });
}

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

// The request goes to the desktop window, names the file beside the program,
// and asks for the contents; every request is made again, none remembered.
TEST(Help, OpensTheFileBesideTheProgramAtItsContents) {
  g_helpCalls.clear();
  const help::HtmlHelpFunction previous = help::SetHtmlHelpFunction(RecordHelp);
  help::OpenHelpContents(u"C:\\Program Files\\Tallyra\\");
  help::OpenHelpContents(u"C:\\Program Files\\Tallyra\\");
  help::SetHtmlHelpFunction(previous);
  ASSERT_EQ(g_helpCalls.size(), 2u);
  for (const HelpCall& call : g_helpCalls) {
    EXPECT_EQ(call.caller, GetDesktopWindow());
    EXPECT_EQ(call.file, L"C:\\Program Files\\Tallyra\\Tallyra.chm");
    EXPECT_EQ(call.command, static_cast<UINT>(HH_DISPLAY_TOC));
    EXPECT_EQ(call.data, 0u);
  }
}

}  // namespace
