// The language-file line grammar, the table and the loader on real files.
#include "lang/LanguageTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>

#include <cerrno>
#endif

#include "tests/support/LangTestFiles.h"
#include "textfile/StdioFile.h"

namespace {

using langtest::TempDir;

struct GrammarCase {
  const char* what;
  std::vector<std::u16string> lines;
  const char16_t* key;        // the key looked at
  std::u16string text;        // its expected text ("" for absent or empty)
  size_t size;                // entries in the table afterwards
};

const GrammarCase kGrammarCases[] = {
    {"tab between key and text", {u"IDS_UP\tGo up"}, u"IDS_UP", u"Go up", 1},
    {"many blanks, trailing blanks", {u"IDS_UP      Go up  "}, u"IDS_UP", u"Go up", 1},
    {"blanks and tabs mixed around the text", {u"IDS_UP \t Up \t"}, u"IDS_UP", u"Up", 1},
    {"tab inside the text becomes a blank", {u"IDS_ERRMES Cannot read\tthe folder"}, u"IDS_ERRMES", u"Cannot read the folder", 1},
    {"inner blanks and tabs stay, as blanks", {u"IDS_X a  b\t\tc"}, u"IDS_X", u"a  b  c", 1},
    {"comment in the first column", {u"#IDS_UP Up", u"# IDS_UP Up"}, u"IDS_UP", u"", 0},
    {"blank before # is no comment but an empty key", {u" #IDS_UP Up"}, u"IDS_UP", u"", 0},
    {"# later in the line is text", {u"IDS_UP Up # not a comment"}, u"IDS_UP", u"Up # not a comment", 1},
    {"key not in the first column", {u" IDS_UP Up", u"\tIDS_UP Up"}, u"IDS_UP", u"", 0},
    {"key alone has no effect", {u"IDS_UP"}, u"IDS_UP", u"", 0},
    {"key alone keeps an earlier text", {u"IDS_UP Up", u"IDS_UP"}, u"IDS_UP", u"Up", 1},
    {"key and blanks only gives the empty text", {u"IDS_UP Up", u"IDS_UP   "}, u"IDS_UP", u"", 1},
    {"empty line", {u""}, u"", u"", 0},
    {"later line wins", {u"IDS_UP Up", u"IDS_REFRESH Refresh", u"IDS_UP Go up"}, u"IDS_UP", u"Go up", 2},
    {"keys are case-sensitive", {u"ids_up Go up"}, u"IDS_UP", u"", 1},
    {"key with a different case is its own key", {u"ids_up Go up"}, u"ids_up", u"Go up", 1},
    {"non-ASCII text", {u"IDS_UP \u00C0 \u4E0A\U0001F4C1"}, u"IDS_UP", u"\u00C0 \u4E0A\U0001F4C1", 1},
};

TEST(LanguageLineGrammar, Cases) {
  for (const auto& c : kGrammarCases) {
    SCOPED_TRACE(c.what);
    LanguageTable table;
    for (const auto& line : c.lines) ApplyLanguageLine(table, line);
    EXPECT_EQ(table.Lookup(c.key), c.text);
    EXPECT_EQ(table.Size(), c.size);
  }
}

TEST(LanguageTable, AbsentAndEmptyLookTheSame) {
  LanguageTable table;
  table.Set(u"IDS_EMPTY", u"");
  EXPECT_EQ(table.Lookup(u"IDS_EMPTY"), u"");
  EXPECT_EQ(table.Lookup(u"IDS_ABSENT"), u"");
  EXPECT_EQ(&table.Lookup(u"IDS_ABSENT"), &table.Lookup(u"IDS_OTHER"));  // one shared empty text, not a temporary
}

// The same language file as an 8-bit Windows-1252 file and as UTF-16LE with a mark.
const std::u16string kContent =
    u"# a comment\r\n"
    u"IDS_LANG\tFrench\r\n"
    u"IDS_LANGORIG  Fran\u00E7ais\n"
    u"IDS_UP Monter\r\n"
    u"\r\n"
    u"IDS_TOTAL  Total :  \r\n"
    u"IDS_ERRMES Dossier\tillisible\n"
    u"IDS_UP  Vers le haut";

std::string Latin1(std::u16string_view text) {
  std::string bytes;
  for (const char16_t c : text) bytes.push_back(static_cast<char>(c));
  return bytes;
}

void ExpectFrenchTable(const LanguageTable& table) {
  EXPECT_EQ(table.Size(), 5u);
  EXPECT_EQ(table.Lookup(u"IDS_LANG"), u"French");
  EXPECT_EQ(table.Lookup(u"IDS_LANGORIG"), u"Fran\u00E7ais");
  EXPECT_EQ(table.Lookup(u"IDS_UP"), u"Vers le haut");
  EXPECT_EQ(table.Lookup(u"IDS_TOTAL"), u"Total :");
  EXPECT_EQ(table.Lookup(u"IDS_ERRMES"), u"Dossier illisible");
}

TEST(LanguageFile, Utf16AndAnsiFilesGiveTheSameTable) {
  TempDir dir;
  std::filesystem::create_directories(dir.File("Inter"));
  langtest::WriteBytes(dir.File("Inter") / "Ansi.txt", Latin1(kContent));
  langtest::WriteBytes(dir.File("Inter") / "Unicode.txt", langtest::kMark + langtest::Utf16Le(kContent));

  LanguageTable ansi;
  LoadLanguageFile(dir.Path().u16string(), ansi, u"Ansi.txt");
  LanguageTable unicode;
  LoadLanguageFile(dir.Path().u16string(), unicode, u"Unicode.txt");
  {
    SCOPED_TRACE("8-bit");
    ExpectFrenchTable(ansi);
  }
  {
    SCOPED_TRACE("UTF-16LE");
    ExpectFrenchTable(unicode);
  }
}

TEST(LanguageFile, MissingFileEmptiesTheTable) {
  TempDir dir;
  std::filesystem::create_directories(dir.File("Inter"));
  langtest::WriteBytes(dir.File("Inter") / "French.txt", Latin1(kContent));
  LanguageTable table;
  LoadLanguageFile(dir.Path().u16string(), table, u"French.txt");
  ASSERT_EQ(table.Size(), 5u);

  LoadLanguageFile(dir.Path().u16string(), table, u"Klingon.txt");
  EXPECT_EQ(table.Size(), 0u);
  EXPECT_EQ(table.Lookup(u"IDS_UP"), u"");

  table.Set(u"IDS_UP", u"Up");
  LoadLanguageFile(dir.File("nowhere").u16string(), table, u"French.txt");  // no such data folder
  EXPECT_EQ(table.Size(), 0u);
}

TEST(LanguageFile, PathIsDataFolderInterAndName) {
  TempDir dir;
  std::filesystem::create_directories(dir.File("Inter"));
  langtest::WriteBytes(dir.File("French.txt"), "IDS_UP Wrong\r\n");  // beside Inter, not in it
  langtest::WriteBytes(dir.File("Inter") / "French.txt", "IDS_UP Monter\r\n");
  LanguageTable table;
  LoadLanguageFile(dir.Path().u16string(), table, u"French.txt");
  EXPECT_EQ(table.Lookup(u"IDS_UP"), u"Monter");

  LoadLanguageFileFromPath(table, dir.U16("French.txt"));
  EXPECT_EQ(table.Lookup(u"IDS_UP"), u"Wrong");
}

TEST(LanguageFile, FolderInPlaceOfTheFileEmptiesTheTable) {
  TempDir dir;
  std::filesystem::create_directories(dir.File("Inter") / "French.txt");
  LanguageTable table;
  table.Set(u"IDS_UP", u"Up");
  LoadLanguageFile(dir.Path().u16string(), table, u"French.txt");
  EXPECT_EQ(table.Size(), 0u);
}

// An 8-bit line longer than one read of the text file class (4095 bytes) is
// still one line: the tail of a long text never sets a key of its own (at
// 4113 bytes the second piece would be "IDS_TOTAL Injected").
TEST(LanguageFile, LongEightBitLinesStayWhole) {
  TempDir dir;
  const std::string tail = " IDS_TOTAL Injected";
  for (const size_t lineBytes : {4094u, 4095u, 4096u, 4113u, 8190u, 8191u, 9000u}) {
    for (const char* end : {"\r\n", "\n", ""}) {
      SCOPED_TRACE(std::to_string(lineBytes) + (*end ? " with a line end" : " at the end of the file"));
      const std::string head = "IDS_ERRMES ";
      const std::string text = std::string(lineBytes - head.size() - tail.size(), 'x') + tail;
      std::string bytes = "IDS_UP Up\r\n" + head + text + end;
      if (*end) bytes += "IDS_SIZE Size\r\n";
      langtest::WriteBytes(dir.File("Long.txt"), bytes);
      LanguageTable table;
      LoadLanguageFileFromPath(table, dir.U16("Long.txt"));
      EXPECT_EQ(table.Lookup(u"IDS_ERRMES"), std::u16string(text.begin(), text.end()));
      EXPECT_EQ(table.Lookup(u"IDS_TOTAL"), u"");
      EXPECT_EQ(table.Lookup(u"IDS_UP"), u"Up");
      EXPECT_EQ(table.Size(), *end ? 3u : 2u);
    }
  }
}

// A language file is a file or a pipe of at most kMostLanguageFileBytes: a
// device is not opened (a terminal would wait, /dev/zero never ends), and a
// longer file is read up to the limit and fails as a read error.
TEST(LanguageFile, DevicesAndOversizedFilesAreRefused) {
  TempDir dir;
  LanguageTable table;
#ifdef _WIN32
  const std::u16string device = u"NUL";
#else
  const std::u16string device = u"/dev/zero";
#endif
  const LanguageFileStatus refused = LoadLanguageFileFromPath(table, device);
  EXPECT_FALSE(refused.opened);
  EXPECT_EQ(refused.osError, CStdioFile::DeviceRefusedCode());

  const std::string lastLine = "IDS_UP Up\r\n";
  for (const size_t size : {static_cast<size_t>(kMostLanguageFileBytes), static_cast<size_t>(kMostLanguageFileBytes) + 1}) {
    SCOPED_TRACE(size);
    // Blank lines, then a key at the very end.
    langtest::WriteBytes(dir.File("big.txt"), std::string(size - lastLine.size(), '\n') + lastLine);
    const LanguageFileStatus status = LoadLanguageFileFromPath(table, dir.U16("big.txt"));
    EXPECT_TRUE(status.opened);
    const bool fits = size == kMostLanguageFileBytes;
    EXPECT_EQ(status.osError, fits ? 0 : CStdioFile::TooLargeCode());
    EXPECT_EQ(table.Lookup(u"IDS_UP"), fits ? u"Up" : u"");
  }
  // UTF-16: one endless line fails the same way, as the read error of such a file does.
  langtest::WriteBytes(dir.File("wide.txt"), langtest::kMark + std::string(kMostLanguageFileBytes, 'x'));
  try {
    LoadLanguageFileFromPath(table, dir.U16("wide.txt"));
    ADD_FAILURE() << "an oversized UTF-16 file was read";
  } catch (const CFileException& e) {
    EXPECT_EQ(e.m_lOsError, CStdioFile::TooLargeCode());
  }
}

#ifndef _WIN32
// A language file that is a pipe can be read only once: the loader opens it
// once and finds the byte-order mark in the same stream.
TEST(LanguageFile, PipeIsReadOnce) {
  for (const std::string& bytes : {Latin1(kContent), langtest::kMark + langtest::Utf16Le(kContent)}) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(ends[1]);
    LanguageTable table;
    const std::string name = "/dev/fd/" + std::to_string(ends[0]);
    const LanguageFileStatus status = LoadLanguageFileFromPath(table, std::u16string(name.begin(), name.end()));
    close(ends[0]);
    EXPECT_TRUE(status.opened);
    EXPECT_EQ(status.osError, 0);
    EXPECT_EQ(table.Size(), 5u) << bytes.size();
  }
}

// What a caller needs to tell the user: why the file could not be opened, or
// that it broke off while being read.
TEST(LanguageFile, StatusTellsOpenAndReadErrors) {
  TempDir dir;
  LanguageTable table;
  const LanguageFileStatus missing = LoadLanguageFileFromPath(table, dir.U16("none.txt"));
  EXPECT_FALSE(missing.opened);
  EXPECT_EQ(missing.osError, ENOENT);
  // Reading the first bytes of a process's memory fails with EIO.
  table.Set(u"IDS_UP", u"Up");
  const LanguageFileStatus broken = LoadLanguageFileFromPath(table, u"/proc/self/mem");
  EXPECT_TRUE(broken.opened);
  EXPECT_EQ(broken.osError, EIO);
  EXPECT_EQ(table.Size(), 0u);
  langtest::WriteBytes(dir.File("ok.txt"), "IDS_UP Up\n");
  const LanguageFileStatus whole = LoadLanguageFileFromPath(table, dir.U16("ok.txt"));
  EXPECT_TRUE(whole.opened);
  EXPECT_EQ(whole.osError, 0);
}
#endif

}  // namespace
