// An export written by ncdu itself opens with ncdu's totals (what du counts:
// every file and folder by length and on the disk) and every name; and
// tallyra-cli's own export opens as the tree it was written from.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "model/NcduExport.h"
#include "savedscan/NcduImport.h"
#include "tests/savedscan/SavedScanTestTrees.h"
#include "tests/support/RunCommand_posix.h"
#include "tests/support/TempTree.h"

namespace {

// Checks the ncdu import against two independent sources. The first test builds a scratch tree,
// has the installed ncdu export it, and compares the opened totals with what DuBytes gets from du.
// The second scans a scratch tree itself, exports it with model::NcduExport and compares the
// result node by node, so it needs no ncdu.
uint64_t DuBytes(const std::string& option, const std::string& folder) {
  const CommandOutcome du = RunCommand({"du", "-s", option, folder});
  EXPECT_EQ(du.status, 0) << du.err;
  // du prints the number, a tab and the path; stoull stops at the tab.
  return std::stoull(du.out);
}

TEST(NcduExportRead, AnExportMadeByNcduOpensWithItsTotals) {
  if (RunCommand({"sh", "-c", "command -v ncdu"}).status != 0) GTEST_SKIP() << "ncdu is not installed";
  TempTree tree;
  tree.File(u"a/one", 1000);
  tree.File(u"a/b/two", 123456);
  tree.File(u"a/b/c/three", 7);
  tree.File(u"top", 42);
  tree.File(u"sp\u00e4ce and \u65e5\u672c/x", 3);
  tree.Folder(u"empty");
  // The export goes into a second scratch folder, since a file written inside the scanned one
  // would change the totals being compared.
  TempTree out;
  const std::string file = text::ToUtf8(out.Path(u"export.json"));
  const std::string root = text::ToUtf8(tree.Root());
  const CommandOutcome ncdu = RunCommand({"ncdu", "-o", file, root});
  ASSERT_EQ(ncdu.status, 0) << ncdu.err;

  const savedscan::ReadResult read = savedscan::OpenScanFile(text::FromUtf8(file));
  ASSERT_TRUE(read.ok()) << read.error;
  EXPECT_EQ(read.info.folder, tree.Root());
  // Only the start is compared, so the test holds for whichever ncdu version is installed.
  EXPECT_EQ(read.info.program.rfind("ncdu ", 0), 0u) << read.info.program;
  EXPECT_GT(read.info.scannedAt, 0);
  EXPECT_TRUE(read.info.diskUsage);
  // -b makes du count lengths in bytes, -B1 the space taken on the disk in bytes.
  EXPECT_EQ(read.root->totalSize, DuBytes("-b", root));
  EXPECT_EQ(read.root->totalDiskSize, DuBytes("-B1", root));
  EXPECT_EQ(read.root->fileCount, 5u);
  // The folders are a, a/b, a/b/c, the one with the non-ASCII name, and empty; the root does not
  // count itself.
  EXPECT_EQ(read.root->folderCount, 5u);
  const FolderNode& b = *read.root->children.at(u"a")->children.at(u"b");
  ASSERT_EQ(b.files.size(), 1u);
  EXPECT_EQ(b.files[0].name, u"two");
  EXPECT_EQ(b.files[0].size, 123456u);
  EXPECT_EQ(read.root->children.count(u"sp\u00e4ce and \u65e5\u672c"), 1u);
}

TEST(NcduExportRead, TallyraCliExportOpensAsTheScannedTree) {
  TempTree tree;
  tree.File(u"a/one", 1000);
  tree.File(u"a/b/two", 123456);
  tree.File(u"top", 42);
  tree.SetChanged(u"a/one", 1700000000);
  FolderNode root;
  root.ResetForScan(tree.Root());
  ScanOptions options;
  options.keepFiles = true;
  options.diskUsage = true;
  ASSERT_EQ(root.Scan(options).end, ScanOutcome::End::kComplete);
  model::NcduExportOptions exported;
  exported.diskSizes = true;
  exported.timestamp = 1766000000;
  const savedscan::ReadResult read = savedscan_test::ReadNcdu(model::NcduExport(root, exported));
  ASSERT_TRUE(read.ok()) << read.error;
  savedscan_test::ExpectSameTree(root, *read.root, true);
  EXPECT_EQ(read.info.scannedAt, 1766000000);
}

}  // namespace
