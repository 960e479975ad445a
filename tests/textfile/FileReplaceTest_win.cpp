// Replacing a file under Windows: the old file's hidden attribute stays, and
// a link stays a link while the file it leads to gets the new content.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/WinTestEnv_win.h"
#include "textfile/LinesFile.h"

namespace {

using testing_win::ReadFileBytes;
using testing_win::RunHostShell;
using testing_win::ScratchFolder;
using testing_win::UnixPath;
using testing_win::WriteFileBytes;

// The UTF-16LE file WriteUtf16Lines makes of one line.
std::string Utf16File(const std::u16string& line) {
  std::string bytes = "\xff\xfe";
  for (const char16_t unit : line + u"\r\n") {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

std::u16string U16(const std::wstring& path) { return std::u16string(path.begin(), path.end()); }

TEST(FileReplaceWin, HiddenFileStaysHidden) {
  const std::wstring folder = ScratchFolder(L"replace-hidden");
  const std::wstring report = folder + L"r.txt";
  ASSERT_TRUE(WriteFileBytes(report, "the old report"));
  ASSERT_TRUE(SetFileAttributesW(report.c_str(), FILE_ATTRIBUTE_HIDDEN));
  ASSERT_NE(GetFileAttributesW(report.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u) << "hidden files are not kept here";
  const linesfile::WriteResult result = linesfile::WriteUtf16Lines(U16(report), {u"the new report"});
  EXPECT_TRUE(result.ok) << result.osError;
  EXPECT_EQ(ReadFileBytes(report), Utf16File(u"the new report"));
  EXPECT_NE(GetFileAttributesW(report.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
  // Nothing left beside it: no temporary file, no backup of the old one.
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  int files = 0;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) ++files;
  } while (FindNextFileW(search, &found));
  FindClose(search);
  EXPECT_EQ(files, 1);
  testing_win::RemoveTree(folder);
}

// A link made on the host (Wine lists a Unix symbolic link as the file it leads to).
TEST(FileReplaceWin, LinkStaysAndTheFileItLeadsToIsReplaced) {
  const std::wstring folder = ScratchFolder(L"replace-link");
  const std::wstring target = folder + L"real.txt";
  const std::wstring link = folder + L"link.txt";
  ASSERT_TRUE(WriteFileBytes(target, "the old report"));
  int status = -1;
  // -f: a link an earlier run left behind goes. The host removes the folder at
  // the end: Wine lists no link whose file has gone, so RemoveTree cannot.
  const std::string made = RunHostShell("ln -sf real.txt '" + UnixPath(link) + "'", &status);
  ASSERT_EQ(status, 0) << made;
  const linesfile::WriteResult result = linesfile::WriteUtf16Lines(U16(link), {u"the new report"});
  EXPECT_TRUE(result.ok) << result.osError;
  EXPECT_EQ(ReadFileBytes(target), Utf16File(u"the new report"));
  const std::string kind = RunHostShell("test -L '" + UnixPath(link) + "' && readlink '" + UnixPath(link) + "'", &status);
  EXPECT_EQ(status, 0) << "the link was replaced by a file";
  EXPECT_EQ(kind, "real.txt\n");
  RunHostShell("rm -rf '" + UnixPath(folder) + "'", &status);
}

}  // namespace
