// The text file class on real files: the byte-order-mark probe, line reading in
// both encodings, string writing in both forms, and file errors.
#include "textfile/StdioFileEx.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/LangTestFiles.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {

using langtest::kMark;
using langtest::ReadBytes;
using langtest::TempDir;
using langtest::Utf16Le;
using langtest::WriteBytes;
using Lines = std::vector<std::u16string>;

// This word holds the text-mode bit alone. In the probe table below, it is this bit without the
// write and create bits that makes Open look for a byte-order mark.
constexpr uint32_t kRead = 0x4000;
// There is no create bit (0x1000) here, so opening a missing file fails and the old contents stay
// until SetLength(0) cuts them.
constexpr uint32_t kRewriteUnicode = 0x20001;
constexpr uint32_t kCreateUnicode = 0x25001;
// The same word as kCreateUnicode without 0x20000. That one bit decides whether WriteString writes
// UTF-16 with a mark or bytes of the code page.
constexpr uint32_t kCreateAnsi = 0x5001;

// Collects strings until ReadString returns false. It does not ask LastLineEnded, so a long 8-bit
// line shows up as several entries.
Lines ReadAll(CStdioFileEx& file) {
  Lines lines;
  std::u16string line;
  while (file.ReadString(line)) lines.push_back(line);
  return lines;
}

std::string Repeat(char c, size_t n) { return std::string(n, c); }

struct ReadCase {
  const char* what;
  // A std::string, because UTF-16 text and some 8-bit cases contain zero bytes. A literal with a
  // zero byte inside needs its length given, or the string would stop at that byte.
  std::string bytes;
  uint32_t flags;
  // The value expected in m_unicodeText after Open, not a setting passed to it.
  bool unicode;
  Lines lines;
};

// Some literals are split, as in "\x1A" "ef", because a hex escape takes in every hex digit that
// follows it; unsplit, the e and f would become part of the escape.
std::vector<ReadCase> ReadCases() {
  // Well above the 4095 bytes at which 8-bit reading cuts a line, so the case that uses it fails
  // if UTF-16 lines are ever cut in the same way.
  const std::u16string longUnicode(10000, u'w');
  return {
      {"UTF-16LE with a mark; the mark is not part of the first line", kMark + Utf16Le(u"abc\r\ndef"), kRead, true, {u"abc", u"def"}},
      {"UTF-16LE: LF, CR LF, empty line, end without line end",
       kMark + Utf16Le(u"one\ntwo\r\n\r\nthree"), kRead, true, {u"one", u"two", u"", u"three"}},
      {"UTF-16LE: a last line end gives no extra line", kMark + Utf16Le(u"abc\r\n"), kRead, true, {u"abc"}},
      {"UTF-16LE: the mark alone is an empty file", kMark, kRead, true, {}},
      {"UTF-16LE: a lone last byte is no unit", kMark + Utf16Le(u"ab") + "c", kRead, true, {u"ab"}},
      {"UTF-16LE: characters beyond 16 bits and no length limit",
       kMark + Utf16Le(u"\U0001F4C1\u00E9\r\n" + longUnicode), kRead, true, {u"\U0001F4C1\u00E9", longUnicode}},
      {"UTF-16LE: a CR inside a line stays, one CR before the LF goes", kMark + Utf16Le(u"a\rb\r\r\n"), kRead, true, {u"a\rb\r"}},
      {"8-bit: line ended by CR LF", "abc\r\n", kRead, false, {u"abc"}},
      {"8-bit: line ended by LF", "abc\n", kRead, false, {u"abc"}},
      {"8-bit: line ended by the end of the file", "abc", kRead, false, {u"abc"}},
      {"8-bit: empty lines", "\r\n\nx\r\n", kRead, false, {u"", u"", u"x"}},
      {"8-bit: a last CR is stripped", "abc\r", kRead, false, {u"abc"}},
      {"8-bit: a CR inside a line stays", "a\rb\r\n", kRead, false, {u"a\rb"}},
      {"8-bit: Ctrl-Z ends a text-mode file", "ab\r\ncd\x1A" "ef\r\n", kRead, false, {u"ab", u"cd"}},
      {"8-bit: binary mode keeps Ctrl-Z", "cd\x1A" "ef", 0x8000, false, {u"cd\x1A" u"ef"}},
      {"8-bit: a zero byte ends the line's text", std::string("ab\0cd\r\nx\r\n", 9), kRead, false, {u"ab", u"x"}},
      {"8-bit: a line that begins with a zero byte reads as empty", std::string("\0ab\r\nx", 6), kRead, false, {u"", u"x"}},
      {"8-bit: ANSI code page", "caf\xE9 \x80\r\n", kRead, false, {u"caf\u00E9 \u20AC"}},
      {"a UTF-8 mark is not recognised", "\xEF\xBB\xBF" "abc", kRead, false, {u"\u00EF\u00BB\u00BF" u"abc"}},
      {"an empty file is not Unicode", "", kRead, false, {}},
      {"one byte FF is not Unicode", "\xFF", kRead, false, {u"\u00FF"}},
      {"FE FF (big-endian mark) is not Unicode", "\xFE\xFF" "a", kRead, false, {u"\u00FE\u00FF" u"a"}},
      {"binary mode never probes", kMark + Utf16Le(u"a"), 0x8000, false, {u"\u00FF\u00FE" u"a"}},
      {"8-bit: 4095-byte pieces of a longer line",
       Repeat('x', 5000) + "\r\nend", kRead, false,
       {std::u16string(4095, u'x'), std::u16string(905, u'x'), u"end"}},
      {"8-bit: a line of exactly 4095 bytes leaves its line end for the next call",
       Repeat('y', 4095) + "\r\nz", kRead, false, {std::u16string(4095, u'y'), u"", u"z"}},
  };
}

// A caller can tell a piece of a long 8-bit line from a line read to its end.
TEST(StdioFileExRead, PiecesOfALongLineAreToldApart) {
  // Declared before the file object and therefore destroyed after it; the other tests keep the
  // same order.
  TempDir dir;
  WriteBytes(dir.File("long.txt"), Repeat('x', 5000) + "\r\n" + Repeat('y', 4095) + "\nend");
  CStdioFileEx file;
  ASSERT_TRUE(file.Open(dir.U16("long.txt"), kRead));
  // Gets one entry for each successful ReadString. LastLineEnded describes the latest call only,
  // so it has to be asked before the next one.
  std::vector<bool> ended;
  std::u16string line;
  while (file.ReadString(line)) ended.push_back(file.LastLineEnded());
  // x: 4095 + 905 bytes; y: 4095 bytes, then its line end alone; "end" at the end of the file.
  EXPECT_EQ(ended, (std::vector<bool>{false, true, false, true, true}));
}

TEST(StdioFileExRead, Cases) {
  TempDir dir;
  for (const auto& c : ReadCases()) {
    SCOPED_TRACE(c.what);
    WriteBytes(dir.File("case.txt"), c.bytes);
    // A new object each round, so that no encoding or flag state carries over from the case
    // before.
    CStdioFileEx file;
    ASSERT_TRUE(file.Open(dir.U16("case.txt"), c.flags));
    EXPECT_EQ(file.m_unicodeText, c.unicode);
    EXPECT_EQ(ReadAll(file), c.lines);
    std::u16string line = u"unchanged";
    EXPECT_FALSE(file.ReadString(line)) << "at the end every call is false";
  }
}

struct ProbeCase {
  const char* what;
  uint32_t flags;
  bool unicode;
  uint32_t openFlags;  // as handed to the base open
};

// Every case opens the same marked file, so the flags alone cause the differences. When the probe
// finds the mark, 0x4000 is replaced by 0x8000 and the other bits stay: 0x24000 becomes 0x28000.
// Binary mode matters for UTF-16 because Windows text mode would translate line ends and stop at a
// 0x1A byte, which can be half of an ordinary character.
const ProbeCase kProbeCases[] = {
    {"text mode for reading probes and switches to binary", 0x4000, true, 0x8000},
    {"writeAsUnicode stays in the word", 0x24000, true, 0x28000},
    {"text mode with write never probes", 0x4001, false, 0x4001},
    {"text mode with create never probes", 0x5000 | 0x0002, false, 0x5002},
    {"binary mode never probes", 0x8000, false, 0x8000},
    {"no mode bit never probes", 0x0000, false, 0x0000},
};

TEST(StdioFileExOpen, ByteOrderMarkProbe) {
  TempDir dir;
  for (const auto& c : kProbeCases) {
    SCOPED_TRACE(c.what);
    WriteBytes(dir.File("marked.txt"), kMark + Utf16Le(u"IDS_UP Up"));
    CStdioFileEx file;
    ASSERT_TRUE(file.Open(dir.U16("marked.txt"), c.flags));
    EXPECT_EQ(file.m_unicodeText, c.unicode);
    EXPECT_EQ(file.m_openFlags, c.openFlags);
  }
}

TEST(StdioFileExOpen, TextWithWriteReadsAMarkedFileAsEightBit) {
  TempDir dir;
  WriteBytes(dir.File("marked.txt"), kMark + "a\r\n");
  CStdioFileEx file;
  ASSERT_TRUE(file.Open(dir.U16("marked.txt"), 0x4001));
  // Without a probe the two mark bytes FF and FE are decoded like any others and become the first
  // two characters of the line.
  EXPECT_EQ(ReadAll(file), (Lines{u"\u00FF\u00FE" u"a"}));
}

TEST(StdioFileExOpen, FailureFillsTheErrorRecord) {
  TempDir dir;
  std::filesystem::create_directories(dir.File("folder"));
  // Two different failures: a name that does not exist, and one that exists but is a folder.
  for (const char* name : {"missing.txt", "folder"}) {
    SCOPED_TRACE(name);
    CStdioFileEx file;
    CFileException error;
    EXPECT_FALSE(file.Open(dir.U16(name), kRead, &error));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_NE(error.m_lOsError, 0);
    EXPECT_EQ(error.m_strFileName, dir.U16(name));
    EXPECT_FALSE(file.m_unicodeText);
    // A failed open leaves the word as the caller gave it; the switch to binary seen in the probe
    // table must not show here.
    EXPECT_EQ(file.m_openFlags, kRead);
    std::u16string line;
    // Reading without an open file returns false and does not throw, unlike SetLength on a closed
    // file.
    EXPECT_FALSE(file.ReadString(line));
  }
  CStdioFileEx file;
  EXPECT_FALSE(file.Open(dir.U16("missing.txt"), kRewriteUnicode)) << "write without create needs an existing file";
  // The failed open must not have created the file as a side effect.
  EXPECT_FALSE(std::filesystem::exists(dir.File("missing.txt")));
}

struct WriteCase {
  const char* what;
  uint32_t flags;
  // Each entry goes to a WriteString call of its own, so a case can show what happens between
  // calls, such as the mark not being repeated.
  std::vector<std::u16string> strings;
  std::string bytes;
};

// Expected bytes cover the whole file. In the first case "ab" and "c\r\n" are five units, so the
// file has 2 bytes of mark and 10 of text.
std::vector<WriteCase> WriteCases() {
  return {
      {"writeAsUnicode: the mark before the first string only", kCreateUnicode, {u"ab", u"c\r\n"}, kMark + Utf16Le(u"abc\r\n")},
      {"writeAsUnicode: an empty first string writes the mark alone", kCreateUnicode, {u""}, kMark},
      {"writeAsUnicode: an empty first string, then text", kCreateUnicode, {u"", u"x"}, kMark + Utf16Le(u"x")},
      {"writeAsUnicode: LF stays LF in text mode", kCreateUnicode, {u"a\nb"}, kMark + Utf16Le(u"a\nb")},
      {"writeAsUnicode: all units as they are", kCreateUnicode, {u"\U0001F4C1\u00E9\u4E2D"}, kMark + Utf16Le(u"\U0001F4C1\u00E9\u4E2D")},
      {"ANSI: line ends are not translated", kCreateAnsi, {u"a\r\n", u"b\n"}, "a\r\nb\n"},
      {"ANSI: characters of the code page", kCreateAnsi, {u"caf\u00E9 \u20AC"}, "caf\xE9 \x80"},
      {"ANSI: a character the code page lacks becomes #", kCreateAnsi, {u"a\u4E2Db\u0436"}, "a#b#"},
      {"ANSI: an empty string writes nothing", kCreateAnsi, {u""}, ""},
      {"ANSI: no mark even at position 0", 0x1001, {u"x"}, "x"},
  };
}

TEST(StdioFileExWrite, Cases) {
  TempDir dir;
  for (const auto& c : WriteCases()) {
    SCOPED_TRACE(c.what);
    const auto path = dir.File("out.txt");
    {
      CStdioFileEx file;
      ASSERT_TRUE(file.Open(path.u16string(), c.flags));
      for (const auto& s : c.strings) file.WriteString(s);
      // Every string has reached the file before Close.
      EXPECT_EQ(ReadBytes(path), c.bytes);
    }
    // Read again after the file object is gone, to show that closing adds nothing.
    EXPECT_EQ(ReadBytes(path), c.bytes);
  }
}

// The language editor's way: an existing file opened for writing, cut to zero.
TEST(StdioFileExWrite, RewriteExistingFileAsUnicode) {
  TempDir dir;
  const auto path = dir.File("French.txt");
  WriteBytes(path, "IDS_LANG English\r\nIDS_UP Up\r\n");
  CStdioFileEx file;
  ASSERT_TRUE(file.Open(path.u16string(), kRewriteUnicode));
  // Needed because this open does not truncate. It also brings the position to 0, where the first
  // WriteString puts the mark.
  file.SetLength(0);
  EXPECT_EQ(file.GetPosition(), 0u);
  file.WriteString(u"IDS_LANG\t\tFrench\r\n");
  file.WriteString(u"IDS_UP Monter\r\n");
  // The position counts bytes: 2 for the mark, then 18 units for the first string and 15 for the
  // second, which makes 2 + 66 = 68.
  EXPECT_EQ(file.GetPosition(), 2u + 2u * 33u);
  file.Close();
  EXPECT_EQ(ReadBytes(path), kMark + Utf16Le(u"IDS_LANG\t\tFrench\r\nIDS_UP Monter\r\n"));
}

TEST(StdioFileExWrite, UnicodeRoundTrip) {
  TempDir dir;
  const Lines lines = {u"IDS_LANG\tRussian", u"", u"IDS_UP \u0412\u0432\u0435\u0440\u0445", u"IDS_X \U0001F4C1 \u4E2D"};
  {
    CStdioFileEx file;
    ASSERT_TRUE(file.Open(dir.U16("ru.txt"), kCreateUnicode));
    // WriteString adds no line end of its own, so it is appended here; ReadString strips it again.
    for (const auto& line : lines) file.WriteString(line + u"\r\n");
  }
  CStdioFileEx file;
  // The reader gets no Unicode flag; the mark written above is all that tells it the encoding.
  ASSERT_TRUE(file.Open(dir.U16("ru.txt"), kRead));
  EXPECT_TRUE(file.m_unicodeText);
  EXPECT_EQ(ReadAll(file), lines);
}

TEST(StdioFileExWrite, Utf8CodePageRoundTrip) {
  TempDir dir;
  {
    CStdioFileEx file;
    file.m_codePage = 65001;
    ASSERT_TRUE(file.Open(dir.U16("utf8.txt"), kCreateAnsi));
    file.WriteString(u"\u0416\u4E2D\U0001F4C1\r\n");
  }
  // The characters take 2, 3 and 4 bytes. The last is a surrogate pair in UTF-16, and its two
  // units must be joined into one four-byte sequence, not converted one by one.
  EXPECT_EQ(ReadBytes(dir.File("utf8.txt")), "\xD0\x96\xE4\xB8\xAD\xF0\x9F\x93\x81\r\n");
  CStdioFileEx file;
  // The 8-bit file carries no sign of its code page, so the reader has to be given the same one as
  // the writer.
  file.m_codePage = 65001;
  ASSERT_TRUE(file.Open(dir.U16("utf8.txt"), kRead));
  EXPECT_EQ(ReadAll(file), (Lines{u"\u0416\u4E2D\U0001F4C1"}));
}

TEST(StdioFileExWrite, WriteToAFileOpenForReadingThrows) {
  TempDir dir;
  WriteBytes(dir.File("in.txt"), "abc\r\n");
  // The second word asks for Unicode writing but has no write bit, so both forms of WriteString
  // must report the error.
  for (const uint32_t flags : {kRead, kRead | CStdioFileEx::modeWriteUnicode}) {
    SCOPED_TRACE(flags);
    CStdioFileEx file;
    ASSERT_TRUE(file.Open(dir.U16("in.txt"), flags));
    try {
      file.WriteString(u"x");
      ADD_FAILURE() << "no exception";
    } catch (const CFileException& e) {
      EXPECT_NE(e.m_lOsError, 0);
      EXPECT_EQ(e.m_strFileName, dir.U16("in.txt"));
    }
  }
  EXPECT_EQ(ReadBytes(dir.File("in.txt")), "abc\r\n");
}

TEST(StdioFile, SetLengthAndPosition) {
  TempDir dir;
  CStdioFileEx file;
  ASSERT_TRUE(file.Open(dir.U16("f.txt"), kCreateAnsi));
  file.WriteString(u"abcdef");
  EXPECT_EQ(file.GetPosition(), 6u);
  // Cuts "abcdef" to "ab" while the position is 6, beyond the new end.
  file.SetLength(2);
  EXPECT_EQ(file.GetPosition(), 2u) << "a position past the new end moves to the end";
  file.WriteString(u"Z");
  // Growing the file leaves the position at 3, just after "abZ", and fills bytes 3 to 9 with
  // zeros.
  file.SetLength(10);
  EXPECT_EQ(file.GetPosition(), 3u);
  file.Close();
  EXPECT_EQ(ReadBytes(dir.File("f.txt")), std::string("abZ\0\0\0\0\0\0\0", 10));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_THROW(file.SetLength(0), CFileException);
}

#ifndef _WIN32
TEST(StdioFileExWrite, FullDiskThrowsAndLeavesNothingBehind) {
  for (const uint32_t flags : {kCreateAnsi, kCreateUnicode}) {
    SCOPED_TRACE(flags);
    CStdioFileEx file;
    // On Linux each write to this device fails with ENOSPC. Five characters would fit in a stream
    // buffer, so the error appears inside WriteString only if the data is pushed out there and not
    // left until Close.
    ASSERT_TRUE(file.Open(u"/dev/full", flags));
    try {
      file.WriteString(u"abc\r\n");
      ADD_FAILURE() << "no exception";
    } catch (const CFileException& e) {
      EXPECT_EQ(e.m_lOsError, ENOSPC);
      EXPECT_EQ(e.m_strFileName, u"/dev/full");
    }
    file.Close();  // nothing buffered that could fail again here
  }
}

// Exposes the stream so that a read error can be injected under it.
class CInspectableFile : public CStdioFileEx {
 public:
  // Valid only while the file is open, since it reads the descriptor from the live stream.
  int Descriptor() const { return fileno(m_pStream); }
};

// A descriptor of a folder in place of the file's: every read fails with EISDIR.
void BreakReads(const CInspectableFile& file, const std::filesystem::path& folder) {
  const int broken = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(broken, 0);
  // dup2 closes the file's own descriptor and puts the folder under the same number, so the stream
  // does not notice the swap. A failed ASSERT here leaves only this helper, not the test that
  // called it.
  ASSERT_GE(dup2(broken, file.Descriptor()), 0);
  // Closes just the spare number; the copy under the stream's number stays open.
  close(broken);
}

TEST(StdioFileExRead, Utf16ReadErrorThrows) {
  TempDir dir;
  WriteBytes(dir.File("u.txt"), kMark + Utf16Le(u"abc\r\n"));
  CInspectableFile file;
  ASSERT_TRUE(file.Open(dir.U16("u.txt"), kRead));
  ASSERT_TRUE(file.m_unicodeText);
  // Must come after Open, which still has to read the mark from the real file to choose UTF-16.
  BreakReads(file, dir.Path());
  std::u16string line;
  try {
    file.ReadString(line);
    ADD_FAILURE() << "no exception";
  } catch (const CFileException& e) {
    EXPECT_EQ(e.m_lOsError, EISDIR);
    EXPECT_EQ(e.m_strFileName, dir.U16("u.txt"));
  }
}

TEST(StdioFileExRead, EightBitReadErrorEndsTheFile) {
  TempDir dir;
  WriteBytes(dir.File("a.txt"), "abc\r\n");
  CInspectableFile file;
  ASSERT_TRUE(file.Open(dir.U16("a.txt"), kRead));
  BreakReads(file, dir.Path());
  std::u16string line;
  // The 8-bit path gives the same false as at a normal end, so a caller cannot tell this error
  // from the end of the file by the return value; the UTF-16 path throws instead.
  EXPECT_FALSE(file.ReadString(line));
}
#endif

}  // namespace
