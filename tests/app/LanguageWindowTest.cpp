// The main window in each shipped translation, read the way the user reads it:
// button and check-box captions, every column's header, the About entry of the window
// menu and the totals line show the language's texts, none of them English, and
// every caption fits its control.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/Resource.h"
#include "app/TallyraApp.h"
#include "core/Text.h"
#include "core/WideText.h"
#include "lang/LanguageTable.h"
#include "tests/app/DialogFixture.h"
#include "tests/support/CaptionFit_win.h"
#include "tests/app/ShippedLanguage.h"
#include "tests/support/LangTestFiles.h"
#include "win/Profile.h"

namespace {

// The captions to check, each with the key of its text. The test walks this table and not the
// window, so a new button or check box is covered only once it is added here.
const struct {
  int id;
  const char16_t* key;
} kCaptions[] = {
    {IDC_UP, u"IDS_UP"},           {IDC_REFRESH, u"IDS_REFRESH"}, {IDC_IGNOREERR, u"IDS_IGNOREER"},
    {IDC_SKIPLINKS, u"IDS_SKIPLINKS"},
    {IDC_PRINT, u"IDS_PRINT"},     {IDC_SAVE, u"IDS_SAVE"},       {IDC_SETTINGS, u"IDS_SETTINGS"},
    {IDOK, u"IDS_EXIT"},
};

// What a translation may share with English because the language uses the same word.
bool SameWordInBoth(const std::string& file, const std::u16string& text) {
  // The comparison is exact and for one language only. Another word that a language shares with
  // English has to be added here, or ExpectTranslated reports it as still English.
  return file == "German.txt" && text == u"Name";
}

class LanguageWindowTest : public DialogTest, public testing::WithParamInterface<const char*> {
 protected:
  // The language is put in place before a test calls Open, so the window is built with it. An
  // empty table fails the ASSERT, and GoogleTest then does not run the test's body.
  void SetUp() override {
    DialogTest::SetUp();
    m_english = ShippedLanguage("English.txt");
    TheApp().m_languageTable = ShippedLanguage(GetParam());
    ASSERT_GT(TheApp().m_languageTable.Size(), 0u);
  }

  // Asks the list's header control for the text. A missing column gives a marker that no
  // translation matches, so the failure names its cause instead of showing an empty string.
  std::u16string Header(int column) {
    const HWND header = reinterpret_cast<HWND>(SendMessageW(List(), LVM_GETHEADER, 0, 0));
    wchar_t buffer[256] = {};
    HDITEMW item{};
    item.mask = HDI_TEXT;
    item.pszText = buffer;
    item.cchTextMax = 256;
    if (!SendMessageW(header, HDM_GETITEMW, column, reinterpret_cast<LPARAM>(&item))) return u"(no column)";
    return U(buffer);
  }

  std::u16string AboutEntry() {
    wchar_t buffer[256] = {};
    // FALSE asks for the window's own copy of the system menu. TRUE would reset the menu to the
    // default one and drop the About entry. If the entry is missing, the buffer stays empty.
    GetMenuStringW(GetSystemMenu(Main(), FALSE), IDM_ABOUTBOX, buffer, 256, MF_BYCOMMAND);
    return U(buffer);
  }

  // The text is the translation's, and not the English one.
  void ExpectTranslated(const std::u16string& shown, const char16_t* key) {
    const std::u16string& translation = LangText(key);
    EXPECT_EQ(shown, translation) << text::ToUtf8(std::u16string(key));
    // Matching the table is not enough, since a translation file may itself still hold the English
    // text. The English run skips this part, because there both texts are the same.
    if (std::string(GetParam()) != "English.txt" && !SameWordInBoth(GetParam(), shown)) {
      EXPECT_NE(shown, m_english.Lookup(key)) << text::ToUtf8(std::u16string(key)) << " is still English";
    }
  }

  // Kept apart from the application's table, which holds the language under test.
  LanguageTable m_english;
};

TEST_P(LanguageWindowTest, EveryTextOfTheWindowIsTheLanguagesAndFitsItsControl) {
  m_tree.File(u"one.bin", 1000);
  m_tree.Folder(u"sub");
  m_tree.File(u"sub\\two.bin", 2000);
  // Every column of the column menu shown.
  ASSERT_TRUE(profile::WriteString(u"Columns", u"share:60,files:60,folders:60,disksize:60,changed:60"));
  // The column setting must be stored before this call for the window to come up with all seven
  // columns.
  Open(m_tree.Root());
  for (const auto& caption : kCaptions) {
    const std::u16string shown = ItemText(caption.id);
    ExpectTranslated(shown, caption.key);
    const HWND control = GetDlgItem(Main(), caption.id);
    EXPECT_TRUE(testing_win::CaptionFits(control)) << text::ToUtf8(shown) << ": " << testing_win::CaptionWidth(control)
                                                   << " pixels in " << testing_win::CaptionRoom(control);
  }
  // Name and size are columns 0 and 1; columns 2 to 6 follow in the order in which the setting
  // lists them.
  ExpectTranslated(Header(0), u"IDS_NAME");
  ExpectTranslated(Header(1), u"IDS_SIZE");
  ExpectTranslated(Header(2), u"IDS_COLSHARE");
  ExpectTranslated(Header(3), u"IDS_COLFILES");
  ExpectTranslated(Header(4), u"IDS_COLFOLDERS");
  ExpectTranslated(Header(5), u"IDS_COLDISKSIZE");
  ExpectTranslated(Header(6), u"IDS_COLCHANGED");
  ExpectTranslated(AboutEntry(), u"IDS_ABOUTBOX");

  const std::u16string total = ItemText(IDC_TOTAL);
  // 1000 + 2000 bytes, one folder, two files. The thousands are grouped with a comma in every
  // language.
  EXPECT_EQ(total, LangText(u"IDS_TOTAL") + u" 3,000 / 1 / 2");
  if (std::string(GetParam()) != "English.txt") {
    // Only the start is compared, because the counts after the label are the same in all
    // languages.
    EXPECT_FALSE(total.starts_with(m_english.Lookup(u"IDS_TOTAL"))) << text::ToUtf8(total);
  }
}

INSTANTIATE_TEST_SUITE_P(ShippedLanguages, LanguageWindowTest, testing::Values("English.txt", "German.txt", "French.txt"),
                         [](const testing::TestParamInfo<const char*>& language) {
                           const std::string file = language.param;
                           // GoogleTest allows no dot in a test's name, so "German.txt" becomes
                           // "German".
                           return file.substr(0, file.find('.'));
                         });

}  // namespace
