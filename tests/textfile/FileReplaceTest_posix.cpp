// Replacing a file in a folder others may write: a name swapped for a link
// between the writer's look and its write leads nowhere. The swap is made at
// that very moment through the writer's fault-injection hook.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "tests/support/LangTestFiles.h"
#include "textfile/LinesFile.h"

namespace {

using langtest::ReadBytes;
using langtest::TempDir;
using langtest::WriteBytes;

std::string s_victim;  // the file a swapped name leads to

// Puts a link to the victim in place of `name`, as another user could.
void SwapForALink(const std::u16string& name) {
  const std::filesystem::path path(name);
  const std::filesystem::path link = path.parent_path() / "attack";
  std::filesystem::create_symlink(s_victim, link);
  std::filesystem::rename(link, path);
}

class FileReplaceRace : public testing::Test {
 protected:
  void TearDown() override { linesfile::g_beforeWriting = nullptr; }
};

TEST_F(FileReplaceRace, NameSwappedForALinkLeavesTheFileItLeadsToUntouched) {
  const struct {
    const char* what;
    bool othersReport;  // another user's report, written in place; else one's own, replaced
  } cases[] = {{"the temporary file", false}, {"another user's report written in place", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.othersReport && geteuid() != 0) GTEST_SKIP() << "needs root to own another user's file";
    TempDir dir;
    std::filesystem::create_directories(dir.File("private"));
    s_victim = dir.File("private/secret").string();
    WriteBytes(s_victim, "root only");
    ASSERT_EQ(chmod(s_victim.c_str(), 0600), 0);
    const std::filesystem::path report = dir.File("shared/r.txt");
    std::filesystem::create_directories(report.parent_path());
    WriteBytes(report, "the old report");
    if (c.othersReport) {
      ASSERT_EQ(chown(report.c_str(), 65534, 65534), 0);
    }

    linesfile::g_beforeWriting = SwapForALink;
    const linesfile::WriteResult result = linesfile::WriteUtf16Lines(report.u16string(), {u"the new report"});
    linesfile::g_beforeWriting = nullptr;
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.osError, EAGAIN);
    EXPECT_EQ(ReadBytes(s_victim), "root only");
    if (!c.othersReport) {
      // The old report stays, and the link put in the temporary file's place is gone with it.
      EXPECT_EQ(ReadBytes(report), "the old report");
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(report.parent_path()), {}), 1);
    }
  }
}

}  // namespace
