// Every text of the program's dialogs (the main window, Settings, About) fits
// its control in every shipped language, at 96 DPI and, in a child process, at
// 144 DPI. The controls are found by walking each dialog, so a control added to
// a template is measured without being named here.
#include <windows.h>
#include <commctrl.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/TallyraApp.h"
#include "controls/AboutDlg.h"
#include "core/Text.h"
#include "core/WideText.h"
#include "lang/SettingsDlg_win.h"
#include "tests/app/DialogFixture.h"
#include "tests/app/ShippedLanguage.h"
#include "tests/support/CaptionFit_win.h"
#include "tests/support/DpiChild_win.h"
#include "tests/support/LangTestFiles.h"

namespace {

std::wstring ClassOf(HWND control) {
  wchar_t name[64] = {};
  GetClassNameW(control, name, 64);
  return name;
}

std::wstring TextOf(HWND control) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

// A text's extent in the control's font on one line; `prefix`: "&" marks a mnemonic, as in a button.
SIZE Extent(HWND control, const std::wstring& text, bool prefix) {
  const HDC dc = GetDC(control);
  const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  RECT rect{};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect,
            DT_CALCRECT | DT_SINGLELINE | (prefix ? 0u : static_cast<UINT>(DT_NOPREFIX)));
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

// A static control that shows its text (not a frame, a rectangle or a picture).
bool IsTextStatic(HWND control) {
  switch (GetWindowLongW(control, GWL_STYLE) & SS_TYPEMASK) {
    case SS_LEFT:
    case SS_CENTER:
    case SS_RIGHT:
    case SS_LEFTNOWORDWRAP:
    case SS_SIMPLE: return true;
    default: return false;
  }
}

// Each text a dialog shows that does not fit its control, as "id 'text': width x height in room";
// `measured` counts the texts looked at.
std::vector<std::string> TextsThatDoNotFit(HWND dialog, int& measured) {
  std::vector<std::string> faults;
  const auto check = [&](HWND control, const std::wstring& text, int roomWidth, bool prefix, bool checkHeight) {
    if (text.empty()) return;
    ++measured;
    RECT client{};
    GetClientRect(control, &client);
    const SIZE extent = Extent(control, text, prefix);
    if (extent.cx <= roomWidth && (!checkHeight || extent.cy <= client.bottom)) return;
    std::ostringstream fault;
    fault << "control " << GetDlgCtrlID(control) << " '" << text::ToUtf8(U(text.c_str())) << "': " << extent.cx << "x"
          << extent.cy << " in " << roomWidth << "x" << client.bottom;
    faults.push_back(fault.str());
  };
  for (HWND control = GetWindow(dialog, GW_CHILD); control != nullptr; control = GetWindow(control, GW_HWNDNEXT)) {
    // The style, not IsWindowVisible: a dialog not yet shown counts its controls as hidden.
    if ((GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) == 0) continue;
    const std::wstring className = ClassOf(control);
    if (lstrcmpiW(className.c_str(), L"Button") == 0) {
      const bool isGroup = (GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
      check(control, TextOf(control), testing_win::CaptionRoom(control), true, !isGroup);
    } else if (lstrcmpiW(className.c_str(), L"Static") == 0 && IsTextStatic(control)) {
      RECT client{};
      GetClientRect(control, &client);
      const bool prefix = (GetWindowLongW(control, GWL_STYLE) & SS_NOPREFIX) == 0;
      check(control, TextOf(control), client.right, prefix, true);
    } else if (lstrcmpiW(className.c_str(), L"ComboBox") == 0) {
      // Each entry beside the drop-down button, inside the border.
      RECT client{};
      GetClientRect(control, &client);
      const int room = client.right - GetSystemMetrics(SM_CXVSCROLL) - 2 * GetSystemMetrics(SM_CXEDGE);
      const int count = static_cast<int>(SendMessageW(control, CB_GETCOUNT, 0, 0));
      for (int i = 0; i < count; ++i) {
        std::wstring entry(static_cast<size_t>(SendMessageW(control, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
        entry.resize(static_cast<size_t>(SendMessageW(control, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(entry.data()))));
        check(control, entry, room, false, false);
      }
    }
  }
  return faults;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string joined;
  for (const std::string& line : lines) joined += "\n  " + line;
  return joined;
}

class DialogTextFitTest : public DialogTest, public testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    TheApp().m_languageTable = ShippedLanguage(GetParam());
    ASSERT_GT(TheApp().m_languageTable.Size(), 0u);
  }

  // Every measured text fits; and something was measured at all.
  void ExpectEveryTextFits(HWND dialog, int atLeast) {
    ShowWindow(dialog, SW_SHOW);
    UpdateWindow(dialog);
    int measured = 0;
    const std::vector<std::string> faults = TextsThatDoNotFit(dialog, measured);
    EXPECT_TRUE(faults.empty()) << GetParam() << " at " << testing_win::ScreenDpi() << " DPI:" << Join(faults);
    EXPECT_GE(measured, atLeast);
  }
};

TEST_P(DialogTextFitTest, TheMainWindow) {
  MakeSample(m_tree);
  Open(m_tree.Root());  // the totals line shows its text
  ExpectEveryTextFits(Main(), 8);
}

TEST_P(DialogTextFitTest, TheSettingsDialog) {
  langtest::TempDir folder;
  for (const char* file : {"English.txt", "German.txt", "French.txt"}) {
    std::filesystem::copy_file(std::filesystem::path(langtest::SourcePath(std::string("lang/files/") + file)), folder.File(file));
  }
  CSettingsDlg settings(TheApp().m_languageTable, folder.Path().u16string() + u"\\");
  ASSERT_TRUE(settings.Create(nullptr));
  ExpectEveryTextFits(settings.GetSafeHwnd(), 12);
  DestroyWindow(settings.GetSafeHwnd());
}

TEST_P(DialogTextFitTest, TheAboutBox) {
  CAboutDlg about(TheApp().m_languageTable);
  ASSERT_TRUE(about.Create(nullptr));
  ExpectEveryTextFits(about.GetSafeHwnd(), 3);
  DestroyWindow(about.GetSafeHwnd());
}

INSTANTIATE_TEST_SUITE_P(ShippedLanguages, DialogTextFitTest, testing::Values("English.txt", "German.txt", "French.txt"),
                         [](const testing::TestParamInfo<const char*>& language) {
                           const std::string file = language.param;
                           return file.substr(0, file.find('.'));
                         });

// The same at 144 DPI, in a child process: the system reads its DPI once per process.
TEST(DialogTextFitDpiTest, EveryTextFitsAt144Dpi) {
  if (testing_win::AskedDpi() != 0) GTEST_SKIP() << "this is the child";
  EXPECT_EQ(testing_win::RunSelfAtDpi(144, L"ShippedLanguages/DialogTextFitTest.*:DialogTextFitDpiTest.ChildRunsAtTheAskedDpi"), 0)
      << "a text does not fit at 144 DPI (the child's output is above)";
}

TEST(DialogTextFitDpiTest, ChildRunsAtTheAskedDpi) {
  if (testing_win::AskedDpi() == 0) GTEST_SKIP() << "runs in the 144 DPI child only";
  EXPECT_EQ(testing_win::ScreenDpi(), testing_win::AskedDpi());
}

}  // namespace
