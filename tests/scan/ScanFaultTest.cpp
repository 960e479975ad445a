// The scan against an in-memory directory search with injected faults: folders
// that cannot be opened, listings that break off, empty listings, links up the
// tree; and the explicit-stack walk compared with a plain recursive one.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "core/Platform.h"
#include "core/Text.h"
#include "scan/FolderNode.h"
#include "tests/support/MemoryDirectorySearch.h"
#include "tests/scan/TreeChecks.h"

namespace {

// r: file 5, a (file 7), m (bad: cannot be opened), z (file 11).
void AddTreeWithUnreadableFolder(MemoryDirectorySearch& fs) {
  fs.AddFile(P(u"r"), u"f", 5);
  fs.AddFile(P(u"r/a"), u"g", 7);
  fs.AddFolder(P(u"r/m/bad")).unopenable = true;
  fs.AddFile(P(u"r/z"), u"h", 11);
}

}  // namespace

TEST(ScanFaults, UnreadableSubfolderIsKeptAndMarkedWhenIgnoringErrors) {
  MemoryDirectorySearch fs;
  AddTreeWithUnreadableFolder(fs);
  FolderNode root;
  root.ResetForScan(P(u"r"));
  ASSERT_EQ(root.Scan(Ignoring(true), fs).end, kComplete);
  EXPECT_EQ(root.totalSize, 23u);
  EXPECT_TRUE(root.hasError);
  const FolderNode& m = *root.children.at(u"m");
  EXPECT_TRUE(m.hasError);
  const FolderNode& bad = *m.children.at(u"bad");
  EXPECT_TRUE(bad.hasError);
  EXPECT_EQ(bad.totalSize, 0u);
  EXPECT_TRUE(bad.children.empty());
  EXPECT_EQ(m.folderCount, 1u);  // counted once
  EXPECT_FALSE(root.children.at(u"a")->hasError);
  EXPECT_FALSE(root.children.at(u"z")->hasError);
  EXPECT_EQ(root.folderCount, 4u);  // a, m, bad, z
  EXPECT_EQ(root.fileCount, 3u);
  ExpectTreeInvariants(root);
  EXPECT_EQ(fs.OpenListings(), 0u);
}

// Without ignoring errors the scan gives up, names the folder, and keeps
// nothing of what it had read: the node is left as before the scan, only marked.
TEST(ScanFaults, UnreadableSubfolderAbortsWhenNotIgnoringErrors) {
  MemoryDirectorySearch fs;
  AddTreeWithUnreadableFolder(fs);
  FolderNode root;
  root.ResetForScan(P(u"r"));
  const ScanOutcome outcome = root.Scan(Ignoring(false), fs);
  EXPECT_EQ(outcome.end, kGaveUp);
  EXPECT_EQ(outcome.failure.path, P(u"r/m/bad"));
  ExpectGaveUp(root, P(u"r"));
  EXPECT_EQ(fs.OpenListings(), 0u);
}

TEST(ScanFaults, ListingThatBreaksOff) {
  for (bool ignoreErrors : {true, false}) {
    SCOPED_TRACE(ignoreErrors);
    MemoryDirectorySearch fs;
    fs.AddFile(P(u"r/s"), u"one", 1);
    fs.AddFile(P(u"r/s"), u"two", 2);
    fs.AddFile(P(u"r/s"), u"three", 4);
    fs.AddFolder(P(u"r/s")).breakAfter = 4;  // ".", "..", one, two, then a read failure
    fs.AddFile(P(u"r"), u"after", 8);
    FolderNode root;
    root.ResetForScan(P(u"r"));
    const ScanOutcome outcome = root.Scan(Ignoring(ignoreErrors), fs);
    if (ignoreErrors) {
      ASSERT_EQ(outcome.end, kComplete);
      EXPECT_EQ(root.totalSize, 11u);
      const FolderNode& s = *root.children.at(u"s");
      EXPECT_TRUE(s.hasError);
      EXPECT_EQ(s.totalSize, 3u);
      EXPECT_EQ(s.fileCount, 2u);
      EXPECT_EQ(root.fileCount, 3u);
      ExpectTreeInvariants(root);
    } else {
      EXPECT_EQ(outcome.end, kGaveUp);
      ExpectGaveUp(root, P(u"r"));
    }
    EXPECT_TRUE(root.hasError);
  }
}

// A search that finds nothing at all, not even "." (an empty drive's root),
// counts as a folder that cannot be opened.
TEST(ScanFaults, ListingWithNoEntryAtAllCannotBeOpened) {
  MemoryDirectorySearch fs;
  fs.AddFolder(P(u"empty")).listDots = false;
  FolderNode top;
  top.ResetForScan(P(u"empty"));
  EXPECT_EQ(top.Scan(Ignoring(true), fs).end, kGaveUp);
  EXPECT_TRUE(top.hasError);

  fs.AddFolder(P(u"r/empty")).listDots = false;
  FolderNode root;
  root.ResetForScan(P(u"r"));
  ASSERT_EQ(root.Scan(Ignoring(true), fs).end, kComplete);
  EXPECT_EQ(root.totalSize, 0u);
  EXPECT_TRUE(root.children.at(u"empty")->hasError);
}

// A file that is listed but whose size cannot be read (a folder whose names
// can be listed but not searched) is a read failure of its folder, not 0 bytes.
TEST(ScanFaults, FileWhoseSizeCannotBeReadFailsItsFolder) {
  const auto build = [](MemoryDirectorySearch& fs) {
    fs.AddFile(P(u"r"), u"f", 5);
    fs.AddFile(P(u"r/locked"), u"a", 100);
    fs.AddFolder(P(u"r/locked")).entries.push_back({u"b", false, 0, 13});
    fs.AddFile(P(u"r/locked"), u"c", 1000);
    fs.AddFile(P(u"r/z"), u"h", 11);
  };
  {
    MemoryDirectorySearch fs;
    build(fs);
    FolderNode root;
    root.ResetForScan(P(u"r"));
    ASSERT_EQ(root.Scan(Ignoring(true), fs).end, kComplete);
    EXPECT_EQ(root.totalSize, 1116u);  // the rest of the folder is still read
    const FolderNode& locked = *root.children.at(u"locked");
    EXPECT_TRUE(locked.hasError);
    EXPECT_TRUE(root.hasError);
    EXPECT_FALSE(root.children.at(u"z")->hasError);
    EXPECT_EQ(locked.fileCount, 3u);
    EXPECT_EQ(locked.totalSize, 1100u);
    ExpectTreeInvariants(root);
  }
  {
    MemoryDirectorySearch fs;
    build(fs);
    FolderNode root;
    root.ResetForScan(P(u"r"));
    EXPECT_EQ(root.Scan(Ignoring(false), fs).end, kGaveUp);
    EXPECT_TRUE(root.hasError);
    EXPECT_EQ(root.children.count(u"locked"), 0u);  // the failing branch is freed
    EXPECT_EQ(fs.OpenListings(), 0u);
  }
}

TEST(ScanFaults, RescanWithoutErrorsClearsAnOldMark) {
  MemoryDirectorySearch fs;
  AddTreeWithUnreadableFolder(fs);
  FolderNode root;
  root.ResetForScan(P(u"r"));
  ASSERT_EQ(root.Scan(Ignoring(true), fs).end, kComplete);
  ASSERT_TRUE(root.hasError);
  fs.AddFolder(P(u"r/m/bad")).unopenable = false;
  root.ResetForScan(P(u"r"));
  ASSERT_EQ(root.Scan(Ignoring(true), fs).end, kComplete);
  EXPECT_EQ(root.totalSize, 23u);
  EXPECT_FALSE(root.hasError);
  EXPECT_FALSE(root.children.at(u"m")->hasError);
}

// A junction pointing up the tree: the folder it leads to is its own ancestor.
TEST(ScanFaults, FolderLinkUpTheTreeIsNotEnteredAgain) {
  MemoryDirectorySearch fs;
  fs.AddFile(P(u"r"), u"f", 5);
  fs.AddFile(P(u"r/a"), u"g", 7);
  fs.AddLink(P(u"r/a"), u"up", P(u"r"));
  fs.AddLink(P(u"r"), u"side", P(u"r/a"));  // a link to a sibling is no loop: walked like a folder
  FolderNode root;
  root.ResetForScan(P(u"r"));
  ASSERT_EQ(root.Scan(Ignoring(true), fs).end, kComplete);
  EXPECT_EQ(root.totalSize, 19u);
  const FolderNode& up = *root.children.at(u"a")->children.at(u"up");
  EXPECT_TRUE(up.hasError);
  EXPECT_EQ(up.totalSize, 0u);
  EXPECT_EQ(root.children.at(u"side")->ownSize, 7u);
  ExpectTreeInvariants(root);

  // The link is no read error: without ignoring errors the scan ends the same way.
  root.ResetForScan(P(u"r"));
  ASSERT_EQ(root.Scan(Ignoring(false), fs).end, kComplete);
  EXPECT_EQ(root.totalSize, 19u);
  EXPECT_TRUE(root.children.at(u"a")->children.at(u"up")->hasError);
  EXPECT_EQ(fs.OpenListings(), 0u);
}

// Staying on one volume: a subfolder on another one is kept with size 0, not
// entered and not marked; without the option it is walked like any other.
TEST(ScanFaults, OneFileSystemDoesNotEnterOtherVolumes) {
  MemoryDirectorySearch fs;
  fs.AddFile(P(u"r"), u"f", 5);
  fs.AddFile(P(u"r/mnt/deep"), u"g", 700);
  fs.AddFolder(P(u"r/mnt")).id = FolderId{2, 1, true};
  fs.AddFolder(P(u"r/mnt/deep")).id = FolderId{2, 2, true};
  for (auto& entry : fs.AddFolder(P(u"r")).entries) entry.mayLeadBack = entry.name == u"mnt";  // a mount point
  fs.AddFile(P(u"r/same"), u"h", 11);
  fs.AddFolder(P(u"r/unknown")).id = FolderId{};  // a volume the platform cannot tell is entered
  fs.AddFile(P(u"r/unknown"), u"i", 13);
  ScanOptions options;
  options.oneFileSystem = true;
  std::vector<ScanProblem::Kind> told;
  options.onProblem = [&told](const ScanProblem& problem) { told.push_back(problem.kind); };
  FolderNode root;
  root.ResetForScan(P(u"r"));
  ASSERT_EQ(root.Scan(options, fs).end, kComplete);
  EXPECT_EQ(root.totalSize, 29u);
  const FolderNode& mnt = *root.children.at(u"mnt");
  EXPECT_EQ(mnt.totalSize, 0u);
  EXPECT_TRUE(mnt.children.empty());
  EXPECT_FALSE(mnt.hasError);
  EXPECT_FALSE(root.hasError);
  EXPECT_EQ(root.folderCount, 3u);  // mnt counts, what is below it is not seen
  EXPECT_TRUE(told.empty());
  EXPECT_EQ(fs.OpenListings(), 0u);
  ExpectTreeInvariants(root);

  options.oneFileSystem = false;
  root.ResetForScan(P(u"r"));
  ASSERT_EQ(root.Scan(options, fs).end, kComplete);
  EXPECT_EQ(root.totalSize, 729u);
  EXPECT_EQ(root.folderCount, 4u);
}

// Identities told without their volume (as the Win32 search tells them): the
// volumes are read only for folders whose indexes match, and an index shared
// by two volumes is no loop. The same tree with whole identities for contrast.
TEST(ScanFaults, VolumesLeftUnreadAreReadOnlyWhereIndexesMatch) {
  for (const bool unread : {false, true}) {
    for (const unsigned threads : {1u, 4u}) {
      MemoryDirectorySearch fs;
      fs.leaveVolumesUnread = unread;
      fs.AddFile(P(u"r"), u"f", 5);
      fs.AddFile(P(u"r/a"), u"g", 7);
      fs.AddLink(P(u"r/a"), u"up", P(u"r"));      // the same folder as r: a loop
      fs.AddLink(P(u"r/a"), u"side", P(u"r/b"));  // another folder: walked
      fs.AddFile(P(u"r/b"), u"h", 11);
      const FolderId rId = fs.AddFolder(P(u"r")).id;
      fs.AddFolder(P(u"r/mnt")).id = FolderId{2, rId.index, true};  // r's index on another volume
      for (auto& entry : fs.AddFolder(P(u"r")).entries) entry.mayLeadBack = entry.name == u"mnt";
      fs.AddFile(P(u"r/mnt"), u"i", 13);
      ScanOptions options = Ignoring(false);
      options.threads = threads;
      FolderNode root;
      root.ResetForScan(P(u"r"));
      ASSERT_EQ(root.Scan(options, fs).end, kComplete) << unread << threads;
      EXPECT_EQ(root.totalSize, 5u + 7 + 11 + 11 + 13) << unread << threads;
      EXPECT_TRUE(root.children.at(u"a")->children.at(u"up")->hasError) << unread << threads;
      EXPECT_FALSE(root.children.at(u"mnt")->hasError) << unread << threads;
      // up and r, mnt (r's index too) and nothing more: side's index matches none above it.
      EXPECT_EQ(fs.VolumeLookups(), unread ? 3u : 0u) << threads;
      ExpectTreeInvariants(root);

      // One volume: mnt is on another, whose volume is read to tell so.
      options.oneFileSystem = true;
      root.ResetForScan(P(u"r"));
      ASSERT_EQ(root.Scan(options, fs).end, kComplete) << unread << threads;
      EXPECT_EQ(root.children.at(u"mnt")->totalSize, 0u) << unread << threads;
      EXPECT_EQ(root.totalSize, 5u + 7 + 11 + 11) << unread << threads;
    }
  }
}

// Every place the scan cannot read is told as it is met, with the system's
// reason; without ignoring errors the one that stops the scan is told last.
// (One thread meets them in listing order; several in any order.)
TEST(ScanFaults, ProblemsAreToldWithPathAndReason) {
  using Kind = ScanProblem::Kind;
  MemoryDirectorySearch fs;
  fs.AddFile(P(u"r/a"), u"g", 7);
  MemoryDirectorySearch::Folder& closed = fs.AddFolder(P(u"r/a/closed"));
  closed.unopenable = true;
  closed.error = 13;
  fs.AddFolder(P(u"r/b")).entries.push_back({u"nosize", false, 0, 5});
  fs.AddFile(P(u"r/c"), u"x", 1);
  fs.AddFile(P(u"r/c"), u"y", 2);
  MemoryDirectorySearch::Folder& broken = fs.AddFolder(P(u"r/c"));
  broken.breakAfter = 3;
  broken.error = 116;
  fs.AddLink(P(u"r/c"), u"up", P(u"r"));  // never reached: the listing breaks first
  fs.AddLink(P(u"r"), u"loop", P(u"r"));

  std::vector<std::string> told;
  ScanOptions options;
  options.threads = 1;
  options.onProblem = [&told](const ScanProblem& problem) { told.push_back(Told(problem)); };
  const auto expect = [](Kind kind, std::u16string_view path, int error) {
    return Told(ScanProblem{kind, P(path), error});
  };

  options.ignoreErrors = true;
  FolderNode root;
  root.ResetForScan(P(u"r"));
  ASSERT_EQ(root.Scan(options, fs).end, kComplete);
  EXPECT_EQ(root.totalSize, 8u);
  EXPECT_EQ(told, (std::vector<std::string>{expect(Kind::kFolder, u"r/a/closed", 13),
                                            expect(Kind::kEntry, u"r/b/nosize", 5),
                                            expect(Kind::kListing, u"r/c", 116), expect(Kind::kLoop, u"r/loop", 0)}));

  told.clear();
  options.ignoreErrors = false;
  root.ResetForScan(P(u"r"));
  EXPECT_EQ(root.Scan(options, fs).end, kGaveUp);
  EXPECT_EQ(told, (std::vector<std::string>{expect(Kind::kFolder, u"r/a/closed", 13)}));

  told.clear();
  FolderNode missing;
  missing.ResetForScan(P(u"nowhere"));
  EXPECT_EQ(missing.Scan(options, fs).end, kGaveUp);
  EXPECT_EQ(told, (std::vector<std::string>{expect(Kind::kFolder, u"nowhere", 2)}));
}

// How a scan ends, and what it names when it gives up: the failure that ended
// it, as the callback was told it last, on one thread or many; the node then
// keeps nothing. Loops and other volumes end no scan.
TEST(ScanFaults, OutcomeNamesTheFailureThatEndedTheScan) {
  using Kind = ScanProblem::Kind;
  struct Case {
    const char* what;
    void (*build)(MemoryDirectorySearch& fs);
    bool ignoreErrors;
    ScanOutcome::End end;
    ScanProblem failure;
  };
  const Case cases[] = {
      {"a subfolder cannot be opened",
       [](MemoryDirectorySearch& fs) {
         fs.AddFile(P(u"r/a"), u"g", 7);
         MemoryDirectorySearch::Folder& closed = fs.AddFolder(P(u"r/a/closed"));
         closed.unopenable = true;
         closed.error = 13;
       },
       false, kGaveUp, {Kind::kFolder, P(u"r/a/closed"), 13}},
      {"a listing breaks off",
       [](MemoryDirectorySearch& fs) {
         fs.AddFile(P(u"r/c"), u"x", 1);
         fs.AddFile(P(u"r/c"), u"y", 2);
         MemoryDirectorySearch::Folder& broken = fs.AddFolder(P(u"r/c"));
         broken.breakAfter = 3;
         broken.error = 116;
       },
       false, kGaveUp, {Kind::kListing, P(u"r/c"), 116}},
      {"a file's size cannot be read",
       [](MemoryDirectorySearch& fs) {
         fs.AddFile(P(u"r"), u"f", 5);
         fs.AddFolder(P(u"r/b")).entries.push_back({u"nosize", false, 0, 5});
       },
       false, kGaveUp, {Kind::kEntry, P(u"r/b/nosize"), 5}},
      {"the scanned folder cannot be opened, errors ignored",
       [](MemoryDirectorySearch& fs) {
         MemoryDirectorySearch::Folder& top = fs.AddFolder(P(u"r"));
         top.unopenable = true;
         top.error = 5;
       },
       true, kGaveUp, {Kind::kFolder, P(u"r"), 5}},
      {"the scanned folder lists nothing at all",
       [](MemoryDirectorySearch& fs) { fs.AddFolder(P(u"r")).listDots = false; },
       false, kGaveUp, {Kind::kFolder, P(u"r"), 0}},
      {"errors ignored",
       [](MemoryDirectorySearch& fs) {
         fs.AddFile(P(u"r"), u"f", 5);
         fs.AddFolder(P(u"r/a/closed")).unopenable = true;
       },
       true, kComplete, {}},
      {"a loop only",
       [](MemoryDirectorySearch& fs) {
         fs.AddFile(P(u"r/a"), u"g", 7);
         fs.AddLink(P(u"r/a"), u"up", P(u"r"));
       },
       false, kComplete, {}},
  };
  for (const Case& c : cases) {
    for (unsigned threads : {1u, 2u, 8u}) {
      SCOPED_TRACE(testing::Message() << c.what << ", " << threads << " threads");
      MemoryDirectorySearch fs;
      c.build(fs);
      std::vector<ScanProblem> told;
      ScanOptions options;
      options.ignoreErrors = c.ignoreErrors;
      options.threads = threads;
      options.onProblem = [&told](const ScanProblem& problem) { told.push_back(problem); };
      FolderNode root;
      root.ResetForScan(P(u"r"));
      const ScanOutcome outcome = root.Scan(options, fs);
      EXPECT_EQ(outcome.end, c.end);
      EXPECT_EQ(Told(outcome.failure), Told(c.failure));
      if (c.end == kGaveUp) {
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(Told(told.back()), Told(c.failure));
        ExpectGaveUp(root, P(u"r"));
      } else {
        ExpectTreeInvariants(root);
      }
      EXPECT_EQ(fs.OpenListings(), 0u);
    }
  }
}

// One listing per thread at a time, whatever the depth; none left open; the
// tree freed without recursion.
TEST(ScanFaults, DeepTreeKeepsOneListingPerThread) {
  constexpr int kDepth = 5000;
  MemoryDirectorySearch fs;
  std::u16string path = u"r";
  fs.AddFolder(path);
  for (int level = 0; level < kDepth; ++level) {
    path += platform::kPathSeparator;
    path += u"d";
    fs.AddFolder(path);  // and its entry in the folder above
  }
  fs.AddFile(path, u"leaf", 9);
  auto root = std::make_unique<FolderNode>();
  root->ResetForScan(u"r");
  ScanOptions options;
  options.threads = 2;
  ASSERT_EQ(root->Scan(options, fs).end, kComplete);
  EXPECT_EQ(root->totalSize, 9u);
  EXPECT_EQ(root->folderCount, static_cast<uint32_t>(kDepth));
  EXPECT_LE(fs.MostOpenListings(), 2u);
  EXPECT_EQ(fs.OpenListings(), 0u);
  root->ResetForScan(u"r");
  EXPECT_TRUE(root->children.empty());
}

// The walk against the recursive algorithm it stands for, on random trees
// with random faults, with and without ignoring errors; also after an abort.
namespace {

struct Reference {
  MemoryDirectorySearch& fs;
  bool ignoreErrors;
  std::vector<FolderId> above;  // identities of the folders being scanned

  uint64_t Scan(FolderNode& node) {
    if (node.name.empty()) return 0;
    auto listing = fs.Open(node.Path());
    if (!listing) {
      node.hasError = true;
      throw 1;
    }
    node.newestChange = std::max(node.newestChange, listing->Changed());
    const FolderId id = listing->Identity();
    for (const FolderId& ancestor : above) {
      if (ancestor.SameFolder(id)) {
        node.hasError = true;  // a folder above itself: kept, marked, not entered
        return 0;
      }
    }
    above.push_back(id);
    struct Pop {
      std::vector<FolderId>& ids;
      ~Pop() { ids.pop_back(); }
    } pop{above};
    node.ownSize = 0;
    node.totalSize = 0;
    DirectoryEntry entry;
    DirectoryListing::Step step;
    while ((step = listing->Next(entry)) == DirectoryListing::Step::kEntry) {
      if (entry.name == u"." || entry.name == u"..") {
        if (entry.name == u".") node.newestChange = std::max(node.newestChange, entry.changed);
        continue;
      }
      if (!entry.isDirectory) {
        node.newestChange = std::max(node.newestChange, entry.changed);
        node.ownSize += entry.size;
        node.totalSize += entry.size;
        ++node.fileCount;
        continue;
      }
      ++node.folderCount;
      auto child = std::make_unique<FolderNode>();
      child->name = entry.name;
      child->parent = &node;
      child->newestChange = entry.changed;
      const auto addUp = [&node, &child] { node.newestChange = std::max(node.newestChange, child->newestChange); };
      try {
        node.totalSize += Scan(*child);
        addUp();
        if (child->hasError) node.hasError = true;
        node.folderCount += child->folderCount;  // counts of a marked child are added too
        node.fileCount += child->fileCount;
      } catch (int) {
        addUp();
        node.hasError = true;
        node.totalSize += child->totalSize;
        node.folderCount += child->folderCount;
        node.fileCount += child->fileCount;
        if (!ignoreErrors) throw 1;
      }
      node.children.Insert(std::move(child));
    }
    if (step == DirectoryListing::Step::kError) {
      node.hasError = true;
      if (!ignoreErrors) throw 1;
    }
    return node.totalSize;
  }
};

void BuildRandom(MemoryDirectorySearch& fs, std::mt19937& random, const std::u16string& path, int depth) {
  // Change times: unknown (0) now and then, as a search may not tell them.
  const auto time = [&random] { return random() % 8 == 0 ? int64_t{0} : static_cast<int64_t>(random() % 1000000); };
  MemoryDirectorySearch::Folder& folder = fs.AddFolder(path);
  folder.changed = time();
  if (random() % 20 == 0) {
    // A link up to this folder or one above it.
    std::u16string target = path;
    for (int up = static_cast<int>(random() % 3); up > 0 && target.find(platform::kPathSeparator) != std::u16string::npos; --up)
      target.resize(target.rfind(platform::kPathSeparator));
    fs.AddLink(path, u"link", target);
  }
  const int roll = static_cast<int>(random() % 100);
  if (roll < 4) folder.unopenable = true;
  if (roll >= 4 && roll < 7) folder.listDots = false;
  const int entries = static_cast<int>(random() % 6);
  for (int i = 0; i < entries; ++i) {
    std::u16string name(1, u'e');
    name += text::Decimal(i);
    if (depth > 0 && random() % 3 == 0) {
      BuildRandom(fs, random, path + platform::kPathSeparator + name, depth - 1);
    } else {
      fs.AddFile(path, name, (random() % 1000) << (random() % 40));
    }
    folder.entries.back().changed = time();  // the file's, or the subfolder's as this folder lists it
  }
  if (random() % 10 == 0) fs.AddFolder(path).breakAfter = static_cast<int>(random() % (entries + 3));
}

}  // namespace

// Whatever the number of threads and whichever lists what first, the tree is
// the recursive walk's, and a scan that gives up leaves the same node.
TEST(ScanFaults, WalkEqualsTheRecursiveAlgorithm) {
  for (unsigned threads : {1u, 2u, 8u}) {
    SCOPED_TRACE(threads);
    std::mt19937 random(20240611);
    for (int round = 0; round < 400; ++round) {
      MemoryDirectorySearch fs;
      BuildRandom(fs, random, u"r", 4);
      for (bool ignoreErrors : {true, false}) {
        FolderNode walked, expected;
        walked.ResetForScan(u"r");
        expected.ResetForScan(u"r");
        ScanOptions options;
        options.ignoreErrors = ignoreErrors;
        options.threads = threads;
        const ScanOutcome::End walkedEnd = walked.Scan(options, fs).end;
        const int expectedThrew = ThrownValue([&] { Reference{fs, ignoreErrors, {}}.Scan(expected); });
        ASSERT_EQ(walkedEnd, expectedThrew == -1 ? kComplete : kGaveUp) << "round " << round;
        if (walkedEnd == kComplete) {
          ASSERT_TRUE(SameTrees(walked, expected)) << "round " << round << " ignoring " << ignoreErrors;
          ExpectTreeInvariants(walked);
        } else {
          ExpectGaveUp(walked, u"r");
        }
        ASSERT_EQ(fs.OpenListings(), 0u);
      }
    }
  }
}
