// Two scans of one folder compared: what grew, shrank, came and went.
#include <gtest/gtest.h>

#include <filesystem>

#include "savedscan/Comparison.h"
#include "scan/FolderNode.h"
#include "tests/support/TempTree.h"

namespace {

// ASSERT_EQ returns only from this helper, so after a failed scan the calling test still runs on,
// with the failure recorded.
void ScanInto(FolderNode& root, const std::u16string& folder) {
  root.ResetForScan(folder);
  ScanOptions options;
  ASSERT_EQ(root.Scan(options).end, ScanOutcome::End::kComplete);
}

TEST(TreeComparison, GrownShrunkRemovedAndAddedFolders) {
  TempTree tree;
  tree.File(u"grows/f", 100);
  tree.File(u"shrinks/f", 1000);
  tree.File(u"goes/f", 50);
  tree.File(u"goes/below/g", 5);
  tree.File(u"stays/f", 7);
  FolderNode before;
  ScanInto(before, tree.Root());

  tree.File(u"grows/more", 23);
  tree.File(u"shrinks/f", 400);  // made again smaller
  std::filesystem::remove_all(std::filesystem::path(tree.Path(u"goes")));
  tree.File(u"comes/new/h", 9);
  FolderNode after;
  ScanInto(after, tree.Root());

  const savedscan::ComparisonResult result = savedscan::CompareTrees(before, after);
  ASSERT_TRUE(result.ok()) << result.error;
  const savedscan::Comparison& changes = result.comparison;
  // Looks a folder up in the later tree by name; at() and the dereference both need it to be
  // there, so a removed folder can't be asked for this way.
  const auto change = [&](const char16_t* name) { return *changes.ChangeOf(*after.children.at(name)); };
  EXPECT_EQ(change(u"grows").bytes, 23);
  EXPECT_FALSE(change(u"grows").isNew);
  EXPECT_EQ(change(u"shrinks").bytes, -600);
  EXPECT_EQ(change(u"stays").bytes, 0);
  EXPECT_TRUE(change(u"comes").isNew);
  EXPECT_EQ(change(u"comes").bytes, 9);
  EXPECT_TRUE(changes.ChangeOf(*after.children.at(u"comes")->children.at(u"new"))->isNew);
  // No file lies directly in the top folder, so its own bytes stay the same though its subfolders
  // change.
  EXPECT_EQ(changes.ChangeOf(after)->ownBytes, 0);

  const std::vector<savedscan::VanishedFolder>& gone = changes.VanishedUnder(after);
  ASSERT_EQ(gone.size(), 1u);  // only the top of what went: "below" went with it
  EXPECT_EQ(gone[0].name, u"goes");
  EXPECT_EQ(gone[0].size, 55u);
  EXPECT_EQ(gone[0].change, -55);
  // Counts the folders below "goes", here just "below", and not "goes" itself.
  EXPECT_EQ(gone[0].folders, 1u);
  EXPECT_TRUE(changes.VanishedUnder(*after.children.at(u"stays")).empty());
  EXPECT_EQ(changes.TotalChange(), 23 - 600 - 55 + 9);
  // Both totals are unsigned, so each is cast before subtracting: 539 - 1162 gives -623, the same
  // as the sum above.
  EXPECT_EQ(changes.TotalChange(), static_cast<int64_t>(after.totalSize) - static_cast<int64_t>(before.totalSize));
}

TEST(TreeComparison, ScanOfAnotherFolderIsRefusedNamingBoth) {
  FolderNode a;
  a.name = u"/data/a";
  FolderNode b;
  b.name = u"/data/b";
  // Neither node was scanned: the differing names of the tops are enough for the refusal.
  const savedscan::ComparisonResult result = savedscan::CompareTrees(a, b);
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(result.error, "the earlier scan is of \"/data/a\", not of \"/data/b\"");
}

TEST(TreeComparison, ChangesBeyondWhatInt64HoldsStopAtItsEnds) {
  EXPECT_EQ(savedscan::SignedChange(0, UINT64_MAX), INT64_MAX);
  EXPECT_EQ(savedscan::SignedChange(UINT64_MAX, 0), INT64_MIN);
  EXPECT_EQ(savedscan::SignedChange(5, 3), -2);
  // 2^63 is the largest shrinkage that fits exactly: its negative is INT64_MIN itself.
  EXPECT_EQ(savedscan::SignedChange(uint64_t{1} << 63, 0), INT64_MIN);
}

}  // namespace
