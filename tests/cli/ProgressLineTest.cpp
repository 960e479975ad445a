// The progress line's text: counts, sizes and the folder cut to the terminal's width.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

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
      // A name's control characters would move the cursor.
      {Seen(1, 2, 3, u"/a\nb\x1b"), 80, "1 folders, 2 files, 3 bytes: /a?b?"},
  };
  for (const Case& c : cases) EXPECT_EQ(cli::FormatProgress(c.seen, c.width), c.expected) << c.expected;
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
