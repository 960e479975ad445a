// The files each folder keeps (ScanOptions::keepFiles), on real folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/Text.h"
#include "scan/FolderNode.h"
#include "tests/scan/TreeChecks.h"
#include "tests/support/TempTree.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

using Kept = std::tuple<std::u16string, uint64_t, int64_t>;  // path, size, last change

// Every kept file in and below `top`, by path; when `allKept`, checks that
// each folder keeps as many files as it counts.
std::vector<Kept> KeptFilesOf(const FolderNode& top, bool allKept = true) {
  std::vector<Kept> kept;
  std::vector<const FolderNode*> pending{&top};
  while (!pending.empty()) {
    const FolderNode& node = *pending.back();
    pending.pop_back();
    uint32_t below = 0;
    for (const auto& [name, child] : node.children) {
      pending.push_back(child.get());
      below += child->fileCount;
    }
    if (allKept) {
      EXPECT_EQ(node.files.size() + below, node.fileCount) << text::ToUtf8(node.Path());
    }
    for (size_t i = 0; i < node.files.size(); ++i) {
      std::u16string path = node.Path();
      AppendName(path, node.files[i].name);
      kept.emplace_back(path, node.files[i].size, node.files[i].changed);
    }
  }
  std::sort(kept.begin(), kept.end());
  return kept;
}

ScanOptions Keeping(bool keepFiles, unsigned threads, bool diskUsage = false) {
  ScanOptions options;
  options.keepFiles = keepFiles;
  options.threads = threads;
  options.diskUsage = diskUsage;
  return options;
}

// Names with spaces, letters beyond ASCII, a pair of surrogates, a leading
// dot, no extension, several dots, and a long one.
const std::u16string kOddNames[] = {
    u"plain.txt", u"with space", u"\u00fcml\u00e4ut.TXT", u"\u65e5\u672c\u8a9e", u"\U0001F600.png",
    u".hidden",   u"a.b.c",      std::u16string(100, u'n'),
};

}  // namespace

TEST(KeptFiles, EqualWhatWasMadeForAnyThreadCount) {
  TempTree tree;
  tree.Folder(u"deep/er/est");
  tree.Folder(u"empty");
  std::vector<Kept> made;
  int64_t time = 1'600'000'000;
  uint64_t size = 1;
  for (const std::u16string& folder : {std::u16string(), std::u16string(u"deep"), std::u16string(u"deep/er/est")}) {
    for (const std::u16string& name : kOddNames) {
      const std::u16string relative = folder.empty() ? name : folder + u"/" + name;
      tree.File(relative, size);
      tree.SetChanged(relative, time);
      made.emplace_back(tree.Path(relative), size, time);
      size = (size * 7 + 3) % 1000003;
      time += 3600;
    }
  }
  std::sort(made.begin(), made.end());
  for (const unsigned threads : {1u, 8u}) {
    SCOPED_TRACE(threads);
    FolderNode top;
    top.ResetForScan(tree.Root());
    ASSERT_EQ(top.Scan(Keeping(true, threads)).end, kComplete);
    EXPECT_EQ(KeptFilesOf(top), made);
    EXPECT_TRUE(top.children.at(u"empty")->files.empty());
  }
  // Without the option nothing is kept; a rescan in place lets go of what was.
  FolderNode top;
  top.ResetForScan(tree.Root());
  ASSERT_EQ(top.Scan(Keeping(true, 1)).end, kComplete);
  top.ResetForScan(tree.Root());
  ASSERT_EQ(top.Scan(Keeping(false, 1)).end, kComplete);
  EXPECT_TRUE(KeptFilesOf(top, false).empty());
}

namespace {

// The file `a/f`, with a second name `b/f2`, as kept under disk usage: its
// size on disk counts in a (the first of its folders), 0 in b; the same for
// any thread count.
void ExpectLinkedFileCountedOnce(const std::u16string& root, uint64_t size) {
  for (const unsigned threads : {1u, 8u}) {
    SCOPED_TRACE(threads);
    for (int round = 0; round < 5; ++round) {
      FolderNode top;
      top.ResetForScan(root);
      ASSERT_EQ(top.Scan(Keeping(true, threads, true)).end, kComplete);
      const FolderNode& a = *top.children.at(u"a");
      const FolderNode& b = *top.children.at(u"b");
      KeptFile f, f2;
      for (size_t i = 0; i < a.files.size(); ++i) if (a.files[i].name == u"f") f = a.files[i];
      for (size_t i = 0; i < b.files.size(); ++i) if (b.files[i].name == u"f2") f2 = b.files[i];
      ASSERT_EQ(f.size, size);
      ASSERT_EQ(f2.size, size);
      EXPECT_GE(f.allocated, size);
      EXPECT_EQ(f2.allocated, 0u);
      uint64_t own = 0;  // a's own disk size is its listing's plus its one file's
      for (size_t i = 0; i < a.files.size(); ++i) own += a.files[i].allocated;
      EXPECT_LE(own, a.ownDiskSize);
    }
  }
}

}  // namespace

#ifdef _WIN32
#ifdef TALLYRA_SCAN_DISK_FIXTURE
TEST(KeptFiles, AHardLinkHasItsSizeOnDiskWhereTheScanCountsIt) {
  ExpectLinkedFileCountedOnce(u"" TALLYRA_SCAN_DISK_FIXTURE, 100000);
}
#endif
#else
TEST(KeptFiles, AHardLinkHasItsSizeOnDiskWhereTheScanCountsIt) {
  TempTree tree;
  tree.Folder(u"a");
  tree.Folder(u"b");
  {
    std::ofstream out(text::ToUtf8(tree.Path(u"a/f")), std::ios::binary);
    out << std::string(100000, 'x');
  }
  ASSERT_EQ(link(text::ToUtf8(tree.Path(u"a/f")).c_str(), text::ToUtf8(tree.Path(u"b/f2")).c_str()), 0);
  ExpectLinkedFileCountedOnce(tree.Root(), 100000);
}
#endif
