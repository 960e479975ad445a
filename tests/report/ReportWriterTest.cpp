// The report file's bytes, replacing an old file, and failures the caller must hear of.
#include "report/ReportWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/Text.h"
#include "report/ReportFileName.h"
#include "report/ReportLines.h"
#include "tests/support/GoldenFile.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#endif

namespace fs = std::filesystem;

namespace {

class ReportWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Another build tree's copy of this test may run at the same time.
    static const unsigned s_process = std::random_device{}();
    m_dir = fs::temp_directory_path() /
            (std::string("tallyra-report-") + info->name() + "-" + std::to_string(s_process));
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  static std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // The folder's entries but `keep`, by name: nothing else may be left behind.
  std::vector<std::string> OtherEntries(const std::string& keep) const {
    std::vector<std::string> others;
    for (const auto& entry : fs::directory_iterator(m_dir)) {
      if (entry.path().filename() != keep) others.push_back(entry.path().filename().string());
    }
    return others;
  }

  fs::path m_dir;
};

TEST_F(ReportWriterTest, WritesUtf16WithMarkAndCrLf) {
  const std::vector<std::u16string> lines = report::BuildReportLines(
      u"Folder:", u"C:\\d\u00e9j\u00e0", {{u".", u"1"}, {u"C:\\x\U0001F4C1", u"1,000"}}, u"Total:", 1001);
  const fs::path file = m_dir / "report.txt";
  const report::WriteResult result = report::WriteReportFile(file.u16string(), lines);
  EXPECT_TRUE(result.ok);
  EXPECT_TRUE(golden::Matches(ReadBytes(file), "writer-non-ascii.txt"));
}

TEST_F(ReportWriterTest, ReplacesALongerFileCompletely) {
  const fs::path file = m_dir / "old.txt";
  std::ofstream(file, std::ios::binary) << std::string(10000, 'x');
  const std::vector<std::u16string> lines = {u"H p", u"", u"", u"T 0"};
  ASSERT_TRUE(report::WriteReportFile(file.u16string(), lines).ok);
  EXPECT_TRUE(golden::Matches(ReadBytes(file), "writer-four-lines.txt"));
}

TEST_F(ReportWriterTest, FileThatCannotBeCreatedIsAnError) {
  const fs::path file = m_dir / "no such folder" / "report.txt";
  const report::WriteResult result = report::WriteReportFile(file.u16string(), {u"line"});
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.created);
  EXPECT_NE(result.osError, 0);
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(report::WriteReportFile(u"", {u"line"}).ok);
}

#ifndef _WIN32
// A disk that fills up in the middle of the report: the file size limit makes
// the kernel refuse writes past it, as a full disk would. The old report is
// untouched and the half-written new one is gone.
TEST_F(ReportWriterTest, WriteErrorMidwayLeavesTheOldReport) {
  const fs::path file = m_dir / "full.txt";
  std::ofstream(file, std::ios::binary) << "the old report";
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::vector<std::u16string> lines(100, std::u16string(78, u'r'));
  const report::WriteResult result = report::WriteReportFile(file.u16string(), lines);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.created);
  EXPECT_EQ(result.osError, EFBIG);
  EXPECT_EQ(ReadBytes(file), "the old report");
  EXPECT_EQ(OtherEntries("full.txt"), std::vector<std::string>{});
}

// The replaced report keeps what the old file had: its permissions, and a
// link stays a link to the file that now holds the new report.
TEST_F(ReportWriterTest, ReplacementKeepsPermissionsAndLinks) {
  const fs::path file = m_dir / "kept.txt";
  std::ofstream(file, std::ios::binary) << "old";
  ASSERT_EQ(chmod(file.c_str(), 0640), 0);
  const fs::path link = m_dir / "link.txt";
  fs::create_symlink("kept.txt", link);
  ASSERT_TRUE(report::WriteReportFile(link.u16string(), {u"T"}).ok);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadBytes(file), std::string("\xFF\xFET\0\r\0\n\0", 8));
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 2);
}

// A folder that takes no new files (seen by an unprivileged user): the
// temporary file cannot be made, but a report the user may write is still written.
TEST_F(ReportWriterTest, WritableFileInAFolderThatTakesNoNewFiles) {
  const fs::path file = m_dir / "writable.txt";
  std::ofstream(file, std::ios::binary) << "old old old";
  ASSERT_EQ(chmod(file.c_str(), 0666), 0);
  ASSERT_EQ(chmod(m_dir.c_str(), 0555), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(77);
    _exit(report::WriteReportFile(file.u16string(), {u"T"}).ok ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  chmod(m_dir.c_str(), 0755);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot become an unprivileged user";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadBytes(file), std::string("\xFF\xFET\0\r\0\n\0", 8));
}
#endif

TEST(ReportFileName, EndingAndFolder) {
  struct NameCase {
    std::u16string path;
    size_t nameOffset;
    std::u16string expected;
    std::u16string_view ending = u".txt";
  } cases[] = {
      {u"C:\\docs\\report", 8, u"C:\\docs\\report.txt"},
      {u"C:\\docs\\report.csv", 8, u"C:\\docs\\report.csv"},
      {u"C:\\my.docs\\report", 11, u"C:\\my.docs\\report.txt"},  // the folder's dot does not count
      {u"C:\\my.docs\\a.b.c", 11, u"C:\\my.docs\\a.b.c"},
      {u"C:\\report.", 3, u"C:\\report."},
      {u"C:\\my.docs\\rows", 11, u"C:\\my.docs\\rows.csv", u".csv"},  // the CSV type's ending
      {u"C:\\docs\\rows.txt", 8, u"C:\\docs\\rows.txt", u".csv"},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(report::WithReportEnding(c.path, c.nameOffset, c.ending), c.expected) << c.nameOffset;
  }
  EXPECT_EQ(report::FolderPart(u"C:\\my.docs\\report", 11), u"C:\\my.docs\\");
}

// The types read as the system writes its own: the text, a blank, the pattern in brackets.
TEST(ReportFileName, FileTypeTextIsCutTo49) {
  EXPECT_EQ(report::ReportFileTypeText(u"Text file"), u"Text file (*.txt)");
  EXPECT_EQ(report::ReportFileTypeText(std::u16string(49, u'a')), std::u16string(49, u'a') + u" (*.txt)");
  EXPECT_EQ(report::ReportFileTypeText(std::u16string(80, u'a')), std::u16string(49, u'a') + u" (*.txt)");
  // A character outside the BMP at the cut goes whole rather than in halves.
  EXPECT_EQ(report::ReportFileTypeText(std::u16string(48, u'a') + u"\U0001F4C1zz"), std::u16string(48, u'a') + u" (*.txt)");
  EXPECT_EQ(report::ReportFileTypeText(u""), u"(*.txt)");
  EXPECT_EQ(report::CsvFileTypeText(u"CSV (comma-separated)"), u"CSV (comma-separated) (*.csv)");
  EXPECT_EQ(report::CsvFileTypeText(std::u16string(80, u'a')), std::u16string(49, u'a') + u" (*.csv)");
}

// The title drops the "..." that tells on the button that a dialog follows.
TEST(ReportFileName, SaveDialogTitle) {
  const struct {
    std::u16string_view caption, title;
  } cases[] = {
      {u"Save as...", u"Save as"},       {u"Speichern...", u"Speichern"}, {u"Enregistrer\u2026", u"Enregistrer"},
      {u"Save as ...", u"Save as"},      {u"Save", u"Save"},              {u"...", u""},
      {u"Save. As..", u"Save. As.."},
  };
  for (const auto& c : cases) EXPECT_EQ(report::SaveDialogTitle(c.caption), c.title) << text::ToUtf8(std::u16string(c.caption));
}

// The file name offered for a report of a folder: the folder's own name.
TEST(ReportFileName, OfferedNameIsTheFoldersOwnName) {
  const struct {
    std::u16string_view folder, name;
  } cases[] = {
      {u"C:\\Users\\Anna", u"Anna"},    {u"C:\\Users\\Anna\\", u"Anna"},   {u"Z:\\usr", u"usr"},
      {u"C:\\my.docs", u"my.docs"},       {u"\\\\server\\share", u"share"},  {u"\\\\?\\C:\\data", u"data"},
      {u"C:\\", u""},                     {u"C:", u""},                          {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(report::OfferedReportName(c.folder), c.name) << text::ToUtf8(std::u16string(c.folder));
}

}  // namespace
