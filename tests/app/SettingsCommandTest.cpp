// The Settings button of the main window: the language dialog run modally and
// answered from a helper thread, then the chosen language loaded, stored and shown.
#include <windows.h>
#include <commctrl.h>

#include <filesystem>

#include "app/Resource.h"
#include "app/TallyraApp.h"
#include "core/WideText.h"
#include "lang/SettingsResource.h"
#include "tests/app/DialogFixture.h"
#include "tests/support/DialogDriver_win.h"
#include "tests/support/LangTestFiles.h"
#include "win/Profile.h"

namespace {

class SettingsCommandTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    m_savedDataDir = TheApp().m_strCommonDataDir;
    m_savedLangFile = TheApp().m_strLangFile;
    TheApp().m_strCommonDataDir = m_dir.Path().u16string();
    const auto inter = m_dir.File("Inter");
    std::filesystem::create_directory(inter);
    std::filesystem::copy_file(std::filesystem::path(langtest::SourcePath("lang/files/English.txt")),
                               inter / "English.txt");
    langtest::WriteBytes(inter / "German.txt",
                         langtest::kMark + langtest::Utf16Le(u"IDS_LANG\tGerman\r\nIDS_LANGORIG\tDeutsch\r\n"
                                                             u"IDS_UP\tHoch\r\nIDS_TOTAL\tSumme:\r\nIDS_COLFILES\tDateien\r\n"));
  }
  void TearDown() override {
    DialogTest::TearDown();
    TheApp().m_strCommonDataDir = m_savedDataDir;
    TheApp().m_strLangFile = m_savedLangFile;
  }

  // Presses Settings; in the language dialog picks the entry `pick` (none when
  // empty) and ends it with `button`.
  void RunSettings(const std::wstring& pick, int button) {
    std::wstring seen;
    testing_win::Answerer answerer(
        [&](DWORD thread) {
          const HWND box = testing_win::WaitForDialog(thread, {Main()});
          if (!box) return;
          seen = testing_win::TextOf(box);
          const HWND list = GetDlgItem(box, IDC_LANGLIST);
          if (!pick.empty()) {
            SendMessageW(list, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(pick.c_str()));
            SendMessageW(box, WM_COMMAND, MAKEWPARAM(IDC_LANGLIST, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
          }
          testing_win::PressButton(box, button);
          testing_win::WaitUntilGone(box);
        },
        {Main()});
    Click(IDC_SETTINGS);
    EXPECT_TRUE(answerer.Finish().empty());
    EXPECT_EQ(seen, L"Localization settings");
  }

  langtest::TempDir m_dir;
  std::u16string m_savedDataDir;
  std::u16string m_savedLangFile;
};

}  // namespace

TEST_F(SettingsCommandTest, ChoosingALanguageLoadsStoresAndRelabelsTheWindow) {
  TheApp().m_strLangFile = u"English.txt";
  profile::WriteString(u"Columns", u"files:60");
  Open();
  EXPECT_EQ(ItemText(IDC_UP), u"Go up");
  RunSettings(L"German (Deutsch)", IDOK);
  EXPECT_EQ(TheApp().m_strLangFile, u"German.txt");
  EXPECT_EQ(profile::GetString(u"LangFile"), u"German");
  EXPECT_EQ(LangText(u"IDS_UP"), u"Hoch");
  EXPECT_EQ(ItemText(IDC_UP), u"Hoch");
  EXPECT_EQ(ItemText(IDC_REFRESH), u"Refresh");  // German has no text for it: the caption stays
  // The shown headers too.
  wchar_t header[64] = {};
  LVCOLUMNW column{};
  column.mask = LVCF_TEXT;
  column.pszText = header;
  column.cchTextMax = 64;
  ASSERT_TRUE(SendMessageW(List(), LVM_GETCOLUMNW, 3, reinterpret_cast<LPARAM>(&column)));
  EXPECT_STREQ(header, L"Dateien");
}

TEST_F(SettingsCommandTest, CancelAndTheLanguageInUseChangeNothing) {
  TheApp().m_strLangFile = u"English.txt";
  Open();
  RunSettings(L"German (Deutsch)", IDCANCEL);
  RunSettings(L"", IDOK);                    // opens on English: hands back "English", which is in use
  RunSettings(L"English (English)", IDOK);   // "English.txt" is in use
  EXPECT_EQ(TheApp().m_strLangFile, u"English.txt");
  EXPECT_EQ(LangText(u"IDS_UP"), u"Go up");  // the fixture's table was never reloaded
  EXPECT_EQ(profile::GetString(u"LangFile", u"unset"), u"unset");
}

TEST_F(SettingsCommandTest, OkWithNothingChosenBeforeAnyChoiceKeepsEnglish) {
  TheApp().m_strLangFile.clear();  // a first start: English loaded, no saved choice
  Open();
  RunSettings(L"", IDOK);
  EXPECT_EQ(TheApp().m_strLangFile, u"");
  EXPECT_EQ(LangText(u"IDS_UP"), u"Go up");  // no file ".txt" was loaded over it
  EXPECT_EQ(ItemText(IDC_UP), u"Go up");
  EXPECT_EQ(profile::GetString(u"LangFile", u"unset"), u"unset");
}

// At start the saved language is loaded; a saved language whose file is gone
// starts as English, as if none were saved, and its stored name stays.
TEST_F(SettingsCommandTest, AtStartASavedLanguageWithoutItsFileStartsInEnglish) {
  const struct {
    const char16_t* saved;
    const char16_t* inUse;
    const char16_t* upCaption;
  } cases[] = {
      {u"German", u"German.txt", u"Hoch"},
      {u"German.txt", u"German.txt", u"Hoch"},
      {u"Klingon", u"", u"Up"},  // no Klingon.txt in the folder
  };
  MakeSample(m_tree);
  for (const auto& c : cases) {
    SCOPED_TRACE(W(c.saved));
    profile::WriteString(u"LangFile", c.saved);
    TheApp().InitLanguage();
    EXPECT_EQ(TheApp().m_strLangFile, c.inUse);
    EXPECT_EQ(profile::GetString(u"LangFile"), c.saved);
    Open(m_tree.Root());
    EXPECT_EQ(ItemText(IDC_UP), c.upCaption);
    EXPECT_TRUE(ItemText(IDC_TOTAL).starts_with(LangText(u"IDS_TOTAL")));
    EXPECT_FALSE(LangText(u"IDS_TOTAL").empty());
    m_dlg.reset();
  }
}

// Run without any language file (no language folder at all), the program speaks
// its built-in English: every text, the About entry and the totals line are there,
// and Settings lists English, whose file Edit writes out.
TEST_F(SettingsCommandTest, WithoutAnyLanguageFileEveryTextIsTheBuiltInEnglish) {
  std::filesystem::remove_all(m_dir.File("Inter"));
  profile::WriteString(u"LangFile", u"German");
  TheApp().InitLanguage();
  EXPECT_EQ(TheApp().m_strLangFile, u"");
  EXPECT_EQ(LangText(u"IDS_TOTAL"), u"Total:");
  MakeSample(m_tree);
  Open(m_tree.Root());
  EXPECT_EQ(ItemText(IDC_TOTAL), u"Total: 3,050 / 3 / 5");
  EXPECT_EQ(ItemText(IDC_UP), u"Up");
  wchar_t about[64] = {};
  GetMenuStringW(GetSystemMenu(Main(), FALSE), IDM_ABOUTBOX, about, 64, MF_BYCOMMAND);
  EXPECT_STREQ(about, L"About Tallyra");

  std::vector<std::wstring> entries;
  testing_win::Answerer answerer(
      [&](DWORD thread) {
        const HWND box = testing_win::WaitForDialog(thread, {Main()});
        if (!box) return;
        const HWND list = GetDlgItem(box, IDC_LANGLIST);
        const int count = static_cast<int>(SendMessageW(list, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
          wchar_t text[128] = {};
          SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
          entries.emplace_back(text);
        }
        testing_win::PressButton(box, IDCANCEL);
        testing_win::WaitUntilGone(box);
      },
      {Main()});
  Click(IDC_SETTINGS);
  EXPECT_TRUE(answerer.Finish().empty());
  EXPECT_EQ(entries, (std::vector<std::wstring>{L"English (English)"}));
}
