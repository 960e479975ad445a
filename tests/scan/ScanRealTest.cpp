// The scan on the real file system through the platform's directory search.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "core/Platform.h"
#include "core/Text.h"
#include "scan/FolderNode.h"
#include "tests/support/TempTree.h"
#include "tests/scan/TreeChecks.h"

namespace {

constexpr char16_t kSep = platform::kPathSeparator;

const FolderNode& Child(const FolderNode& node, const std::u16string& path) {
  for (const auto& [name, child] : node.children) {
    if (child->Path() == path) return *child;
  }
  throw std::runtime_error("no child " + text::ToUtf8(path));
}

}  // namespace

TEST(ScanReal, SizesAndCountsOfANestedTree) {
  TempTree tree;
  tree.Folder(u"a/b");
  tree.File(u"f10", 10);
  tree.File(u"a/f20", 20);
  tree.File(u"a/b/f30", 30);
  FolderNode root;
  root.ResetForScan(tree.Root());
  EXPECT_EQ(root.Scan(false), 60u);

  const FolderNode& a = Child(root, tree.Path(u"a"));
  const FolderNode& b = Child(a, tree.Path(u"a/b"));
  struct Row {
    const FolderNode& node;
    uint64_t own, total;
    uint32_t folders, files;
  } rows[] = {{root, 10, 60, 2, 3}, {a, 20, 50, 1, 2}, {b, 30, 30, 0, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(text::ToUtf8(row.node.Path()));
    EXPECT_EQ(row.node.ownSize, row.own);
    EXPECT_EQ(row.node.totalSize, row.total);
    EXPECT_EQ(row.node.folderCount, row.folders);
    EXPECT_EQ(row.node.fileCount, row.files);
    EXPECT_FALSE(row.node.hasError);
  }
  EXPECT_EQ(root.children.size(), 1u);
  EXPECT_EQ(b.children.size(), 0u);
  EXPECT_EQ(root.parent, nullptr);
  ExpectTreeInvariants(root);
}

TEST(ScanReal, EmptyFolderAndSizesBeyond32Bits) {
  TempTree tree;
  tree.Folder(u"empty");
  tree.File(u"big", 5ull << 30);
  FolderNode root;
  root.ResetForScan(tree.Root());
  EXPECT_EQ(root.Scan(false), 5ull << 30);
  EXPECT_EQ(root.ownSize, 5ull << 30);
  const FolderNode& empty = Child(root, tree.Path(u"empty"));
  EXPECT_EQ(empty.ownSize, 0u);
  EXPECT_EQ(empty.totalSize, 0u);
  EXPECT_EQ(empty.folderCount, 0u);
  EXPECT_EQ(empty.fileCount, 0u);
  EXPECT_TRUE(empty.children.empty());
  EXPECT_FALSE(empty.hasError);
}

// "." and ".." never count; a name that only begins with a dot is an ordinary entry.
TEST(ScanReal, DotEntriesAreSkippedDotNamesAreNot) {
  TempTree tree;
  tree.Folder(u".hidden");
  tree.File(u".hidden/.profile", 7);
  tree.File(u"..x", 3);
  FolderNode root;
  root.ResetForScan(tree.Root());
  EXPECT_EQ(root.Scan(false), 10u);
  EXPECT_EQ(root.folderCount, 1u);
  EXPECT_EQ(root.fileCount, 2u);
  ASSERT_EQ(root.children.size(), 1u);
  EXPECT_EQ(Child(root, tree.Path(u".hidden")).totalSize, 7u);
}

// The documented form throws 1; the options form names the folder and the
// system's reason.
TEST(ScanReal, MissingFolderGivesUpAndIsMarkedEitherWay) {
  TempTree tree;
  const std::u16string missing = tree.Path(u"no such folder");
  for (bool ignoreErrors : {false, true}) {
    SCOPED_TRACE(ignoreErrors);
    FolderNode node;
    node.ResetForScan(missing);
    EXPECT_EQ(ThrownValue([&] { node.Scan(ignoreErrors); }), 1);
    ExpectGaveUp(node, missing);

    node.ResetForScan(missing);
    const ScanOutcome outcome = node.Scan(Ignoring(ignoreErrors));
    EXPECT_EQ(outcome.end, kGaveUp);
    EXPECT_EQ(outcome.failure.kind, ScanProblem::Kind::kFolder);
    EXPECT_EQ(outcome.failure.path, missing);
    EXPECT_NE(outcome.failure.osError, 0);
    ExpectGaveUp(node, missing);
  }
  FolderNode file;  // a file is no folder either
  tree.File(u"plain", 4);
  file.ResetForScan(tree.Path(u"plain"));
  EXPECT_EQ(ThrownValue([&] { file.Scan(true); }), 1);
  EXPECT_TRUE(file.hasError);
}

TEST(ScanReal, EmptyPathReturnsZeroAndChangesNothing) {
  FolderNode node;
  node.ownSize = 3;
  EXPECT_EQ(node.Scan(false), 0u);
  EXPECT_EQ(node.ownSize, 3u);
  EXPECT_FALSE(node.hasError);
}

// A folder given with a separator at its end (as a drive root is): its
// children get one separator, not two.
TEST(ScanReal, PathEndingInSeparatorGetsNoSecondOne) {
  TempTree tree;
  tree.Folder(u"Photos");
  tree.File(u"Photos/p", 5);
  FolderNode root;
  root.ResetForScan(tree.Root() + kSep);
  EXPECT_EQ(root.Scan(false), 5u);
  ASSERT_EQ(root.children.size(), 1u);
  EXPECT_EQ(root.children.begin()->second->Path(), tree.Path(u"Photos"));
  ExpectTreeInvariants(root);
}

// Rescanning a node in the middle of the tree: its old subtree goes, the
// parent keeps the totals it had, and the fresh scan sees the disk as it is now.
TEST(ScanReal, RescanOfAChildReplacesItsSubtreeOnly) {
  TempTree tree;
  tree.Folder(u"a/old");
  tree.File(u"a/old/f", 100);
  tree.File(u"a/g", 1);
  FolderNode root;
  root.ResetForScan(tree.Root());
  ASSERT_EQ(root.Scan(false), 101u);

  tree.Folder(u"a/new");
  tree.File(u"a/new/h", 1000);
  std::remove(text::ToUtf8(tree.Path(u"a/old/f")).c_str());
  FolderNode& a = *root.children.at(u"a");
  a.ResetForScan(a.Path());
  EXPECT_TRUE(a.children.empty());
  EXPECT_EQ(a.Scan(false), 1001u);
  EXPECT_EQ(a.parent, &root);
  EXPECT_EQ(a.folderCount, 2u);
  EXPECT_EQ(a.children.count(u"new"), 1u);
  EXPECT_EQ(a.children.at(u"old")->totalSize, 0u);
  EXPECT_EQ(root.totalSize, 101u);  // the parent is not touched
  EXPECT_EQ(root.folderCount, 2u);
  EXPECT_EQ(root.fileCount, 2u);
}

// A shown subfolder rescanned on another path (typed into the field) stays
// filed under its path: the parent finds it by the new one, and a sibling that
// had that path gives way to it, so no two children share a key.
TEST(ScanReal, ChildRescannedOnAnotherPathIsFiledUnderIt) {
  TempTree tree;
  tree.File(u"a/f", 1);
  tree.File(u"b/f", 20);
  tree.File(u"c/f", 300);
  FolderNode root;
  root.ResetForScan(tree.Root());
  ASSERT_EQ(root.Scan(false), 321u);

  FolderNode& a = *root.children.at(u"a");
  a.ResetForScan(tree.Path(u"b"));
  EXPECT_EQ(a.Scan(false), 20u);
  EXPECT_EQ(root.children.count(u"a"), 0u);
  EXPECT_EQ(root.children.size(), 2u);
  EXPECT_EQ(root.children.at(u"b").get(), &a);
  for (const auto& [key, child] : root.children) EXPECT_EQ(key, child->name);
  EXPECT_EQ(a.Path(), tree.Path(u"b"));

  // A path no sibling has, and a failing scan: filed under it, marked, the key still its path.
  FolderNode& c = *root.children.at(u"c");
  c.ResetForScan(tree.Path(u"missing"));
  EXPECT_THROW(c.Scan(false), int);
  EXPECT_EQ(root.children.at(u"missing").get(), &c);
  EXPECT_TRUE(c.hasError);
  EXPECT_EQ(root.children.size(), 2u);
}

// Depth never touches the stack: a deep chain scans and is freed. Natively
// the chain outgrows PATH_MAX; under Wine it stays within what Wine's own
// path handling allows, far beyond the classic 260 characters.
// The newest change time below each folder, from what the listings tell: a
// file deep down, a folder's own time (an empty folder, a folder whose file is
// older than itself), the scanned folder's own time. The same whichever way
// the platform lists (with or without disk usage) and with any thread count.
TEST(ScanReal, NewestChangeIsTheNewestTimeInOrBelowEachFolder) {
  TempTree tree;
  tree.File(u"old", 1);
  tree.File(u"a/b/deep", 1);
  tree.File(u"c/older", 1);
  tree.Folder(u"empty");
  const struct {
    std::u16string_view path;
    int64_t changed;
  } times[] = {{u"old", 1'000'000'000}, {u"a/b/deep", 1'600'000'000}, {u"a/b", 1'100'000'000},
               {u"a", 1'000'000'001},   {u"c/older", 1'200'000'000},  {u"c", 1'300'000'000},
               {u"empty", 1'400'000'000}};
  for (const auto& time : times) tree.SetChanged(time.path, time.changed);
  const struct {
    std::u16string_view path;
    int64_t newest;
  } expected[] = {{u"a", 1'600'000'000}, {u"a/b", 1'600'000'000}, {u"c", 1'300'000'000}, {u"empty", 1'400'000'000}};
  for (const bool diskUsage : {false, true}) {
    for (const unsigned threads : {1u, 8u}) {
      SCOPED_TRACE(testing::Message() << "disk usage " << diskUsage << ", threads " << threads);
      tree.SetChanged(u"", 1'500'000'000);  // the scanned folder's own time is below its newest
      FolderNode root;
      root.ResetForScan(tree.Root());
      ScanOptions options;
      options.diskUsage = diskUsage;
      options.threads = threads;
      ASSERT_EQ(root.Scan(options).end, kComplete);
      EXPECT_EQ(root.newestChange, 1'600'000'000);
      for (const auto& row : expected) {
        const FolderNode* node = &root;
        std::u16string path = tree.Root();
        for (size_t start = 0; start <= row.path.size();) {
          const size_t end = std::min(row.path.find(u'/', start), row.path.size());
          path += kSep;
          path += row.path.substr(start, end - start);
          node = &Child(*node, path);
          start = end + 1;
        }
        EXPECT_EQ(node->newestChange, row.newest) << text::ToUtf8(path);
      }
      ExpectTreeInvariants(root);

      // The scanned folder's own time counts when it is the newest.
      tree.SetChanged(u"", 1'700'000'000);
      root.ResetForScan(tree.Root());
      ASSERT_EQ(root.Scan(options).end, kComplete);
      EXPECT_EQ(root.newestChange, 1'700'000'000);
    }
  }
}

TEST(ScanReal, DeepChainScansInFullAndIsFreed) {
#ifdef _WIN32
  constexpr int kDepth = 300;  // Wine resolves every component of every call: slow beyond this
#else
  constexpr int kDepth = 3000;
#endif
  TempTree tree;
  tree.Folder(u"top");
  const std::u16string deepest = tree.Chain(u"top", kDepth, u"d");
  tree.File(u"top/f", 1);
  auto root = std::make_unique<FolderNode>();
  root->ResetForScan(tree.Path(u"top"));
  EXPECT_EQ(root->Scan(false), 1u);
  EXPECT_EQ(root->folderCount, static_cast<uint32_t>(kDepth));
  EXPECT_FALSE(root->hasError);
  const FolderNode* node = root.get();
  while (!node->children.empty()) node = node->children.begin()->second.get();
  EXPECT_EQ(node->Path(), deepest);
  root.reset();  // frees thousands of levels
}

#ifdef _WIN32
// A folder whose path is longer than 260 characters is read through the
// "\\?\" form, as the top of a scan and below it.
TEST(ScanReal, PathsOver260CharactersScanThroughTheLongForm) {
  TempTree tree;
  const std::u16string name(100, u'n');
  tree.Folder(name + u"/" + name + u"/" + name);
  tree.File(name + u"/" + name + u"/" + name + u"/deep", 42);
  const std::u16string longPath = tree.Path(name + u"/" + name + u"/" + name);
  ASSERT_GT(longPath.size(), 260u);
  FolderNode top;
  top.ResetForScan(tree.Root());
  EXPECT_EQ(top.Scan(false), 42u);
  EXPECT_EQ(top.folderCount, 3u);
  FolderNode deep;
  deep.ResetForScan(longPath);
  EXPECT_EQ(deep.Scan(false), 42u);
  EXPECT_EQ(deep.fileCount, 1u);
}

#ifdef TALLYRA_SCAN_LOOP_FIXTURE
// Under Wine a Unix symbolic link to a folder is listed as a reparse point. The
// fixture (made when the build was configured) holds loop\a\up -> loop: the
// link is kept as a child of size 0 with its mark, with or without ignoring errors.
TEST(ScanReal, FolderLinkUpTheTreeEnds) {
  const std::u16string root = u"" TALLYRA_SCAN_LOOP_FIXTURE;
  FolderNode top;
  top.ResetForScan(root);
  EXPECT_EQ(top.Scan(true), 12u);
  EXPECT_TRUE(top.hasError);
  const FolderNode& a = Child(top, root + u"\\a");
  EXPECT_TRUE(a.hasError);
  const FolderNode& up = Child(a, root + u"\\a\\up");
  EXPECT_TRUE(up.hasError);
  EXPECT_EQ(up.totalSize, 0u);
  EXPECT_TRUE(up.children.empty());
  ASSERT_NE(top.FirstProblem(), nullptr);  // why the row is red, and where the link leads
  EXPECT_EQ(ReasonOf(*top.FirstProblem()), ProblemReason::kLoop);
  EXPECT_EQ(top.FirstProblem()->leadsTo, root);
  EXPECT_EQ(top.folderCount, 2u);
  EXPECT_EQ(top.fileCount, 2u);
  ExpectTreeInvariants(top);

  top.ResetForScan(root);
  EXPECT_EQ(top.Scan(false), 12u);  // not a read error: the scan ends without ignoring errors too
  EXPECT_TRUE(Child(Child(top, root + u"\\a"), root + u"\\a\\up").hasError);
}
#endif
#endif
