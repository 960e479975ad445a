// What the scan counts where, against the in-memory search: sizes on disk with
// files of several names and links to folders (the same figures whatever the
// threads), links to folders kept or entered, sums that would pass 2^64, a
// name listed twice, and memory running out inside a worker.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <new>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/Platform.h"
#include "core/Text.h"
#include "scan/FolderNode.h"
#include "tests/scan/FailingAllocation.h"
#include "tests/scan/TreeChecks.h"
#include "tests/support/MemoryDirectorySearch.h"

namespace {

// The subfolder of `node` that `slashed` ends in (children are filed by name).
const FolderNode& ChildAt(const FolderNode& node, std::u16string_view slashed) {
  return *node.children.at(slashed.substr(slashed.rfind(u'/') + 1));
}

// Every folder's own and total size on disk, by path.
using DiskFigures = std::map<std::u16string, std::pair<uint64_t, uint64_t>>;

DiskFigures FiguresOf(const FolderNode& top) {
  DiskFigures figures;
  std::vector<const FolderNode*> pending{&top};
  while (!pending.empty()) {
    const FolderNode& node = *pending.back();
    pending.pop_back();
    figures[node.Path()] = {node.ownDiskSize, node.totalDiskSize};
    for (const auto& [path, child] : node.children) pending.push_back(child.get());
  }
  return figures;
}

ScanOptions DiskUsage(unsigned threads) {
  ScanOptions options;
  options.diskUsage = true;
  options.threads = threads;
  return options;
}

// Listed in this order: b before a, so the listing order is not the one that counts.
//   r/b/x/h   file 7 (two names), 4096 on the disk
//   r/a/h2    file 7
//   r/a/k3, r/a/deep/k, r/c/k   file 8 (three names), 8192
//   r/s       a file of one name, 512
//   r/link -> r/c   a link to a folder: entered, its file counts again there
void AddLinkedTree(MemoryDirectorySearch& fs) {
  fs.AddFile(P(u"r/b/x"), u"h", 100, 4096, 7, 2);
  fs.AddFile(P(u"r/a"), u"h2", 100, 4096, 7, 2);
  fs.AddFile(P(u"r/a"), u"k3", 300, 8192, 8, 3);
  fs.AddFile(P(u"r/a/deep"), u"k", 300, 8192, 8, 3);
  fs.AddFile(P(u"r/c"), u"k", 300, 8192, 8, 3);
  fs.AddFile(P(u"r"), u"s", 10, 512, 9, 1);
  fs.AddLink(P(u"r"), u"link", P(u"r/c"));
}

}  // namespace

// A file with several names counts in the first folder that holds it (each
// folder before its subfolders, subfolders by name), whatever the listing
// order; below a link it counts again, on the disk as by length; and every
// scan gives the same figures with one thread or eight.
TEST(ScanAccounting, DiskUsageCountsEachFileOnceInAFixedFolder) {
  MemoryDirectorySearch fs;
  AddLinkedTree(fs);
  FolderNode top;
  top.ResetForScan(P(u"r"));
  ASSERT_EQ(top.Scan(DiskUsage(1), fs).end, kComplete);
  EXPECT_EQ(ChildAt(top, u"r/a").ownDiskSize, 4096u + 8192u);
  EXPECT_EQ(ChildAt(ChildAt(top, u"r/a"), u"r/a/deep").ownDiskSize, 0u);
  EXPECT_EQ(ChildAt(ChildAt(top, u"r/b"), u"r/b/x").ownDiskSize, 0u);
  EXPECT_EQ(ChildAt(top, u"r/c").totalDiskSize, 0u);
  EXPECT_EQ(ChildAt(top, u"r/c").totalSize, 300u);
  const FolderNode& link = ChildAt(top, u"r/link");
  EXPECT_TRUE(link.isLink);
  EXPECT_EQ(link.totalSize, 300u);
  EXPECT_EQ(link.totalDiskSize, 8192u) << "a link's files count on the disk as they count by length";
  EXPECT_EQ(top.ownDiskSize, 512u);
  EXPECT_EQ(top.totalDiskSize, 512u + 4096u + 8192u + 8192u);
  const DiskFigures reference = FiguresOf(top);
  for (const unsigned threads : {1u, 8u}) {
    for (int round = 0; round < 20; ++round) {
      FolderNode again;
      again.ResetForScan(P(u"r"));
      ASSERT_EQ(again.Scan(DiskUsage(threads), fs).end, kComplete);
      ASSERT_EQ(FiguresOf(again), reference) << threads << " threads, round " << round;
    }
  }
}

// Many folders sharing few files: each file counts in the folder whose path,
// name by name, comes first; the same with any number of threads.
TEST(ScanAccounting, SharedFilesCountInTheFirstFolderByNameWithAnyThreads) {
  std::mt19937 random(25);
  MemoryDirectorySearch fs;
  std::vector<std::vector<std::u16string>> folders{{u"r"}};
  std::map<uint64_t, std::vector<std::u16string>> first;  // file id -> the first folder's names
  std::map<std::vector<std::u16string>, uint64_t> expectedOwn;
  const auto pathOf = [](const std::vector<std::u16string>& names) {
    std::u16string path;
    for (const std::u16string& name : names) path += (path.empty() ? u"" : P(u"/")) + name;
    return path;
  };
  for (int i = 0; i < 300; ++i) {
    std::vector<std::u16string> names = folders[random() % folders.size()];
    names.push_back(text::FromUtf8(std::string(1, static_cast<char>('a' + random() % 6)) + std::to_string(i % 7)));
    fs.AddFolder(pathOf(names));
    folders.push_back(names);
  }
  for (int i = 0; i < 600; ++i) {
    const std::vector<std::u16string>& names = folders[random() % folders.size()];
    const uint64_t id = 1 + random() % 40;
    fs.AddFile(pathOf(names), text::FromUtf8("f" + std::to_string(i)), 1, id * 512, id, 2);
    auto [at, added] = first.emplace(id, names);
    if (!added && names < at->second) at->second = names;  // names compared one by one: the fixed order
  }
  for (const auto& [id, names] : first) expectedOwn[names] += id * 512;
  FolderNode reference;
  reference.ResetForScan(P(u"r"));
  ASSERT_EQ(reference.Scan(DiskUsage(1), fs).end, kComplete);
  for (const auto& [path, figures] : FiguresOf(reference)) {
    uint64_t expected = 0;
    for (const auto& [names, bytes] : expectedOwn) {
      if (pathOf(names) == path) expected = bytes;
    }
    EXPECT_EQ(figures.first, expected) << text::ToUtf8(path);
  }
  for (int round = 0; round < 20; ++round) {
    FolderNode again;
    again.ResetForScan(P(u"r"));
    ASSERT_EQ(again.Scan(DiskUsage(8), fs).end, kComplete);
    ASSERT_EQ(FiguresOf(again), FiguresOf(reference)) << "round " << round;
  }
}

// Skipped, a link to a folder is a child of size 0 with its mark, not entered;
// entered, it carries the mark too.
TEST(ScanAccounting, LinksToFoldersAreKeptOrEntered) {
  MemoryDirectorySearch fs;
  AddLinkedTree(fs);
  for (const bool skip : {false, true}) {
    SCOPED_TRACE(skip);
    for (const unsigned threads : {1u, 8u}) {
      ScanOptions options = DiskUsage(threads);
      options.skipFolderLinks = skip;
      FolderNode top;
      top.ResetForScan(P(u"r"));
      ASSERT_EQ(top.Scan(options, fs).end, kComplete);
      const FolderNode& link = ChildAt(top, u"r/link");
      EXPECT_TRUE(link.isLink);
      EXPECT_FALSE(ChildAt(top, u"r/c").isLink);
      EXPECT_FALSE(link.hasError);
      EXPECT_EQ(link.totalSize, skip ? 0u : 300u);
      EXPECT_EQ(link.totalDiskSize, skip ? 0u : 8192u);
      EXPECT_EQ(link.fileCount, skip ? 0u : 1u);
      EXPECT_EQ(top.totalSize, skip ? 1110u : 1410u);
      EXPECT_EQ(top.folderCount, 6u);  // a, deep, b, x, c and the link, entered or not
      ExpectTreeInvariants(top);
    }
  }
}

// Three sparse files of 2^63 - 1 bytes: the sums stop at 2^64 - 1 and say so,
// so no folder reads smaller than one it holds.
TEST(ScanAccounting, SumsThatWouldPass64BitsStopAndAreMarked) {
  constexpr uint64_t kHuge = (uint64_t{1} << 63) - 1;
  MemoryDirectorySearch fs;
  for (const char16_t* name : {u"x", u"y", u"z"}) fs.AddFile(P(u"r/big"), name, kHuge, kHuge, 0, 1);
  fs.AddFile(P(u"r/small"), u"f", 5, 4096, 0, 1);
  fs.AddFile(P(u"r"), u"g", kHuge);
  for (const unsigned threads : {1u, 8u}) {
    FolderNode top;
    top.ResetForScan(P(u"r"));
    ASSERT_EQ(top.Scan(DiskUsage(threads), fs).end, kComplete);
    const FolderNode& big = ChildAt(top, u"r/big");
    EXPECT_EQ(big.ownSize, UINT64_MAX);
    EXPECT_EQ(big.totalSize, UINT64_MAX);
    EXPECT_EQ(big.totalDiskSize, UINT64_MAX);
    EXPECT_TRUE(big.saturated);
    EXPECT_EQ(top.totalSize, UINT64_MAX);
    EXPECT_TRUE(top.saturated);
    EXPECT_GE(top.totalSize, big.totalSize);
    EXPECT_FALSE(ChildAt(top, u"r/small").saturated);
    EXPECT_EQ(ChildAt(top, u"r/small").totalSize, 5u);
    top.ResetForScan(P(u"r"));
    EXPECT_FALSE(top.saturated);
  }
}

// A search that lists a name twice, a folder's or a file's: one, counted once.
TEST(ScanAccounting, ANameListedTwiceCountsOnce) {
  MemoryDirectorySearch fs;
  fs.AddFile(P(u"r/a"), u"f", 7);
  fs.AddFile(P(u"r"), u"g", 100, 4096, 0, 1);
  fs.AddFolder(P(u"r")).entries.push_back(MemoryDirectorySearch::Entry{u"a", true});
  fs.AddFile(P(u"r"), u"g", 100, 4096, 0, 1);
  fs.AddFile(P(u"r/a"), u"f", 7);
  for (const unsigned threads : {1u, 8u}) {
    FolderNode top;
    top.ResetForScan(P(u"r"));
    ASSERT_EQ(top.Scan(DiskUsage(threads), fs).end, kComplete);
    EXPECT_EQ(top.children.size(), 1u);
    EXPECT_EQ(top.folderCount, 1u);
    EXPECT_EQ(top.fileCount, 2u);
    EXPECT_EQ(top.totalSize, 107u);
    EXPECT_EQ(top.totalDiskSize, 4096u);
    ExpectTreeInvariants(top);
  }
}

// Memory running out in any worker (here the search's open of one folder deep
// in a wide tree) reaches the caller as std::bad_alloc once every worker has
// ended; the node is left as after a failure and no listing stays open.
TEST(ScanAccounting, OutOfMemoryInAWorkerReachesTheCaller) {
  MemoryDirectorySearch fs;
  for (int i = 0; i < 40; ++i) {
    const std::u16string folder = P(u"r/") + text::FromUtf8(std::to_string(i));
    for (int j = 0; j < 5; ++j) fs.AddFile(folder + P(u"/") + text::FromUtf8(std::to_string(j)), u"f", 1);
  }
  fs.AddFolder(P(u"r/37/3/deep")).outOfMemory = true;
  for (const unsigned threads : {1u, 2u, 8u}) {
    for (int round = 0; round < 10; ++round) {
      ScanOptions options = Ignoring(true);
      options.threads = threads;
      FolderNode top;
      top.ResetForScan(P(u"r"));
      EXPECT_THROW(top.Scan(options, fs), std::bad_alloc) << threads << " threads";
      ExpectGaveUp(top, P(u"r"));
      EXPECT_EQ(fs.OpenListings(), 0u);
    }
  }
}

// Memory running out at any one allocation of a scan on eight threads (a node,
// a path, a listing, a push onto the shared stack, a thread): the scan either
// ends whole or throws std::bad_alloc to the caller, the node left as after a
// failure, and the program goes on.
TEST(ScanAccounting, OutOfMemoryAtAnyAllocationReachesTheCaller) {
  MemoryDirectorySearch fs;
  for (int i = 0; i < 12; ++i) {
    const std::u16string folder = P(u"r/") + text::FromUtf8(std::to_string(i));
    for (int j = 0; j < 3; ++j) fs.AddFile(folder + P(u"/") + text::FromUtf8(std::to_string(j)), u"f", 1);
  }
  int thrown = 0;
  for (long succeeding = 0; succeeding < 600; ++succeeding) {
    ScanOptions options = Ignoring(true);
    options.threads = 8;
    FolderNode top;
    top.ResetForScan(P(u"r"));
    ScanOutcome outcome;
    bool threw = false;
    failing_allocation::FailAfter(succeeding);
    try {
      outcome = top.Scan(options, fs);
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    const bool failed = failing_allocation::Disarm();
    if (threw) {
      ++thrown;
      ExpectGaveUp(top, P(u"r"));
    } else {
      ASSERT_EQ(outcome.end, kComplete) << succeeding;
      EXPECT_EQ(top.totalSize, 36u) << succeeding;
      if (!failed) break;  // the scan needs fewer allocations: every one has failed once
    }
    ASSERT_EQ(fs.OpenListings(), 0u);
  }
  EXPECT_GT(thrown, 10);
}
