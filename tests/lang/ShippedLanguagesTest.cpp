// Every language file that ships in lang/files against English.txt: the same
// keys (a key added later without its translations fails here), the names the
// settings dialog lists, placeholders, "..." on buttons that open a dialog, the
// program's own terms quoted the same way, and bytes that read alike in every
// ANSI code page.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/Text.h"
#include "lang/LanguageFiles.h"
#include "lang/LanguageTable.h"
#include "tests/support/LangTestFiles.h"

namespace {

namespace fs = std::filesystem;

fs::path LanguageFolder() { return fs::path(langtest::SourcePath("lang/files")); }

std::vector<fs::path> ShippedFiles() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(LanguageFolder())) {
    if (entry.is_regular_file() && entry.path().extension() == ".txt") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string Name(const fs::path& file) { return file.filename().string(); }

std::map<std::u16string, std::u16string> Load(const fs::path& file) {
  LanguageTable table;
  EXPECT_TRUE(LoadLanguageFileFromPath(table, file.u16string()).opened) << Name(file);
  return {table.Entries().begin(), table.Entries().end()};
}

// The file's lines, decoded from ASCII or from UTF-16LE after its byte-order
// mark; a fault is reported and ends the list.
std::vector<std::u16string> RawLines(const fs::path& file) {
  const std::string bytes = langtest::ReadBytes(file);
  std::u16string text;
  if (bytes.starts_with(langtest::kMark)) {
    EXPECT_EQ(bytes.size() % 2, 0u) << "an odd byte at the end";
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                           (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
  } else {
    // 8-bit files are read in the system's ANSI code page: only ASCII reads the same everywhere.
    for (size_t i = 0; i < bytes.size(); ++i) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      EXPECT_LT(b, 0x80) << "8-bit file with a non-ASCII byte at " << i << "; write it as UTF-16LE";
      if (b >= 0x80) return {};
      text.push_back(static_cast<char16_t>(b));
    }
  }
  std::vector<std::u16string> lines;
  EXPECT_TRUE(text.ends_with(u"\r\n")) << "the last line has no CR LF";
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(u'\n', start);
    if (end == std::u16string::npos) end = text.size();
    std::u16string line = text.substr(start, end - start);
    const bool crlf = end < text.size() && !line.empty() && line.back() == u'\r';
    EXPECT_TRUE(crlf) << "line " << lines.size() + 1 << " does not end in CR LF";
    if (crlf) line.pop_back();
    EXPECT_EQ(line.find(u'\r'), std::u16string::npos) << "a bare CR in line " << lines.size() + 1;
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// The key a line sets, or empty for comments and lines without a key.
std::u16string KeyOf(const std::u16string& line) {
  LanguageTable one;
  ApplyLanguageLine(one, line);
  return one.Size() == 1 ? one.Entries().begin()->first : std::u16string();
}

// "%1", "%2"... in the order they stand.
std::multiset<std::u16string> Placeholders(const std::u16string& text) {
  std::multiset<std::u16string> found;
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'%') continue;
    size_t end = i + 1;
    while (end < text.size() && text[end] >= u'0' && text[end] <= u'9') ++end;
    if (end > i + 1) found.insert(text.substr(i, end - i));
  }
  return found;
}

std::string Narrow(const std::u16string& text) { return text::ToUtf8(text); }

TEST(ShippedLanguages, TheFolderHoldsEnglishAndItsTranslations) {
  std::vector<std::string> names;
  for (const auto& file : ShippedFiles()) names.push_back(Name(file));
  for (const char* expected : {"English.txt", "French.txt", "German.txt"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
  }
}

TEST(ShippedLanguages, EveryFileHasExactlyTheKeysOfEnglish) {
  const auto english = Load(LanguageFolder() / "English.txt");
  ASSERT_FALSE(english.empty());
  for (const auto& file : ShippedFiles()) {
    SCOPED_TRACE(Name(file));
    const auto texts = Load(file);
    for (const auto& [key, text] : english) {
      EXPECT_TRUE(texts.count(key)) << "no text for " << Narrow(key);
    }
    for (const auto& [key, text] : texts) {
      EXPECT_TRUE(english.count(key)) << Narrow(key) << " is not a key of English.txt";
      EXPECT_FALSE(text.empty()) << Narrow(key) << " has an empty text";
    }
  }
}

TEST(ShippedLanguages, EachKeyStandsOnceInAFileOfCrLfLinesThatReadsTheSameInEveryCodePage) {
  for (const auto& file : ShippedFiles()) {
    SCOPED_TRACE(Name(file));
    std::set<std::u16string> seen;
    for (const auto& line : RawLines(file)) {
      const std::u16string key = KeyOf(line);
      if (key.empty()) {
        EXPECT_TRUE(line.empty() || line[0] == u'#') << "a line that sets nothing: " << Narrow(line);
        continue;
      }
      EXPECT_TRUE(seen.insert(key).second) << Narrow(key) << " twice: the later text would hide the first";
    }
  }
}

// The settings dialog lists a file by its two name lines and hands back the
// English name with ".txt": that must name the file itself.
TEST(ShippedLanguages, EachFileIsListedUnderItsOwnFileName) {
  for (const auto& file : ShippedFiles()) {
    SCOPED_TRACE(Name(file));
    const auto names = langfiles::ReadLanguageNames(file.u16string());
    ASSERT_TRUE(names.has_value());
    EXPECT_EQ(names->english + u".txt", file.filename().u16string());
    EXPECT_FALSE(names->own.empty());
    EXPECT_EQ(langfiles::ChoiceOfEntry(langfiles::EntryText(*names)), file.filename().u16string());
  }
}

TEST(ShippedLanguages, TranslationsKeepPlaceholdersEllipsesAndQuotedTerms) {
  const auto english = Load(LanguageFolder() / "English.txt");
  for (const auto& file : ShippedFiles()) {
    SCOPED_TRACE(Name(file));
    const auto texts = Load(file);
    for (const auto& [key, source] : english) {
      const auto found = texts.find(key);
      if (found == texts.end()) continue;  // told by the test of the keys
      const std::u16string& translation = found->second;
      SCOPED_TRACE(Narrow(key));
      EXPECT_EQ(Placeholders(translation), Placeholders(source)) << Narrow(translation);
      EXPECT_EQ(translation.ends_with(u"..."), source.ends_with(u"...")) << Narrow(translation);
      // A text that quotes another key's text ("Ignore errors" in the error
      // message) names the control the user sees, in that language's words.
      for (const auto& [other, otherSource] : english) {
        if (other == key || source.find(u"\"" + otherSource + u"\"") == std::u16string::npos) continue;
        const auto otherTranslation = texts.find(other);
        if (otherTranslation == texts.end()) continue;
        EXPECT_NE(translation.find(otherTranslation->second), std::u16string::npos)
            << Narrow(translation) << " does not name " << Narrow(otherTranslation->second);
      }
    }
  }
}

}  // namespace
