// The Win32 directory search under the scan: where it looks identities up (an
// identity costs an open per folder, which would triple a scan's time under
// Wine), the plain form it falls back to, and the codes it reports.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/Text.h"
#include "scan/DirectorySearch.h"
#include "scan/DiskSpelling_win.h"
#include "scan/FolderNode.h"
#include "tests/scan/TreeChecks.h"
#include "tests/support/TempTree.h"

namespace {

// The platform's search, counting the identities the scan asks for: of an open
// listing (`Identity`) and by path (`IdentityOf`), and the volumes read (`WithVolume`).
class CountingSearch final : public DirectorySearch {
 public:
  std::unique_ptr<DirectoryListing> Open(const std::u16string& path) override {
    auto listing = m_inner->Open(path);
    if (!listing) return nullptr;
    ++m_opens;
    return std::make_unique<CountingListing>(std::move(listing), *this);
  }
  int LastError() const override { return m_inner->LastError(); }
  FolderId IdentityOf(const std::u16string& path) override {
    {
      const std::lock_guard<std::mutex> lock(m_mutex);
      m_pathsAsked.push_back(path);
    }
    return m_inner->IdentityOf(path);
  }
  FolderId WithVolume(const FolderId& id, const std::u16string& path) override {
    {
      const std::lock_guard<std::mutex> lock(m_mutex);
      m_volumesAsked.push_back(path);
    }
    return m_inner->WithVolume(id, path);
  }

  size_t Opens() const { return m_opens; }
  size_t ListingIdentities() const { return m_listingIdentities; }
  std::vector<std::u16string> PathsAsked() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_pathsAsked;
  }
  // The folders whose volume was read, sorted.
  std::vector<std::u16string> VolumesAsked() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::u16string> asked = m_volumesAsked;
    std::sort(asked.begin(), asked.end());
    return asked;
  }

 private:
  class CountingListing final : public DirectoryListing {
   public:
    CountingListing(std::unique_ptr<DirectoryListing> inner, CountingSearch& owner)
        : m_inner(std::move(inner)), m_owner(owner) {}
    Step Next(DirectoryEntry& entry) override { return m_inner->Next(entry); }
    FolderId Identity() override {
      ++m_owner.m_listingIdentities;
      return m_inner->Identity();
    }
    int LastError() const override { return m_inner->LastError(); }

   private:
    std::unique_ptr<DirectoryListing> m_inner;
    CountingSearch& m_owner;
  };

  std::unique_ptr<DirectorySearch> m_inner = MakePlatformDirectorySearch();
  std::atomic<size_t> m_opens{0};
  std::atomic<size_t> m_listingIdentities{0};
  mutable std::mutex m_mutex;
  std::vector<std::u16string> m_pathsAsked;
  std::vector<std::u16string> m_volumesAsked;
};

const FolderNode& Child(const FolderNode& node, const std::u16string& path) {
  for (const auto& [name, child] : node.children) {
    if (child->Path() == path) return *child;
  }
  throw std::runtime_error("no child " + text::ToUtf8(path));
}

ScanOptions WithThreads(unsigned threads) {
  ScanOptions options;
  options.ignoreErrors = true;
  options.threads = threads;
  return options;
}

}  // namespace

// A tree without reparse points costs no identity at all, on one thread or many.
TEST(WinSearch, TreeWithoutLinksLooksNoIdentityUp) {
  TempTree tree;
  for (const char16_t* folder : {u"a/b/c", u"a/d", u"e"}) tree.Folder(folder);
  for (const char16_t* file : {u"f", u"a/f", u"a/b/f", u"a/b/c/f", u"a/d/f", u"e/f"}) tree.File(file, 100);
  for (unsigned threads : {1u, 4u}) {
    CountingSearch search;
    FolderNode top;
    top.ResetForScan(tree.Root());
    ASSERT_EQ(top.Scan(WithThreads(threads), search).end, kComplete) << threads;
    EXPECT_EQ(top.totalSize, 600u) << threads;
    EXPECT_EQ(top.folderCount, 5u);
    EXPECT_FALSE(top.hasError);
    EXPECT_EQ(search.Opens(), 6u);
    EXPECT_EQ(search.ListingIdentities(), 0u) << threads;
    EXPECT_EQ(search.PathsAsked().size(), 0u) << threads;
    EXPECT_EQ(search.VolumesAsked().size(), 0u) << threads;
  }
}

#ifdef TALLYRA_SCAN_LOOP_FIXTURE
// loop\a\up -> loop: the link's own listing tells its identity, and the two
// folders above it are each looked up once.
TEST(WinSearch, LinkUpTheTreeCostsItsOwnIdentityAndEachAncestorOnce) {
  const std::u16string root = u"" TALLYRA_SCAN_LOOP_FIXTURE;
  CountingSearch search;
  FolderNode top;
  top.ResetForScan(root);
  ASSERT_EQ(top.Scan(WithThreads(2), search).end, kComplete);
  EXPECT_EQ(top.totalSize, 12u);
  EXPECT_TRUE(Child(Child(top, root + u"\\a"), root + u"\\a\\up").hasError);
  EXPECT_EQ(search.ListingIdentities(), 1u);
  std::vector<std::u16string> asked = search.PathsAsked();
  std::sort(asked.begin(), asked.end());
  EXPECT_EQ(asked, (std::vector<std::u16string>{root, root + u"\\a"}));
  // Only the link's index matches one above it (loop's): only those two volumes are read.
  EXPECT_EQ(search.VolumesAsked(), (std::vector<std::u16string>{root, root + u"\\a\\up"}));
}
#endif

#ifdef TALLYRA_SCAN_LINKS_FIXTURE
// links\a\b holds up1 -> links, up2 -> a and side -> links\side (no ancestor).
// Every link entered costs one identity of its own listing; the folders above
// them are looked up at most once each, however many workers compare at once.
TEST(WinSearch, SeveralLinksShareTheirAncestorsLookups) {
  const std::u16string root = u"" TALLYRA_SCAN_LINKS_FIXTURE;
  const std::u16string b = root + u"\\a\\b";
  for (unsigned threads : {1u, 4u}) {
    CountingSearch search;
    FolderNode top;
    top.ResetForScan(root);
    // f 5, a\g 7, a\b\h 3, side\s 11 and once more through a\b\side.
    ASSERT_EQ(top.Scan(WithThreads(threads), search).end, kComplete) << threads;
    EXPECT_EQ(top.totalSize, 37u) << threads;
    const FolderNode& nodeB = Child(Child(top, root + u"\\a"), b);
    EXPECT_TRUE(Child(nodeB, b + u"\\up1").hasError);
    EXPECT_TRUE(Child(nodeB, b + u"\\up2").hasError);
    const FolderNode& side = Child(nodeB, b + u"\\side");
    EXPECT_FALSE(side.hasError);
    EXPECT_EQ(side.totalSize, 11u);
    EXPECT_EQ(search.ListingIdentities(), 3u) << threads;
    std::vector<std::u16string> asked = search.PathsAsked();
    std::sort(asked.begin(), asked.end());
    EXPECT_TRUE(std::adjacent_find(asked.begin(), asked.end()) == asked.end()) << "an ancestor looked up twice";
    for (const std::u16string& path : asked) {
      EXPECT_TRUE(path == root || path == root + u"\\a" || path == b) << text::ToUtf8(path);
    }
    // The volumes of up1 and links, up2 and a, whose indexes match; side matches nothing.
    EXPECT_EQ(search.VolumesAsked(),
              (std::vector<std::u16string>{root, root + u"\\a", b + u"\\up1", b + u"\\up2"}))
        << threads;
    ExpectTreeInvariants(top);
  }
}
#endif

// What a folder that cannot be listed reports: the plain form's reason, kept
// per thread (several workers open at once).
TEST(WinSearch, FailedOpenReportsThePlainFormsReasonOnItsOwnThread) {
  TempTree tree;
  tree.File(u"plain", 4);
  struct Case {
    const char16_t* name;
    int error;
    int orUnderWine;  // Wine names a file opened as a folder differently
  };
  for (const Case& c : {Case{u"no such folder", ERROR_PATH_NOT_FOUND, ERROR_PATH_NOT_FOUND},
                        Case{u"no/such/folder", ERROR_PATH_NOT_FOUND, ERROR_PATH_NOT_FOUND},
                        Case{u"plain", ERROR_DIRECTORY, ERROR_INVALID_NAME}}) {
    const auto search = MakePlatformDirectorySearch();
    EXPECT_EQ(search->Open(tree.Path(c.name)), nullptr) << text::ToUtf8(c.name);
    int otherThreadsError = -1;
    std::thread other([&] {
      EXPECT_NE(search->Open(tree.Root()), nullptr);
      otherThreadsError = search->LastError();
    });
    other.join();
    EXPECT_EQ(otherThreadsError, 0);
    const int error = search->LastError();
    EXPECT_TRUE(error == c.error || error == c.orUnderWine) << text::ToUtf8(c.name) << ": " << error;

    // And what the scan tells of it.
    std::vector<ScanProblem> problems;
    ScanOptions options;
    options.onProblem = [&](const ScanProblem& problem) { problems.push_back(problem); };
    FolderNode node;
    node.ResetForScan(tree.Path(c.name));
    const ScanOutcome outcome = node.Scan(options);
    EXPECT_EQ(outcome.end, kGaveUp);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].kind, ScanProblem::Kind::kFolder);
    EXPECT_EQ(problems[0].osError, error) << text::ToUtf8(c.name);
    EXPECT_EQ(Told(outcome.failure), Told(problems[0]));
  }
}

// Paths without a long form are listed through the plain one: forward
// slashes, and a path relative to the current folder.
TEST(WinSearch, PathsWithoutALongFormScanThroughThePlainOne) {
  TempTree tree;
  tree.File(u"sub/x/f", 30);
  tree.File(u"sub/g", 12);
  std::u16string slashed = tree.Path(u"sub");
  std::replace(slashed.begin(), slashed.end(), u'\\', u'/');
  FolderNode node;
  node.ResetForScan(slashed);
  ASSERT_EQ(node.Scan(WithThreads(2)).end, kComplete);
  EXPECT_EQ(node.totalSize, 42u);
  EXPECT_EQ(node.folderCount, 1u);

  wchar_t previous[MAX_PATH];
  ASSERT_NE(GetCurrentDirectoryW(MAX_PATH, previous), 0u);
  ASSERT_TRUE(SetCurrentDirectoryW(reinterpret_cast<const wchar_t*>(tree.Root().c_str())));
  FolderNode relative;
  relative.ResetForScan(u"sub");
  const ScanOutcome::End end = relative.Scan(WithThreads(2)).end;
  SetCurrentDirectoryW(previous);
  ASSERT_EQ(end, kComplete);
  EXPECT_EQ(relative.totalSize, 42u);
  EXPECT_EQ(relative.fileCount, 2u);
  EXPECT_EQ(Child(relative, u"sub\\x").totalSize, 30u);
}

// Each name after the root comes back as the disk spells it; only case changes,
// and what cannot be looked up is left as given.
TEST(DiskSpelling, NamesTakeTheDisksCaseAndNothingElse) {
  TempTree tree;
  tree.Folder(u"Mixed/sub");
  const std::u16string root = SpellingOnDisk(tree.Root());
  const std::u16string upperRoot = text::AsciiUpper(root);
  const struct {
    std::u16string given;
    std::u16string expected;
  } cases[] = {
      {upperRoot + u"\\MIXED\\SUB", root + u"\\Mixed\\sub"},
      {upperRoot + u"\\MIXED\\SUB\\", root + u"\\Mixed\\sub\\"},
      {u"\\\\?\\" + upperRoot + u"\\MIXED", u"\\\\?\\" + root + u"\\Mixed"},
      {upperRoot + u"\\MIXED\\NOPE\\SUB", root + u"\\Mixed\\NOPE\\SUB"},  // from the first missing name on: as given
      {upperRoot + u"\\MIX*\\SUB", upperRoot + u"\\MIX*\\SUB"},           // a wildcard: nothing changes
      {u"MIXED\\SUB", u"MIXED\\SUB"},                                     // relative: nothing changes
      {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(SpellingOnDisk(c.given), c.expected) << text::ToUtf8(c.given);
}

// A folder given in another case than the disk's (the command line
// upper-cases it) scans to the same tree, its paths spelled as given.
TEST(WinSearch, FolderSpelledInAnotherCaseKeepsItsSpellingInTheTree) {
  TempTree tree;
  tree.File(u"Mixed/Sub/f", 30);
  tree.File(u"Mixed/g", 12);
  const std::u16string upper = text::AsciiUpper(tree.Path(u"Mixed"));
  for (unsigned threads : {1u, 4u}) {
    FolderNode node;
    node.ResetForScan(upper);
    ASSERT_EQ(node.Scan(WithThreads(threads)).end, kComplete) << threads;
    EXPECT_EQ(node.totalSize, 42u) << threads;
    EXPECT_FALSE(node.hasError);
    EXPECT_EQ(Child(node, upper + u"\\Sub").totalSize, 30u) << threads;
  }
}

// Counting disk usage, folders are listed from their handles: each file's
// allocation (a sparse file's holes take nothing), a file with two names once,
// and the rest of the result as without it.
TEST(WinSearch, DiskUsageCountsAllocationAndAFileWithTwoNamesOnce) {
  TempTree tree;
  tree.Folder(u"a");
  tree.Folder(u"c");
  {
    HANDLE file = CreateFileW(reinterpret_cast<LPCWSTR>(tree.Path(u"a\\f").c_str()), GENERIC_WRITE, 0, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const std::string bytes(100000, 'x');
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    CloseHandle(file);
  }
  ASSERT_TRUE(CreateHardLinkW(reinterpret_cast<LPCWSTR>(tree.Path(u"c\\f2").c_str()),
                              reinterpret_cast<LPCWSTR>(tree.Path(u"a\\f").c_str()), nullptr));
  tree.File(u"c\\sparse", uint64_t{1} << 30);
  for (unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    FolderNode plain;
    plain.ResetForScan(tree.Root());
    ASSERT_EQ(plain.Scan(WithThreads(threads)).end, kComplete);
    FolderNode top;
    top.ResetForScan(tree.Root());
    ScanOptions options = WithThreads(threads);
    options.diskUsage = true;
    ASSERT_EQ(top.Scan(options).end, kComplete);
    EXPECT_EQ(top.totalSize, 200000u + (uint64_t{1} << 30));  // by length every name counts
    EXPECT_EQ(top.totalSize, plain.totalSize);
    EXPECT_EQ(top.fileCount, plain.fileCount);
    EXPECT_EQ(top.folderCount, plain.folderCount);
    EXPECT_EQ(plain.totalDiskSize, 0u);
    EXPECT_GE(top.totalDiskSize, 100000u);
    EXPECT_LT(top.totalDiskSize, 200000u) << "the second name or the sparse file's length was counted";
    uint64_t children = 0;
    for (const auto& [path, child] : top.children) children += child->totalDiskSize;
    EXPECT_EQ(top.ownDiskSize + children, top.totalDiskSize);
  }
}

#ifdef TALLYRA_SCAN_DISK_FIXTURE
namespace {

// Every folder's own and total size on disk, by path.
std::vector<std::pair<std::u16string, std::pair<uint64_t, uint64_t>>> DiskFiguresOf(const FolderNode& top) {
  std::vector<std::pair<std::u16string, std::pair<uint64_t, uint64_t>>> figures;
  std::vector<const FolderNode*> pending{&top};
  while (!pending.empty()) {
    const FolderNode& node = *pending.back();
    pending.pop_back();
    figures.push_back({node.Path(), {node.ownDiskSize, node.totalDiskSize}});
    for (const auto& [path, child] : node.children) pending.push_back(child.get());
  }
  std::sort(figures.begin(), figures.end());
  return figures;
}

}  // namespace

// A real tree with a file of two names and two links to folders (made when
// the build was configured; Wine lists a Unix link to a folder as a reparse
// point): twenty scans with one thread and with eight give the same figures in
// every folder; the file of two names counts once, in a (before b); what a
// link leads to counts again below it, on the disk as by length.
TEST(WinSearch, DiskUsageIsTheSameInEveryFolderWhateverTheThreads) {
  const std::u16string root = u"" TALLYRA_SCAN_DISK_FIXTURE;
  std::vector<std::pair<std::u16string, std::pair<uint64_t, uint64_t>>> reference;
  for (const unsigned threads : {1u, 8u}) {
    for (int round = 0; round < 20; ++round) {
      FolderNode top;
      top.ResetForScan(root);
      ScanOptions options = WithThreads(threads);
      options.diskUsage = true;
      ASSERT_EQ(top.Scan(options).end, kComplete);
      const auto figures = DiskFiguresOf(top);
      if (reference.empty()) {
        reference = figures;
        const FolderNode& a = *top.children.at(u"a");
        const FolderNode& b = *top.children.at(u"b");
        const FolderNode& c = *top.children.at(u"c");
        const FolderNode& l = *top.children.at(u"l");
        const FolderNode& up = *b.children.at(u"up");
        EXPECT_GE(a.ownDiskSize, 100000u);
        EXPECT_EQ(b.ownDiskSize, 0u) << "the second name was counted";
        EXPECT_TRUE(l.isLink);
        EXPECT_TRUE(up.isLink);
        EXPECT_FALSE(c.isLink);
        EXPECT_EQ(l.totalSize, c.totalSize);
        EXPECT_EQ(l.totalDiskSize, c.totalDiskSize) << "a link counts on the disk as by length";
        EXPECT_EQ(up.totalDiskSize, a.totalDiskSize);
        EXPECT_EQ(top.totalDiskSize, 2 * a.totalDiskSize + 2 * c.totalDiskSize);
      }
      ASSERT_EQ(figures, reference) << threads << " threads, round " << round;
    }
  }
}

// Skipping links to folders: each is a child of size 0 with its mark, not entered.
TEST(WinSearch, SkippedLinksToFoldersAreKeptWithoutTheirContents) {
  const std::u16string root = u"" TALLYRA_SCAN_DISK_FIXTURE;
  for (const bool diskUsage : {false, true}) {
    FolderNode top;
    top.ResetForScan(root);
    ScanOptions options = WithThreads(4);
    options.skipFolderLinks = true;
    options.diskUsage = diskUsage;
    ASSERT_EQ(top.Scan(options).end, kComplete);
    const FolderNode& l = *top.children.at(u"l");
    EXPECT_TRUE(l.isLink);
    EXPECT_EQ(l.totalSize, 0u);
    EXPECT_EQ(l.totalDiskSize, 0u);
    EXPECT_TRUE(l.children.empty());
    EXPECT_EQ(top.totalSize, 100000u + 100000u + 200000u);  // a/f, b/f2 and c/g by length
    EXPECT_EQ(top.folderCount, 5u);  // a, b, b\up, c, l
    EXPECT_FALSE(top.hasError);
  }
}
#endif

// Handle listings read their batches into buffers a thread reuses: listings
// read in turn on one thread, each over several batches, and one opened and
// read whole while another is half read, each give their own folder's entries.
TEST(WinSearch, HandleListingsReadInTurnKeepTheirOwnEntries) {
  TempTree tree;
  // Long names, so that each folder takes several 64 KiB batches.
  const std::u16string padding(120, u'n');
  const auto name = [&](char16_t folder, int i) {
    return std::u16string(1, folder) + padding + text::FromUtf8(std::to_string(i));
  };
  constexpr int kFiles = 450;
  for (const char16_t folder : {u'a', u'b'}) {
    for (int i = 0; i < kFiles; ++i) {
      tree.File(std::u16string(1, folder) + u"/" + name(folder, i), (folder == u'a' ? 0 : 10000) + i);
    }
  }
  tree.File(u"c/small", 7);
  const auto search = MakePlatformDirectorySearch();
  search->CountDiskUsage(true);
  // Each file's size, by name, as a listing tells them.
  using Seen = std::map<std::u16string, uint64_t>;
  const auto expected = [&](char16_t folder) {
    Seen files;
    for (int i = 0; i < kFiles; ++i) files[name(folder, i)] = (folder == u'a' ? 0 : 10000) + i;
    return files;
  };
  // One step of `listing` into `seen`; false at its end, or past any sane
  // count (records read from another listing's batch could go round for ever).
  size_t steps = 0;
  const auto step = [&steps](DirectoryListing& listing, Seen& seen) {
    if (++steps > 4 * kFiles) {
      ADD_FAILURE() << "more steps than the folders hold entries";
      return false;
    }
    DirectoryEntry entry;
    const DirectoryListing::Step result = listing.Next(entry);
    EXPECT_NE(result, DirectoryListing::Step::kError) << listing.LastError();
    if (result != DirectoryListing::Step::kEntry) return false;
    if (!entry.isDirectory) {
      EXPECT_TRUE(seen.emplace(entry.name, entry.size).second) << text::ToUtf8(entry.name);
    }
    return true;
  };
  auto a = search->Open(tree.Path(u"a"));
  auto b = search->Open(tree.Path(u"b"));
  ASSERT_TRUE(a && b);
  Seen inA;
  Seen inB;
  Seen inC;
  bool aGoes = true;
  bool bGoes = true;
  while (aGoes) {  // two steps of a for each of b
    aGoes = step(*a, inA) && step(*a, inA);
    if (bGoes) bGoes = step(*b, inB);
  }
  ASSERT_TRUE(bGoes) << "b should still be half read";
  // a has ended and given its buffer back; c takes it while b reads on.
  auto c = search->Open(tree.Path(u"c"));
  ASSERT_TRUE(c);
  while (step(*c, inC)) {
  }
  while (step(*b, inB)) {
  }
  EXPECT_EQ(inA, expected(u'a'));
  EXPECT_EQ(inB, expected(u'b'));
  EXPECT_EQ(inC, (Seen{{u"small", 7}}));
}
