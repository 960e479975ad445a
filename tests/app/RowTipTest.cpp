// A red row's tip text: each reason in the interface language with its paths,
// the built-in English where a language has no text, the system's words for
// any other failure.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "app/RowTip.h"
#include "scan/FolderNode.h"
#include "tests/app/ShippedLanguage.h"
#include "tests/support/SystemErrorCodes.h"

namespace {

using namespace testing_codes;

using Kind = ScanProblem::Kind;

std::u16string Tip(const ScanProblem& problem, const LanguageTable& table) {
  return RowTipText(
      problem, [&table](std::u16string_view key, std::u16string_view english) { return table.LookupOr(key, english); },
      [](int) { return std::u16string(u"Data error. "); });
}

const struct {
  ScanProblem problem;
  std::u16string_view english;
  std::u16string_view german;
  std::u16string_view french;
} kCases[] = {
    {{Kind::kFolder, u"R/a/secret", kDenied}, u"Access denied: R/a/secret", u"Zugriff verweigert: R/a/secret",
     u"Accès refusé\u00a0: R/a/secret"},
    {{Kind::kEntry, u"R/a/file", kDenied}, u"Access denied: R/a/file", u"Zugriff verweigert: R/a/file",
     u"Accès refusé\u00a0: R/a/file"},
    {{Kind::kLoop, u"R/a/up", 0, u"R"}, u"R/a/up leads back up to R", u"R/a/up führt zurück nach oben zu R",
     u"R/a/up ramène plus haut, à R"},
    {{Kind::kFolder, u"R/gone", kNotFound}, u"Gone or no longer a folder: R/gone",
     u"Verschwunden oder kein Ordner mehr: R/gone", u"Disparu ou n’est plus un dossier\u00a0: R/gone"},
    {{Kind::kFolder, u"R/deep", kTooLong}, u"Path too long: R/deep", u"Pfad zu lang: R/deep",
     u"Chemin trop long\u00a0: R/deep"},
    // The system's words without their final period; a path holding "%2" stays as it is.
    {{Kind::kListing, u"R/%2", kDiskError}, u"Could not be read: R/%2 (Data error)", u"Nicht lesbar: R/%2 (Data error)",
     u"Illisible\u00a0: R/%2 (Data error)"},
    // No code at all: the system has no words for it.
    {{Kind::kFolder, u"R/empty", 0}, u"Could not be read: R/empty (?)", u"Nicht lesbar: R/empty (?)",
     u"Illisible\u00a0: R/empty (?)"},
};

}  // namespace

TEST(RowTip, EachReasonInEachShippedLanguage) {
  const LanguageTable english = ShippedLanguage("English.txt");
  const LanguageTable german = ShippedLanguage("German.txt");
  const LanguageTable french = ShippedLanguage("French.txt");
  const LanguageTable none;  // a language file without these keys: the built-in English
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.problem.path.begin(), c.problem.path.end()));
    EXPECT_EQ(Tip(c.problem, english), c.english);
    EXPECT_EQ(Tip(c.problem, none), c.english);
    EXPECT_EQ(Tip(c.problem, german), c.german);
    EXPECT_EQ(Tip(c.problem, french), c.french);
  }
}

// A row whose folder is a link says so, entered or kept, in each language.
TEST(RowTip, ALinkToAFolderSaysSo) {
  const struct {
    bool entered;
    const char* file;
    std::u16string_view tip;
  } cases[] = {
      {true, "English.txt", u"R/l is a link to a folder: what it leads to counts here again"},
      {false, "English.txt", u"R/l is a link to a folder, not entered"},
      {true, "German.txt", u"R/l ist eine Verknüpfung zu einem Ordner: was sie erreicht, zählt hier noch einmal"},
      {false, "German.txt", u"R/l ist eine Verknüpfung zu einem Ordner, nicht betreten"},
      {true, "French.txt", u"R/l est un lien vers un dossier\u00a0: ce qu’il désigne compte ici une fois de plus"},
      {false, "French.txt", u"R/l est un lien vers un dossier, non parcouru"},
  };
  const LanguageTable none;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const LanguageTable table = ShippedLanguage(c.file);
    const auto text = [&table](std::u16string_view key, std::u16string_view english) {
      return table.LookupOr(key, english);
    };
    EXPECT_EQ(LinkTipText(u"R/l", c.entered, text), c.tip);
    if (std::string(c.file) == "English.txt") {
      const auto builtIn = [&none](std::u16string_view key, std::u16string_view english) {
        return none.LookupOr(key, english);
      };
      EXPECT_EQ(LinkTipText(u"R/l", c.entered, builtIn), c.tip);
    }
  }
}
