// The kept scans of a folder: the newest per scanned folder and a byte budget
// in all, the oldest going first, and a folder that takes no file costing
// nothing but the error.
#include <gtest/gtest.h>

#include <filesystem>

#include "savedscan/KeptScans.h"
#include "savedscan/SavedScan.h"
#include "tests/savedscan/SavedScanTestTrees.h"
#include "core/Text.h"
#include "tests/support/TempTree.h"

namespace {

std::unique_ptr<FolderNode> Tree(const std::u16string& folder, int folders) {
  auto root = std::make_unique<FolderNode>();
  root->name = folder;
  for (int i = 0; i < folders; ++i) {
    // Appended, not u"f" + ...: GCC 12 takes that for an overlapping copy in Release builds.
    std::u16string name = u"f";
    name += text::Decimal(static_cast<uint64_t>(i));
    savedscan_test::AddFolder(*root, name, 10);
  }
  savedscan_test::Totals(*root);
  return root;
}

savedscan::ScanInfo At(int64_t time) {
  savedscan::ScanInfo info;
  info.scannedAt = time;
  return info;
}

TEST(KeptScans, NewestPerFolderAreKeptAndTheOldestGoFirst) {
  TempTree keep;
  const std::u16string folder = keep.Path(u"Scans");
  const auto a = Tree(u"/data/a", 3);
  const auto b = Tree(u"/data/b", 3);
  savedscan::KeepLimits limits;
  limits.perFolder = 3;
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(savedscan::KeepScan(folder, *a, At(1766000000 + 60 * i), limits).ok);
  }
  ASSERT_TRUE(savedscan::KeepScan(folder, *b, At(1766000000), limits).ok);
  // One second, two scans: both kept, the later one newer.
  const savedscan::KeepResult twin = savedscan::KeepScan(folder, *b, At(1766000000), limits);
  ASSERT_TRUE(twin.ok);

  const std::vector<savedscan::KeptScan> ofA = savedscan::ListKeptScans(folder, u"/data/a");
  ASSERT_EQ(ofA.size(), 3u);
  EXPECT_EQ(ofA[0].madeAt, 1766000000 + 240);
  EXPECT_EQ(ofA[2].madeAt, 1766000000 + 120);
  const std::vector<savedscan::KeptScan> ofB = savedscan::ListKeptScans(folder, u"/data/b");
  ASSERT_EQ(ofB.size(), 2u);
  EXPECT_EQ(ofB[0].path, twin.path);
  EXPECT_EQ(savedscan::ListKeptScans(folder, u"").size(), 5u);

  // The kept file opens as the tree it was, folders only.
  const savedscan::ReadResult read = savedscan::OpenScanFile(ofA[0].path);
  ASSERT_TRUE(read.ok()) << read.error;
  EXPECT_EQ(read.root->name, u"/data/a");
  EXPECT_EQ(read.root->folderCount, 3u);
  EXPECT_EQ(savedscan::NewestKeptBefore(folder, u"/data/a", 1766000000 + 240), ofA[1].path);
  EXPECT_EQ(savedscan::NewestKeptBefore(folder, u"/data/a", 1766000000), u"");

  // Forgetting them all leaves the folder's other files.
  keep.File(u"Scans/notes.txt", 5);
  EXPECT_EQ(savedscan::ForgetKeptScans(folder), 0u);
  EXPECT_TRUE(savedscan::ListKeptScans(folder, u"").empty());
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(keep.Path(u"Scans/notes.txt"))));
}

TEST(KeptScans, TheByteBudgetLetsTheOldestGoWhateverTheirFolder) {
  TempTree keep;
  const std::u16string folder = keep.Path(u"Scans");
  const auto a = Tree(u"/data/a", 2000);
  const auto b = Tree(u"/data/b", 2000);
  ASSERT_TRUE(savedscan::KeepScan(folder, *a, At(100)).ok);
  ASSERT_TRUE(savedscan::KeepScan(folder, *b, At(200)).ok);
  ASSERT_TRUE(savedscan::KeepScan(folder, *a, At(300)).ok);
  const uint64_t each = savedscan::ListKeptScans(folder, u"")[0].bytes;
  savedscan::KeepLimits limits;
  limits.totalBytes = 2 * each + each / 2;
  const savedscan::KeepResult kept = savedscan::KeepScan(folder, *b, At(400), limits);
  ASSERT_TRUE(kept.ok);
  EXPECT_EQ(kept.removed.size(), 2u);
  std::vector<int64_t> left;
  for (const savedscan::KeptScan& scan : savedscan::ListKeptScans(folder, u"")) left.push_back(scan.madeAt);
  EXPECT_EQ(left, (std::vector<int64_t>{400, 300}));
  // A budget the new scan alone passes keeps the new scan.
  limits.totalBytes = 1;
  const savedscan::KeepResult alone = savedscan::KeepScan(folder, *a, At(500), limits);
  ASSERT_TRUE(alone.ok);
  ASSERT_EQ(savedscan::ListKeptScans(folder, u"").size(), 1u);
  EXPECT_EQ(savedscan::ListKeptScans(folder, u"")[0].path, alone.path);
}

TEST(KeptScans, AFolderThatTakesNoFileCostsTheErrorAndLeavesOldScansWhole) {
  TempTree keep;
  const std::u16string folder = keep.Path(u"Scans");
  const auto a = Tree(u"/data/a", 5);
  savedscan::KeepLimits limits;
  limits.perFolder = 1;
  ASSERT_TRUE(savedscan::KeepScan(folder, *a, At(100), limits).ok);
  const savedscan::KeptScan old = savedscan::ListKeptScans(folder, u"/data/a").at(0);

  // A file where the folder should be: nothing can be made there.
  keep.File(u"blocked", 3);
  const savedscan::KeepResult blocked = savedscan::KeepScan(keep.Path(u"blocked"), *a, At(200), limits);
  EXPECT_FALSE(blocked.ok);
  EXPECT_NE(blocked.error.find("blocked"), std::string::npos) << blocked.error;
  // The folder's name taken by a file below the kept scans' folder: the old scans stay as they were.
  keep.File(u"Scans/sub", 1);
  const savedscan::KeepResult failed = savedscan::KeepScan(keep.Path(u"Scans/sub"), *a, At(200), limits);
  EXPECT_FALSE(failed.ok);
  EXPECT_TRUE(failed.removed.empty());
  const std::vector<savedscan::KeptScan> left = savedscan::ListKeptScans(folder, u"/data/a");
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left.back().path, old.path);
  EXPECT_EQ(left.back().bytes, old.bytes);
  EXPECT_TRUE(savedscan::OpenScanFile(old.path).ok());
}

}  // namespace
