// The progress line's text: counts, sizes and the folder cut to the terminal's width.
#include <fcntl.h>
#include <locale.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <wchar.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "cli/ProgressLine.h"

namespace {

ScanProgress::Snapshot Seen(uint64_t folders, uint64_t files, uint64_t bytes, std::u16string folder) {
  ScanProgress::Snapshot seen;
  seen.folders = folders;
  seen.files = files;
  seen.bytes = bytes;
  seen.folder = std::move(folder);
  return seen;
}

}  // namespace

// `count` CJK characters (two columns each), as UTF-8.
std::string Kanji(size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += "\u6f22";
  return text;
}

// Columns a terminal gives UTF-8 text, by wcwidth; a character without a width counts as 1000.
size_t DrawnColumns(const std::string& utf8) {
  const locale_t utf8Locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  if (utf8Locale == static_cast<locale_t>(nullptr)) return 0;
  const locale_t before = uselocale(utf8Locale);
  size_t columns = 0;
  mbstate_t state{};
  for (size_t i = 0; i < utf8.size();) {
    wchar_t c = 0;
    const size_t length = mbrtowc(&c, utf8.data() + i, utf8.size() - i, &state);
    if (length == 0 || length > utf8.size() - i) {
      columns += 1000;
      break;
    }
    const int width = wcwidth(c);
    columns += width < 0 ? 1000 : static_cast<size_t>(width);
    i += length;
  }
  uselocale(before);
  freelocale(utf8Locale);
  return columns;
}

TEST(ProgressLine, Text) {
  struct Case {
    ScanProgress::Snapshot seen;
    size_t width;
    std::string expected;
  } const cases[] = {
      {Seen(1, 0, 0, u""), 80, "1 folders, 0 files, 0 bytes"},
      {Seen(12345, 1234567, 1023, u"/usr"), 80, "12,345 folders, 1,234,567 files, 1023 bytes: /usr"},
      {Seen(2, 3, 1536, u"/a"), 80, "2 folders, 3 files, 1.5 KiB: /a"},
      {Seen(2, 3, 5ull << 30, u"/a"), 80, "2 folders, 3 files, 5.0 GiB: /a"},
      // The start of the folder goes first; the last column stays free.
      {Seen(1, 2, 3, u"/usr/share/doc/package"), 40, "1 folders, 2 files, 3 bytes: ...package"},
      {Seen(1, 2, 3, u"/usr/share/d\u00f6c/p"), 38, "1 folders, 2 files, 3 bytes: ...d\u00f6c/p"},
      // Too narrow for the folder, or for anything.
      {Seen(1, 2, 3, u"/usr/share"), 30, "1 folders, 2 files, 3 bytes"},
      {Seen(1, 2, 3, u"/usr/share"), 10, ""},
      // A name's control characters would move the cursor; a byte that is not UTF-8 has no width.
      {Seen(1, 2, 3, u"/a\nb\x1b"), 80, "1 folders, 2 files, 3 bytes: /a?b?"},
      {Seen(1, 2, 3, u"/a\x7f\u009b\xdcff"), 80, "1 folders, 2 files, 3 bytes: /a???"},
      // Two columns a CJK character or emoji, none a combining accent; a wide
      // character that does not fit whole is left out.
      {Seen(1, 2, 3, u"/data/" + std::u16string(40, u'\u6f22')), 80, "1 folders, 2 files, 3 bytes: ..." + Kanji(23)},
      {Seen(1, 2, 3, u"/\u6f22\u6f22x"), 36, "1 folders, 2 files, 3 bytes: /" + Kanji(2) + "x"},
      {Seen(1, 2, 3, u"/\u6f22\u6f22x"), 35, "1 folders, 2 files, 3 bytes: ...x"},
      {Seen(1, 2, 3, u"/abc\u6f22x"), 36, "1 folders, 2 files, 3 bytes: ..." + Kanji(1) + "x"},
      {Seen(1, 2, 3, u"/abcd\U0001F600"), 36, "1 folders, 2 files, 3 bytes: ...d\U0001F600"},
      {Seen(1, 2, 3, u"/e\u0301"), 34, "1 folders, 2 files, 3 bytes: /e\u0301"},
  };
  for (const Case& c : cases) {
    const std::string line = cli::FormatProgress(c.seen, c.width);
    EXPECT_EQ(line, c.expected) << c.expected;
    EXPECT_LT(DrawnColumns(line), c.width) << c.expected;
  }
}

// Drawn on a terminal while it lives, erased before each printed line and at
// its end. (Standard error is a pseudo-terminal here for the time of the test.)
TEST(ProgressLine, DrawsErasesAndLetsLinesThrough) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  std::fflush(stderr);
  const int savedStderr = dup(STDERR_FILENO);
  dup2(slave, STDERR_FILENO);
  std::string shown;
  char buffer[4096];
  const auto readSome = [&](int timeoutMs) {
    pollfd ready{master, POLLIN, 0};
    if (poll(&ready, 1, timeoutMs) <= 0) return false;
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got > 0) shown.append(buffer, static_cast<size_t>(got));
    return got > 0;
  };
  {
    ScanProgress progress;
    progress.FolderListed(3, 2048);
    cli::ProgressLine line(progress, true);
    readSome(10000);  // the first redraw
    line.Print("tallyra-cli: cannot read /x: Permission denied\n");
    const size_t printed = shown.size();
    while (shown.find("KiB", printed) == std::string::npos && readSome(10000)) {
    }  // drawn again below the printed line
  }
  std::fflush(stderr);
  dup2(savedStderr, STDERR_FILENO);
  close(savedStderr);
  close(slave);
  while (readSome(200)) {
  }
  close(master);
  EXPECT_NE(shown.find("\r\033[K1 folders, 3 files, 2.0 KiB"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\r\033[Ktallyra-cli: cannot read /x: Permission denied\r\n"), std::string::npos) << shown;
  ASSERT_GE(shown.size(), 4u);
  EXPECT_EQ(shown.substr(shown.size() - 4), "\r\033[K") << shown;
}

// Standard error on a pseudo-terminal of the given width for the time of a
// test, and what was drawn on it.
class StderrOnATerminal {
 public:
  explicit StderrOnATerminal(unsigned short columns) {
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) return;
    Resize(columns);
    m_slave = open(ptsname(m_master), O_RDWR | O_NOCTTY);
    if (m_slave < 0) return;
    std::fflush(stderr);
    m_savedStderr = dup(STDERR_FILENO);
    dup2(m_slave, STDERR_FILENO);
  }
  ~StderrOnATerminal() {
    std::fflush(stderr);
    if (m_savedStderr >= 0) {
      dup2(m_savedStderr, STDERR_FILENO);
      close(m_savedStderr);
    }
    if (m_slave >= 0) close(m_slave);
    if (m_master >= 0) close(m_master);
  }
  StderrOnATerminal(const StderrOnATerminal&) = delete;
  StderrOnATerminal& operator=(const StderrOnATerminal&) = delete;

  bool Ready() const { return m_savedStderr >= 0; }
  void Resize(unsigned short columns) {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = columns;
    ioctl(m_master, TIOCSWINSZ, &size);
  }
  // Reads what is drawn until `enough` says so, or for 10 s at most.
  void ReadUntil(const std::function<bool(const std::string&)>& enough) {
    char buffer[4096];
    for (int round = 0; round < 100 && !enough(m_shown); ++round) {
      pollfd ready{m_master, POLLIN, 0};
      if (poll(&ready, 1, 100) <= 0) continue;
      const ssize_t got = read(m_master, buffer, sizeof buffer);
      if (got > 0) m_shown.append(buffer, static_cast<size_t>(got));
    }
  }
  const std::string& Shown() const { return m_shown; }

 private:
  int m_master = -1;
  int m_slave = -1;
  int m_savedStderr = -1;
  std::string m_shown;
};

// The lines drawn in `shown` from `from` on: what follows each "\r" and erase
// to the end of the line.
std::vector<std::string> DrawnLines(const std::string& shown, size_t from) {
  static const std::string kErase = "\r\033[K";
  std::vector<std::string> lines;
  for (size_t at = shown.find(kErase, from); at != std::string::npos;) {
    const size_t next = shown.find(kErase, at + kErase.size());
    lines.push_back(shown.substr(at + kErase.size(), next == std::string::npos ? next : next - at - kErase.size()));
    at = next;
  }
  return lines;
}

// A folder of wide characters on an 80-column terminal: every line drawn
// fits in 79 columns, so that none wraps and leaves a stale line behind; the
// terminal narrowed to 40 columns (a SIGWINCH), the lines drawn then fit it.
TEST(ProgressLine, FitsTheTerminalAndFollowsItsWidth) {
  StderrOnATerminal terminal(80);
  ASSERT_TRUE(terminal.Ready());
  ScanProgress progress;
  progress.FolderListed(12, 4096);
  progress.Reading(u"/data/" + std::u16string(60, u'\u6f22'));
  size_t narrowedAt = 0;
  {
    cli::ProgressLine line(progress, true);
    terminal.ReadUntil([](const std::string& shown) { return DrawnLines(shown, 0).size() >= 2; });
    terminal.Resize(40);
    narrowedAt = terminal.Shown().size();
    // The line drawn just after the change may have been made before it: two more.
    terminal.ReadUntil([narrowedAt](const std::string& shown) { return DrawnLines(shown, narrowedAt).size() >= 3; });
  }
  const std::vector<std::string> wide = DrawnLines(terminal.Shown(), 0);
  ASSERT_GE(wide.size(), 2u) << terminal.Shown();
  EXPECT_EQ(DrawnColumns(wide[0]), 79u) << wide[0];  // up to the last column, which stays free
  for (const std::string& line : wide) EXPECT_LT(DrawnColumns(line), 80u) << line;
  const std::vector<std::string> narrow = DrawnLines(terminal.Shown(), narrowedAt);
  ASSERT_GE(narrow.size(), 3u) << terminal.Shown();
  EXPECT_EQ(narrow[1].rfind("1 folders, 12 files, 4.0 KiB: ...\u6f22", 0), 0u) << narrow[1];
  for (size_t i = 1; i < narrow.size(); ++i) EXPECT_LT(DrawnColumns(narrow[i]), 40u) << narrow[i];
}
