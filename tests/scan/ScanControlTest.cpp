// The scan seen from its caller while it runs: progress, a stop from another
// thread, and the identity lookups it asks of the directory search.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "core/Platform.h"
#include "core/Text.h"
#include "scan/FolderNode.h"
#include "scan/ScanProgress.h"
#include "tests/scan/TreeChecks.h"
#include "tests/support/MemoryDirectorySearch.h"

namespace {

std::u16string Child(const std::u16string& folder, std::u16string_view name) {
  return folder + platform::kPathSeparator + std::u16string(name);
}

// `prefix` and the number, built by appending (GCC 12 warns falsely on "x" + string).
std::u16string Numbered(std::u16string prefix, int number) {
  prefix += text::Decimal(number);
  return prefix;
}

// `width` subfolders per folder, `depth` levels, three files in each folder.
void AddBushyTree(MemoryDirectorySearch& fs, const std::u16string& path, int width, int depth) {
  fs.AddFolder(path);
  for (int i = 0; i < 3; ++i) fs.AddFile(path, Numbered(u"f", i), 10u + i);
  if (depth == 0) return;
  for (int i = 0; i < width; ++i) AddBushyTree(fs, Child(path, Numbered(u"d", i)), width, depth - 1);
}

// A search that sets a stop flag when it has opened a given number of folders.
class StoppingSearch final : public DirectorySearch {
 public:
  StoppingSearch(DirectorySearch& inner, std::atomic<bool>& stop, size_t stopAfter)
      : m_inner(inner), m_stop(stop), m_stopAfter(stopAfter) {}
  std::unique_ptr<DirectoryListing> Open(const std::u16string& path) override {
    if (++m_opens == m_stopAfter) m_stop = true;
    return m_inner.Open(path);
  }
  int LastError() const override { return m_inner.LastError(); }
  FolderId IdentityOf(const std::u16string& path) override { return m_inner.IdentityOf(path); }
  FolderId WithVolume(const FolderId& id, const std::u16string& path) override { return m_inner.WithVolume(id, path); }
  size_t Opens() const { return m_opens; }

 private:
  DirectorySearch& m_inner;
  std::atomic<bool>& m_stop;
  const size_t m_stopAfter;
  std::atomic<size_t> m_opens{0};
};

}  // namespace

// What a finished scan read, the progress tells too; a first Read asks for the
// folder being read, which a later Read names.
TEST(ScanControl, ProgressCountsWhatTheTreeHolds) {
  MemoryDirectorySearch fs;
  AddBushyTree(fs, u"r", 3, 3);
  for (unsigned threads : {1u, 2u, 8u}) {
    SCOPED_TRACE(threads);
    ScanProgress progress;
    EXPECT_TRUE(progress.Read().folder.empty());
    ScanOptions options;
    options.threads = threads;
    options.progress = &progress;
    FolderNode root;
    root.ResetForScan(u"r");
    ASSERT_EQ(root.Scan(options, fs).end, kComplete);
    const ScanProgress::Snapshot seen = progress.Read();
    EXPECT_EQ(seen.folders, uint64_t{root.folderCount} + 1);
    EXPECT_EQ(seen.files, root.fileCount);
    EXPECT_EQ(seen.bytes, root.totalSize);
    EXPECT_EQ(seen.folder, u"r");  // asked before the scan: the first folder opened
  }
}

// A stop from outside ends every thread; the scan says it was stopped, and
// the node is left as after a failure, with no listing open, whether the stop
// comes before the scan or during it.
TEST(ScanControl, StopEndsTheScanAsAFailureDoes) {
  MemoryDirectorySearch fs;
  AddBushyTree(fs, u"r", 4, 4);  // 341 folders
  for (unsigned threads : {1u, 2u, 8u}) {
    for (size_t stopAfter : {size_t{1}, size_t{2}, size_t{100}}) {
      SCOPED_TRACE(testing::Message() << threads << " threads, stop after " << stopAfter);
      std::atomic<bool> stop{false};
      StoppingSearch search(fs, stop, stopAfter);
      std::vector<ScanProblem> told;
      ScanOptions options;
      options.ignoreErrors = true;
      options.threads = threads;
      options.stop = &stop;
      options.onProblem = [&told](const ScanProblem& problem) { told.push_back(problem); };
      FolderNode root;
      root.ResetForScan(u"r");
      const ScanOutcome outcome = root.Scan(options, search);
      EXPECT_EQ(outcome.end, kStopped);
      EXPECT_TRUE(outcome.failure.path.empty());
      ExpectGaveUp(root, u"r");
      EXPECT_TRUE(told.empty());  // a stop is no problem of the file system
      EXPECT_LT(search.Opens(), 341u);
      EXPECT_EQ(fs.OpenListings(), 0u);
    }
  }
}

TEST(ScanControl, StopFromAnotherThreadWhileScanning) {
  MemoryDirectorySearch fs;
  AddBushyTree(fs, u"r", 6, 6);  // 55,987 folders
  std::atomic<bool> stop{false};
  ScanProgress progress;
  ScanOptions options;
  options.stop = &stop;
  options.progress = &progress;
  FolderNode root;
  root.ResetForScan(u"r");
  std::thread stopper([&] {
    while (progress.Read().folders < 100) std::this_thread::yield();
    stop = true;
  });
  const ScanOutcome::End end = root.Scan(options, fs).end;
  stopper.join();
  EXPECT_EQ(end, kStopped);
  ExpectGaveUp(root, u"r");
  EXPECT_EQ(fs.OpenListings(), 0u);
}

// Identities cost an open on Windows: the scan asks for one only where a link
// is entered, and for each folder above it at most once.
TEST(ScanControl, IdentitiesAreLookedUpOnlyAtLinks) {
  MemoryDirectorySearch fs;
  AddBushyTree(fs, u"r", 3, 3);
  for (unsigned threads : {1u, 2u}) {
    FolderNode root;
    root.ResetForScan(u"r");
    ScanOptions options;
    options.threads = threads;
    const size_t before = fs.IdentityLookups();
    ASSERT_EQ(root.Scan(options, fs).end, kComplete);
    EXPECT_EQ(fs.IdentityLookups(), before) << threads;
  }

  // Two links deep in the tree, one up to the top, one to a sibling's folder.
  const std::u16string deep = Child(Child(Child(u"r", u"d0"), u"d1"), u"d2");
  fs.AddLink(deep, u"up", u"r");
  fs.AddLink(deep, u"across", Child(u"r", u"d2"));
  FolderNode root;
  root.ResetForScan(u"r");
  const size_t before = fs.IdentityLookups();
  ASSERT_EQ(root.Scan(ScanOptions{}, fs).end, kComplete);
  // Each link's own listing (2) and the four folders above them (r, d0, d1, d2), once each.
  EXPECT_EQ(fs.IdentityLookups() - before, 6u);
  const FolderNode& d2 = *root.children.at(u"d0")->children.at(u"d1")->children.at(u"d2");
  EXPECT_EQ(d2.Path(), deep);
  EXPECT_TRUE(d2.children.at(u"up")->hasError);
  EXPECT_FALSE(d2.children.at(u"across")->hasError);
  EXPECT_EQ(d2.children.at(u"across")->folderCount, 3u + 9u);
}

namespace {

// Calls `onEntry(n)` after the n-th entry of every listing it hands out.
class WatchedSearch final : public DirectorySearch {
 public:
  WatchedSearch(DirectorySearch& inner, std::function<void(size_t)> onEntry)
      : m_inner(inner), m_onEntry(std::move(onEntry)) {}

  std::unique_ptr<DirectoryListing> Open(const std::u16string& path) override {
    auto listing = m_inner.Open(path);
    if (!listing) return nullptr;
    return std::make_unique<Listing>(std::move(listing), m_onEntry);
  }
  int LastError() const override { return m_inner.LastError(); }
  FolderId IdentityOf(const std::u16string& path) override { return m_inner.IdentityOf(path); }
  FolderId WithVolume(const FolderId& id, const std::u16string& path) override { return m_inner.WithVolume(id, path); }

 private:
  class Listing final : public DirectoryListing {
   public:
    Listing(std::unique_ptr<DirectoryListing> inner, const std::function<void(size_t)>& onEntry)
        : m_inner(std::move(inner)), m_onEntry(onEntry) {}
    Step Next(DirectoryEntry& entry) override {
      const Step step = m_inner->Next(entry);
      if (step == Step::kEntry) m_onEntry(++m_entries);
      return step;
    }
    FolderId Identity() override { return m_inner->Identity(); }
    int LastError() const override { return m_inner->LastError(); }

   private:
    std::unique_ptr<DirectoryListing> m_inner;
    const std::function<void(size_t)>& m_onEntry;
    size_t m_entries = 0;
  };
  DirectorySearch& m_inner;
  std::function<void(size_t)> m_onEntry;
};

}  // namespace

// During one huge folder the counts move on: the files read so far are told
// part way through the listing, not only when it ends.
TEST(ScanControl, ProgressCountsMoveDuringOneHugeFolder) {
  MemoryDirectorySearch fs;
  fs.AddFolder(u"r");
  for (int i = 0; i < 5000; ++i) {
    // Appended, not u"f" + FromUtf8(...): GCC 12 at -O3 warns falsely
    // (stringop-overflow) on the inlined copy into a temporary's front.
    std::u16string name = u"f";
    name += text::FromUtf8(std::to_string(i));
    fs.AddFile(u"r", name, 10);
  }
  ScanProgress progress;
  ScanProgress::Snapshot halfway;
  WatchedSearch watched(fs, [&](size_t entries) {
    if (entries == 2500) halfway = progress.Read();
  });
  ScanOptions options;
  options.threads = 1;
  options.progress = &progress;
  FolderNode root;
  root.ResetForScan(u"r");
  ASSERT_EQ(root.Scan(options, watched).end, kComplete);
  EXPECT_GE(halfway.files, 2000u);
  EXPECT_LE(halfway.files, 2500u);
  EXPECT_EQ(halfway.bytes, halfway.files * 10);
  const ScanProgress::Snapshot end = progress.Read();
  EXPECT_EQ(end.files, 5000u);
  EXPECT_EQ(end.bytes, 50000u);
  EXPECT_EQ(end.folders, 1u);
}
