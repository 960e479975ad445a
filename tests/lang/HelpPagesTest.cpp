// The help pages against the program's English interface: what a page quotes
// of the window is the window's text, and what the window no longer does is no
// longer claimed.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "core/Text.h"
#include "lang/LanguageTable.h"
#include "tests/support/LangTestFiles.h"

namespace {

std::string Page(const char* name) {
  return langtest::ReadBytes(std::filesystem::path(langtest::SourcePath(std::string("help/") + name)));
}

std::string English(const char16_t* key) {
  LanguageTable table;
  LoadLanguageFileFromPath(table, langtest::SourcePath("lang/files/English.txt"));
  return text::ToUtf8(table.Lookup(key));
}

}  // namespace

TEST(HelpPages, QuoteTheWindowsOwnTexts) {
  const struct {
    const char* page;
    std::string quoted;
  } cases[] = {
      {"scanning.htm", "<b>" + English(u"IDS_STOP") + "</b>"},
      {"scanning.htm", "\"" + English(u"IDS_STOPPED") + "\""},
      {"scanning.htm", "<b>" + English(u"IDS_REFRESH") + "</b>"},
      {"errors.htm", English(u"IDS_IGNOREER")},
      {"scanning.htm", "<b>" + English(u"IDS_SKIPLINKS") + "</b>"},
      {"index.htm", "F1"},
      // The row menu, in the menu's words, and the tip over a cut-off path.
      {"list.htm", "<b>" + English(u"IDS_OPEN") + "</b>"},
      {"list.htm", "<b>" + English(u"IDS_SHOWINEXPLORER") + "</b>"},
      {"list.htm", "<b>" + English(u"IDS_COPYPATH") + "</b>"},
      {"list.htm", "<b>" + English(u"IDS_PROPERTIES") + "</b>"},
      {"list.htm", "Shift+F10"},
      {"list.htm", "<b>" + English(u"IDS_COLSHARE") + "</b>"},
      {"list.htm", "<b>" + English(u"IDS_COLFILES") + "</b>"},
      {"list.htm", "<b>" + English(u"IDS_COLFOLDERS") + "</b>"},
      {"list.htm", "<b>" + English(u"IDS_COLDISKSIZE") + "</b>"},
      {"list.htm", "<b>" + English(u"IDS_COLCHANGED") + "</b>"},
      {"reports.htm", "<b>" + English(u"IDS_CSVFILE") + "</b>"},
      {"troubleshooting.htm", "tip"},
      // The window's keys.
      {"navigation.htm", "Backspace, Alt+Up"},
      {"navigation.htm", "F5"},
      {"navigation.htm", "Ctrl+S"},
      {"navigation.htm", "Ctrl+P"},
      {"navigation.htm", "Ctrl+A"},
      {"navigation.htm", "Ctrl+C"},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(c.quoted.empty());
    EXPECT_NE(Page(c.page).find(c.quoted), std::string::npos) << c.page << " does not say " << c.quoted;
  }
}

// The example of the progress line reads as the program writes it.
TEST(HelpPages, TheProgressLineExampleFollowsThePattern) {
  std::string pattern = English(u"IDS_SCANNING");
  for (const auto& [placeholder, shape] : {std::pair<std::string, std::string>{"%1", "[0-9]+"}, {"%2", "[0-9]+"},
                                           {"%3", "[0-9]{1,3}(,[0-9]{3})*"}, {"%4", "[A-Z]:(\\\\[^\\\\<]+)+"}}) {
    pattern.replace(pattern.find(placeholder), placeholder.size(), shape);
  }
  EXPECT_TRUE(std::regex_search(Page("scanning.htm"), std::regex("<code>" + pattern + "</code>"))) << pattern;
}

// The examples of a red row's tip read as the program writes each reason.
TEST(HelpPages, TheRedRowTipExamplesFollowTheTexts) {
  const std::string path = "[A-Z]:(\\\\[^\\\\<]+)+";
  for (const char16_t* key : {u"IDS_WHYDENIED", u"IDS_WHYLOOP", u"IDS_WHYVANISHED", u"IDS_WHYTOOLONG", u"IDS_WHYUNREADABLE"}) {
    std::string pattern = English(key);
    ASSERT_FALSE(pattern.empty());
    for (const char* special : {"(", ")"}) {
      for (size_t at = pattern.find(special); at != std::string::npos; at = pattern.find(special, at + 2)) {
        // One character, not the string "\\": GCC 12 at -O3 warns falsely
        // (restrict) on inserting a string literal into a string.
        pattern.insert(at, 1, '\\');
      }
    }
    pattern.replace(pattern.find("%1"), 2, path);
    if (const size_t second = pattern.find("%2"); second != std::string::npos) pattern.replace(second, 2, ".+");
    EXPECT_TRUE(std::regex_search(Page("troubleshooting.htm"), std::regex("<code>" + pattern + "</code>"))) << pattern;
  }
}

TEST(HelpPages, ClaimNothingTheWindowDoesNotDo) {
  const struct {
    const char* page;
    const char* claim;
  } cases[] = {
      {"scanning.htm", "does not\r\nrespond"},  // the window answers while it scans
      {"scanning.htm", "does not respond"},
      {"troubleshooting.htm", "shown whole in the list"},  // the list cuts long paths; a tip shows them
  };
  for (const auto& c : cases) EXPECT_EQ(Page(c.page).find(c.claim), std::string::npos) << c.page << ": " << c.claim;
}
