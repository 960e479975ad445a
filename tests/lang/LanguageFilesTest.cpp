// The language folder's file rules on real files: the names a file declares,
// list entries and choices, the rewrite of a new language, and typed names.
#include <gtest/gtest.h>

#include <filesystem>

#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#endif

#include "core/Text.h"
#include "lang/LanguageFiles.h"
#include "tests/support/LangTestFiles.h"

using langfiles::LanguageNames;
using langfiles::NameProblem;
using langtest::kMark;
using langtest::ReadBytes;
using langtest::TempDir;
using langtest::Utf16Le;
using langtest::WriteBytes;

namespace langfiles {
// googletest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of
// LanguageNames. A failed comparison then prints the pair readably, such as {German / Deutsch},
// also when it sits inside an optional.
void PrintTo(const LanguageNames& names, std::ostream* os);
void PrintTo(const LanguageNames& names, std::ostream* os) {
  *os << "{" << text::ToUtf8(names.english) << " / " << text::ToUtf8(names.own) << "}";
}
}  // namespace langfiles

// Both names must be found, or the file is no language file and the result is nullopt. Order
// matters for repeated keys: in A, B, C the second IDS_LANG comes while the own name is still
// missing, so B wins; in A, C, Later the pair is complete at C and Later is not looked at.
TEST(LanguageNamesTest, ANameLineOfEachKindListsTheFile) {
  const struct {
    const char* what;
    std::string bytes;
    std::optional<LanguageNames> expected;
  } cases[] = {
      {"both lines, tabs", "IDS_LANG\tGerman\r\nIDS_LANGORIG\tDeutsch\r\nIDS_UP\tHoch\r\n",
       LanguageNames{u"German", u"Deutsch"}},
      {"blanks and trimming", "IDS_LANGORIG   Francais  \nIDS_LANG French\n", LanguageNames{u"French", u"Francais"}},
      {"a later line replaces an earlier one", "IDS_LANG A\nIDS_LANG B\nIDS_LANGORIG C\n", LanguageNames{u"B", u"C"}},
      {"reading stops once both are seen", "IDS_LANG A\nIDS_LANGORIG C\nIDS_LANG Later\n", LanguageNames{u"A", u"C"}},
      {"only the English name", "IDS_LANG German\nIDS_UP Hoch\n", std::nullopt},
      {"only the own name", "IDS_LANGORIG Deutsch\n", std::nullopt},
      {"longer keys are other keys", "IDS_LANGNAME x\nIDS_LANGNAMEORIG y\n", std::nullopt},
      {"comments match nothing", "#IDS_LANG German\n#IDS_LANGORIG Deutsch\n", std::nullopt},
      {"a key without a text", "IDS_LANG\r\nIDS_LANGORIG\r\n", std::nullopt},
      {"a blank before the key makes it empty", " IDS_LANG A\nIDS_LANGORIG B\n", std::nullopt},
      {"empty file", "", std::nullopt},
  };
  TempDir dir;
  for (const auto& c : cases) {
    WriteBytes(dir.File("lang.txt"), c.bytes);
    EXPECT_EQ(langfiles::ReadLanguageNames(dir.U16("lang.txt")), c.expected) << c.what;
  }
  // The Greek letters do not exist in Windows-1252, so the expected names come out only if the
  // mark is recognized and the rest is decoded as UTF-16LE.
  WriteBytes(dir.File("wide.txt"), kMark + Utf16Le(u"IDS_LANG\tGreek\r\nIDS_LANGORIG\t\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC\r\n"));
  EXPECT_EQ(langfiles::ReadLanguageNames(dir.U16("wide.txt")), (LanguageNames{u"Greek", u"\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC"}));
  // A folder may carry a name that looks like a language file. It has to give nullopt just as a
  // missing file does, without an exception, which would fail the test.
  std::filesystem::create_directory(dir.File("folder.txt"));
  EXPECT_EQ(langfiles::ReadLanguageNames(dir.U16("folder.txt")), std::nullopt);
  EXPECT_EQ(langfiles::ReadLanguageNames(dir.U16("missing.txt")), std::nullopt);
}

// The two functions are not inverses. The choice is cut at the first blank followed by a
// parenthesis, so "Chinese (Simplified)" shrinks to Chinese.txt, while "Odd(name) (x)" keeps its
// first parenthesis because no blank stands before it.
TEST(LanguageNamesTest, EntriesShowBothNamesAndChooseTheEnglishNameUpToTheFirstParenthesis) {
  EXPECT_EQ(langfiles::EntryText({u"German", u"Deutsch"}), u"German (Deutsch)");
  const struct {
    std::u16string entry, choice;
  } cases[] = {
      {u"German (Deutsch)", u"German.txt"},
      {u"Chinese (Simplified) (\u4E2D\u6587)", u"Chinese.txt"},  // the English name's own " (" cuts it short
      {u"Odd(name) (x)", u"Odd(name).txt"},
      {u"NoParenthesis", u"NoParenthesis.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(langfiles::ChoiceOfEntry(c.entry), c.choice) << text::ToUtf8(c.entry);
}

// The key has to match whole and in the first column: IDS_LANGNAME, IDS_LANGX and the indented
// line stay as they are. A bare IDS_LANG without a text is replaced too, and so is a second
// IDS_LANG line. The number and order of the lines do not change.
TEST(LanguageNamesTest, OnlyTheTwoNameLinesAreReplaced) {
  const std::vector<std::u16string> lines = {
      u"# IDS_LANG comment",  u"IDS_LANG\tEnglish",      u"IDS_LANGORIG English", u"IDS_LANGNAME\tLanguage name:",
      u"IDS_LANGNAMEORIG\tx", u"IDS_LANG",               u"IDS_LANGX y",          u" IDS_LANG indented",
      u"IDS_UP\tUp",
  };
  const std::vector<std::u16string> expected = {
      u"# IDS_LANG comment",  u"IDS_LANG\t\tDutch",      u"IDS_LANGORIG\t\tNederlands", u"IDS_LANGNAME\tLanguage name:",
      u"IDS_LANGNAMEORIG\tx", u"IDS_LANG\t\tDutch",      u"IDS_LANGX y",                u" IDS_LANG indented",
      u"IDS_UP\tUp",
  };
  EXPECT_EQ(langfiles::WithNames(lines, {u"Dutch", u"Nederlands"}), expected);
}

TEST(LanguageRewriteTest, AnAnsiCopyBecomesUtf16WithCrLfOnEveryLineAndTheNewNames) {
  TempDir dir;
  // The last line has no line end; one line ends in a bare LF.
  WriteBytes(dir.File("Dutch.txt"),
             "# texts\r\nIDS_LANG\tEnglish\r\nIDS_LANGORIG\tEnglish\nIDS_LANGNAME\tLanguage name (in English):\r\n"
             "IDS_UP\tUp");
  ASSERT_TRUE(langfiles::RewriteNames(dir.U16("Dutch.txt"), {u"Dutch", u"Nederlands"}));
  // The whole file is compared byte for byte, which pins the mark, the encoding and the line ends
  // together with the names.
  EXPECT_EQ(ReadBytes(dir.File("Dutch.txt")),
            kMark + Utf16Le(u"# texts\r\nIDS_LANG\t\tDutch\r\nIDS_LANGORIG\t\tNederlands\r\n"
                            u"IDS_LANGNAME\tLanguage name (in English):\r\nIDS_UP\tUp\r\n"));
}

// The new names make the file shorter: Flemish is two characters longer than Dutch, Vlaams four
// shorter than Nederlands, so two UTF-16 units, or 4 bytes, fall away. Writing over the old bytes
// without cutting the file would leave the old ending behind.
TEST(LanguageRewriteTest, RewritingAUtf16FileKeepsItsOtherLinesAndLength) {
  TempDir dir;
  const std::u16string before =
      u"IDS_LANG\t\tDutch\r\nIDS_UP\tOmhoog \u20AC\r\nIDS_LANGORIG\t\tNederlands\r\nIDS_EXIT\tAfsluiten with a long text that "
      u"makes the file longer than what replaces it\r\n";
  WriteBytes(dir.File("Dutch.txt"), kMark + Utf16Le(before));
  ASSERT_TRUE(langfiles::RewriteNames(dir.U16("Dutch.txt"), {u"Flemish", u"Vlaams"}));
  EXPECT_EQ(ReadBytes(dir.File("Dutch.txt")),
            kMark + Utf16Le(u"IDS_LANG\t\tFlemish\r\nIDS_UP\tOmhoog \u20AC\r\nIDS_LANGORIG\t\tVlaams\r\nIDS_EXIT\tAfsluiten "
                            u"with a long text that makes the file longer than what replaces it\r\n"));
}

// Opening the path for writing would create an empty None.txt before the failure shows, so the
// folder is checked as well as the result.
TEST(LanguageRewriteTest, AMissingFileIsNotCreated) {
  TempDir dir;
  EXPECT_FALSE(langfiles::RewriteNames(dir.U16("None.txt"), {u"None", u"None"}));
  EXPECT_FALSE(std::filesystem::exists(dir.File("None.txt")));
}

#ifndef _WIN32
// A disk that fills up while a translation is rewritten (the file size limit
// refuses writes past it, as a full disk would): the translation stays whole.
TEST(LanguageRewriteTest, AWriteErrorLeavesTheTranslationAsItWas) {
  TempDir dir;
  std::u16string translation = u"IDS_LANG\t\tDutch\r\nIDS_LANGORIG\t\tNederlands\r\n";
  // The 40 lines of 70 characters bring the text to 2843 characters, about 5.7 KB as UTF-16. That
  // is far above the 1000 bytes allowed below, so the write breaks off part of the way.
  for (int i = 0; i < 40; ++i) translation += u"IDS_TEXT" + std::u16string(60, u'v') + u"\r\n";
  const std::string before = kMark + Utf16Le(translation);
  WriteBytes(dir.File("Dutch.txt"), before);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // Exceeding the limit raises SIGXFSZ, which ends the process by default. With the signal
  // ignored, the write fails with an error instead, and that is the case under test.
  auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  // Only the soft limit is lowered. The hard limit stays as it was, so an ordinary process may
  // raise the soft one again afterwards.
  small.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool rewritten = langfiles::RewriteNames(dir.U16("Dutch.txt"), {u"Flemish", u"Vlaams"});
  // The limit applies to the whole test process, including any report it writes to a file. It is
  // lifted before the checks, and the signal handler comes back only once the limit is gone.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(rewritten);
  EXPECT_EQ(ReadBytes(dir.File("Dutch.txt")), before);
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.File(""))) ++entries;
  EXPECT_EQ(entries, 1u) << "a temporary file was left behind";
}
#endif

// Device names are refused in any case, with an extension (prn.backup), with a trailing blank and
// with a superscript digit, but COM10 has one digit too many to be a device. The length limit
// counts the extension: 251 characters and ".txt" make 255, the longest file name NTFS takes, and
// 252 would make 256. The name with a NUL inside is built with its length of 5, since a plain
// literal would end at the NUL.
TEST(NewLanguageNameTest, OnlyAPlainFileNameIsAccepted) {
  const struct {
    std::u16string name;
    NameProblem problem;
  } cases[] = {
      {u"German", NameProblem::None},
      {u"Brazilian Portuguese", NameProblem::None},
      {u"Chinese (Simplified)", NameProblem::None},
      {u"Fran\u00E7ais.v2", NameProblem::None},
      {u"...", NameProblem::None},  // "....txt" is a plain file of the folder
      {u"console", NameProblem::None},
      {u"COM10", NameProblem::None},
      {u"..\\..\\Windows\\evil", NameProblem::PathSeparator},
      {u"sub/name", NameProblem::PathSeparator},
      {u"\\\\server\\share\\x", NameProblem::PathSeparator},
      {u"..", NameProblem::DotsOnly},
      {u".", NameProblem::DotsOnly},
      {u"C:evil", NameProblem::ForbiddenChar},
      {u"file:stream", NameProblem::ForbiddenChar},
      {u"what?", NameProblem::ForbiddenChar},
      {u"a*b", NameProblem::ForbiddenChar},
      {u"<x>", NameProblem::ForbiddenChar},
      {u"say \"hi\"", NameProblem::ForbiddenChar},
      {u"a|b", NameProblem::ForbiddenChar},
      {u"tab\there", NameProblem::ForbiddenChar},
      {std::u16string(u"nul\0x", 5), NameProblem::ForbiddenChar},
      {u"CON", NameProblem::ReservedDevice},
      {u"con", NameProblem::ReservedDevice},
      {u"Nul", NameProblem::ReservedDevice},
      {u"prn.backup", NameProblem::ReservedDevice},
      {u"AUX ", NameProblem::ReservedDevice},
      {u"com1", NameProblem::ReservedDevice},
      {u"LPT9", NameProblem::ReservedDevice},
      {u"COM\u00B9", NameProblem::ReservedDevice},
      {u"CONOUT$", NameProblem::ReservedDevice},
      {std::u16string(251, u'x'), NameProblem::None},
      {std::u16string(252, u'x'), NameProblem::TooLong},
  };
  for (const auto& c : cases) {
    const NameProblem problem = langfiles::CheckNewLanguageName(c.name);
    EXPECT_EQ(problem, c.problem) << text::ToUtf8(c.name);
    // The text is empty exactly when there is no problem. The table passed here is empty, so this
    // also shows that no refusal is left without words when the language file has none.
    EXPECT_EQ(langfiles::NameProblemText(c.name, problem, LanguageTable()).empty(), problem == NameProblem::None)
        << text::ToUtf8(c.name);
  }
}

// The refusal speaks the interface language, key by key; a language file without
// the keys gives the English of English.txt, and a "%1" in the name stays as typed.
TEST(LanguageFiles, TheRefusalOfANameIsInTheInterfaceLanguage) {
  LanguageTable english;
  LoadLanguageFileFromPath(english, langtest::SourcePath("lang/files/English.txt"));
  const LanguageTable none;
  for (const NameProblem problem : {NameProblem::PathSeparator, NameProblem::DotsOnly, NameProblem::ForbiddenChar,
                                    NameProblem::ReservedDevice, NameProblem::TooLong}) {
    // This ties the built-in English to English.txt: whoever rewords one of these texts in the
    // file has to reword the built-in one too. The problem is passed in, so a single name can
    // serve all five refusals.
    EXPECT_EQ(langfiles::NameProblemText(u"x%1", problem, none), langfiles::NameProblemText(u"x%1", problem, english));
  }
  // The name is put in for "%1" once. A second pass over the result would find the "%1" of the
  // name itself and fill it again.
  EXPECT_EQ(langfiles::NameProblemText(u"CON%1", NameProblem::ReservedDevice, english),
            u"No language was created: \"CON%1\" cannot be the name of a language file. Windows reserves it for a "
            u"device.\n\nType the language's name in English, such as German or Brazilian Portuguese.");

  // Short made-up texts show how the message is put together: the sentence with the name, a blank,
  // the reason, an empty line, the hint.
  LanguageTable own;
  own.Set(u"IDS_BADLANGNAME", u"Name %1 refused.");
  own.Set(u"IDS_BADLANGDOTS", u"Dots.");
  own.Set(u"IDS_BADLANGHINT", u"Hint.");
  EXPECT_EQ(langfiles::NameProblemText(u"..", NameProblem::DotsOnly, own), u"Name .. refused. Dots.\n\nHint.");
}
