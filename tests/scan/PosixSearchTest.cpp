// The POSIX directory search: links are files, bind mounts up the tree end,
// a folder swapped for something else is never followed, no listing left
// open, descriptors bounded, paths beyond PATH_MAX, names that are not UTF-8.
#include <fcntl.h>
#include <sched.h>
#include <stdio.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <thread>
#include <vector>

#include "core/Text.h"
#include "scan/FolderNode.h"
#include "scan/PosixDirectorySearch.h"
#include "tests/support/TempTree.h"
#include "tests/scan/TreeChecks.h"

namespace {
std::string U8(const std::u16string& s) { return text::ToUtf8(s); }

// The platform's search, with something done to the tree just before the
// subfolder `victim` is opened: between its listing and its open.
class SwapBeforeOpen final : public DirectorySearch {
 public:
  SwapBeforeOpen(std::u16string victim, std::function<void()> swap)
      : m_victim(std::move(victim)), m_swap(std::move(swap)) {}

  std::unique_ptr<DirectoryListing> Open(const std::u16string& path) override { return m_inner.Open(path); }
  std::unique_ptr<DirectoryListing> OpenSubfolder(DirectoryListing& parent, const std::u16string& path,
                                                  const FolderId& listed) override {
    if (path == m_victim && m_swap) std::exchange(m_swap, nullptr)();
    return m_inner.OpenSubfolder(parent, path, listed);
  }
  int LastError() const override { return m_inner.LastError(); }
  FolderId IdentityOf(const std::u16string& path) override { return m_inner.IdentityOf(path); }
  FolderId WithVolume(const FolderId& id, const std::u16string& path) override { return m_inner.WithVolume(id, path); }

 private:
  PosixDirectorySearch m_inner;
  std::u16string m_victim;
  std::function<void()> m_swap;
};

// Far more than any fixture holds, so that a total that includes it shows at once.
constexpr uint64_t kElsewhereBytes = uint64_t{1} << 40;
}  // namespace

TEST(PosixSearch, SymbolicLinksAreFilesNeverFolders) {
  TempTree tree;
  tree.Folder(u"a");
  tree.File(u"a/g", 7);
  ASSERT_EQ(symlink("..", U8(tree.Path(u"a/up")).c_str()), 0);
  ASSERT_EQ(symlink("g", U8(tree.Path(u"a/alias")).c_str()), 0);
  FolderNode root;
  root.ResetForScan(tree.Root());
  EXPECT_EQ(root.Scan(false), 7u + 2u + 1u);  // a link's own size is the length of its target
  const FolderNode& a = *root.children.at(u"a");
  EXPECT_TRUE(a.children.empty());
  EXPECT_EQ(a.fileCount, 3u);
  EXPECT_FALSE(root.hasError);
}

// Asked to follow links, the search lists a link to a folder as that folder,
// marked: entered (what it leads to counts again, a link up the tree is a
// loop) unless the scan skips links to folders; a link to a file counts as
// the file, one that leads nowhere as itself.
TEST(PosixSearch, FollowedLinksToFoldersAreEnteredOrKept) {
  TempTree tree;
  tree.Folder(u"a");
  tree.File(u"a/g", 7);
  ASSERT_EQ(symlink("a", U8(tree.Path(u"b")).c_str()), 0);
  ASSERT_EQ(symlink("..", U8(tree.Path(u"a/up")).c_str()), 0);
  ASSERT_EQ(symlink("a/g", U8(tree.Path(u"file")).c_str()), 0);
  ASSERT_EQ(symlink("nowhere", U8(tree.Path(u"dangling")).c_str()), 0);
  for (const bool skip : {false, true}) {
    SCOPED_TRACE(skip);
    for (const unsigned threads : {1u, 8u}) {
      PosixDirectorySearch search;
      search.FollowFolderLinks(true);
      ScanOptions options;
      options.threads = threads;
      options.skipFolderLinks = skip;
      FolderNode top;
      top.ResetForScan(tree.Root());
      ASSERT_EQ(top.Scan(options, search).end, kComplete);
      const FolderNode& a = *top.children.at(u"a");
      const FolderNode& b = *top.children.at(u"b");
      const FolderNode& up = *a.children.at(u"up");
      EXPECT_FALSE(a.isLink);
      EXPECT_TRUE(b.isLink);
      EXPECT_TRUE(up.isLink);
      EXPECT_EQ(b.totalSize, skip ? 0u : 7u);
      EXPECT_EQ(up.hasError, !skip) << "entered, a link up the tree is a loop";
      EXPECT_EQ(top.fileCount, skip ? 3u : 4u);  // a/g, file (as a/g), dangling (its own), b/g when entered
      EXPECT_EQ(top.totalSize, (skip ? 7u : 14u) + 7u + 7u);
      ExpectTreeInvariants(top);
    }
  }
}

// A bind mount of a folder below itself shows the same device and inode as the
// folder: the scan keeps it as a marked child of size 0 instead of walking on.
TEST(PosixSearch, BindMountUpTheTreeEnds) {
  TempTree tree;
  tree.Folder(u"a/loop");
  tree.File(u"f", 5);
  tree.File(u"a/g", 7);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount(U8(tree.Root()).c_str(), U8(tree.Path(u"a/loop")).c_str(), nullptr, MS_BIND, nullptr) != 0)
      _exit(77);
    FolderNode root;
    root.ResetForScan(tree.Root());
    int failures = 0;
    failures += root.Scan(true) != 12u;
    failures += !root.hasError;
    const FolderNode& loop = *root.children.at(u"a")->children.at(u"loop");
    failures += !loop.hasError || loop.totalSize != 0 || !loop.children.empty();
    // It keeps why it is red, and where it leads.
    failures += !loop.problem || ReasonOf(*loop.problem) != ProblemReason::kLoop || loop.problem->leadsTo != tree.Root();
    root.ResetForScan(tree.Root());
    failures += root.Scan(false) != 12u;  // no read error: it ends without ignoring errors too
    _exit(failures == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Every listing is closed when the scan ends, on every thread, whether it
// returned or gave up.
TEST(PosixSearch, NoListingLeftOpen) {
  TempTree tree;
  tree.Folder(u"t");
  std::vector<std::u16string> level{tree.Path(u"t")};
  for (int depth = 0; depth < 4; ++depth) {
    std::vector<std::u16string> next;
    for (const auto& folder : level) {
      for (const char16_t* name : {u"a", u"b", u"c"}) {
        next.push_back(folder + u"/" + name);
        ASSERT_EQ(mkdir(U8(next.back()).c_str(), 0755), 0);
      }
    }
    level = std::move(next);
  }
  PosixDirectorySearch search;
  for (unsigned threads : {1u, 2u, 8u}) {
    FolderNode root;
    root.ResetForScan(tree.Path(u"t"));
    ScanOptions options;
    options.threads = threads;
    ASSERT_EQ(root.Scan(options, search).end, kComplete);
    EXPECT_EQ(root.folderCount, 3u + 9 + 27 + 81);
    EXPECT_EQ(search.OpenListings(), 0u);
    std::atomic<bool> stop{true};
    options.stop = &stop;
    root.ResetForScan(tree.Path(u"t"));
    EXPECT_EQ(root.Scan(options, search).end, kStopped);
    EXPECT_EQ(search.OpenListings(), 0u);
  }
}

// A folder named by a path longer than PATH_MAX, as the top of a scan.
TEST(PosixSearch, TopFolderBeyondPathMax) {
  TempTree tree;
  tree.Folder(u"t");
  const std::u16string below = tree.Chain(u"t", 2502, u"dd");
  const std::u16string deep = below.substr(0, below.size() - 6);
  ASSERT_GT(deep.size(), 4096u);
  FolderNode node;
  node.ResetForScan(deep);
  EXPECT_EQ(node.Scan(false), 0u);
  EXPECT_EQ(node.folderCount, 2u);
  EXPECT_FALSE(node.hasError);
  EXPECT_EQ(node.children.begin()->second->children.begin()->second->Path(), below);
}

// File names are bytes: one that is not UTF-8 keeps its bytes through the
// path the scan builds, so its node can be scanned again by that path.
TEST(PosixSearch, NamesThatAreNotUtf8RoundTrip) {
  TempTree tree;
  const std::string odd = U8(tree.Root()) + "/caf\xe9";
  ASSERT_EQ(mkdir(odd.c_str(), 0755), 0);
  FILE* f = std::fopen((odd + "/\xff\xfe").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("abc", f);
  std::fclose(f);
  FolderNode root;
  root.ResetForScan(tree.Root());
  EXPECT_EQ(root.Scan(false), 3u);
  ASSERT_EQ(root.children.size(), 1u);
  FolderNode& child = *root.children.begin()->second;
  EXPECT_EQ(U8(child.Path()), odd);
  child.ResetForScan(child.Path());
  EXPECT_EQ(child.Scan(false), 3u);
}

// A folder swapped, between its listing and its open, for a link to a tree
// outside, for another folder moved in, or for a file: the scan never counts
// what is not below the scanned folder; the folder is told as vanished.
TEST(PosixSearch, AFolderSwappedBeforeItsOpenIsNeverFollowed) {
  struct Case {
    const char* what;
    std::function<void(const std::string& a, const std::string& elsewhere)> swap;
  } cases[] = {
      {"nothing (removed)", [](const std::string& a, const std::string&) {
         ASSERT_EQ(rename(a.c_str(), (a + ".moved").c_str()), 0);
       }},
      {"a link to a folder", [](const std::string& a, const std::string& elsewhere) {
         ASSERT_EQ(rename(a.c_str(), (a + ".moved").c_str()), 0);
         ASSERT_EQ(symlink(elsewhere.c_str(), a.c_str()), 0);
       }},
      {"another folder", [](const std::string& a, const std::string& elsewhere) {
         ASSERT_EQ(rename(a.c_str(), (a + ".moved").c_str()), 0);
         ASSERT_EQ(rename(elsewhere.c_str(), a.c_str()), 0);
       }},
      {"a file", [](const std::string& a, const std::string&) {
         ASSERT_EQ(rename(a.c_str(), (a + ".moved").c_str()), 0);
         FILE* f = std::fopen(a.c_str(), "w");
         ASSERT_NE(f, nullptr);
         std::fclose(f);
       }},
  };
  for (const Case& c : cases) {
    for (bool ignoreErrors : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (ignoreErrors ? ", ignoring errors" : ""));
      TempTree tree;
      tree.File(u"a/g", 7);
      tree.File(u"f", 5);
      tree.Folder(u"b");
      TempTree away;  // moved in whole by the second case, so one per run
      away.File(u"big/huge", kElsewhereBytes);
      const std::string elsewhere = U8(away.Path(u"big"));
      SwapBeforeOpen search(tree.Path(u"a"), [&] { c.swap(U8(tree.Path(u"a")), elsewhere); });
      std::vector<std::string> told;
      ScanOptions options = Ignoring(ignoreErrors);
      options.onProblem = [&told](const ScanProblem& problem) { told.push_back(Told(problem)); };
      FolderNode root;
      root.ResetForScan(tree.Root());
      const ScanOutcome outcome = root.Scan(options, search);
      EXPECT_EQ(told, std::vector<std::string>{"folder " + U8(tree.Path(u"a")) + " " + std::to_string(ENOENT)});
      if (!ignoreErrors) {
        EXPECT_EQ(outcome.end, kGaveUp);
        ExpectGaveUp(root, tree.Root());
        continue;
      }
      ASSERT_EQ(outcome.end, kComplete);
      EXPECT_EQ(root.totalSize, 5u);
      const FolderNode& a = *root.children.at(u"a");
      EXPECT_TRUE(a.hasError);
      EXPECT_TRUE(a.children.empty());
      EXPECT_EQ(a.totalSize, 0u);
      ASSERT_NE(a.problem, nullptr);
      EXPECT_EQ(ReasonOf(*a.problem), ProblemReason::kVanished);  // why it is red
      EXPECT_FALSE(root.children.at(u"b")->hasError);
      ExpectTreeInvariants(root);
    }
  }
}

// The same race for real: a helper thread keeps exchanging a folder of the
// tree with a link to a tree outside while scans run. Each scan sees the
// folder or finds it vanished; none ever counts what the link leads to.
TEST(PosixSearch, AFolderExchangedWithALinkDuringScansIsNeverFollowed) {
  TempTree outside;
  outside.File(u"big/huge", kElsewhereBytes);
  ASSERT_EQ(symlink(U8(outside.Path(u"big")).c_str(), U8(outside.Path(u"link")).c_str()), 0);
  TempTree tree;
  tree.File(u"f", 5);
  for (const char16_t* name : {u"a/x/g", u"a/y/g", u"b/g", u"c/g"}) tree.File(name, 7);
  // Empty files to stat after a's entry is read and before it is opened: the window the swap needs.
  for (int i = 0; i < 400; ++i) {
    // Appended, not u"e" + FromUtf8(...): GCC 12 at -O3 warns falsely
    // (stringop-overflow) on the inlined copy into a temporary's front.
    std::u16string name = u"e";
    name += text::FromUtf8(std::to_string(i));
    tree.File(name, 0);
  }
  const std::string a = U8(tree.Path(u"a"));
  const std::string link = U8(outside.Path(u"link"));
  std::atomic<bool> done{false};
  std::atomic<int> exchanges{0};
  std::thread swapper([&] {
    while (!done.load()) {
      if (renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE) == 0) ++exchanges;
    }
  });
  int vanished = 0;
  for (int run = 0; run < 300; ++run) {
    FolderNode root;
    root.ResetForScan(tree.Root());
    ScanOptions options = Ignoring(true);
    options.threads = 1 + run % 4;
    ASSERT_EQ(root.Scan(options, *MakePlatformDirectorySearch()).end, kComplete);
    ASSERT_LT(root.totalSize, kElsewhereBytes) << "run " << run;
    // a is counted whole (14 bytes); or it was the link at its listing (a
    // file as long as the link's target); or at its open (vanished, 0 bytes).
    const uint64_t withoutA = 5 + 7 + 7;
    const uint64_t asLink = withoutA + U8(outside.Path(u"big")).size();
    EXPECT_TRUE(root.totalSize == withoutA + 14 || root.totalSize == asLink ||
                (root.totalSize == withoutA && root.hasError))
        << root.totalSize;
    vanished += root.hasError;
  }
  done = true;
  swapper.join();
  EXPECT_GT(exchanges.load(), 0);
  RecordProperty("vanished", vanished);
}

// Ended listings keep their descriptor only within a bound: a tree deeper
// than that bound and than PATH_MAX, with a second subfolder at every level
// (each level waits for it), is scanned whole, reopening the folders beyond
// the bound by path, with no more descriptors open than the bound allows.
TEST(PosixSearch, KeptDescriptorsAreBoundedAtAnyDepth) {
  constexpr int kLevels = static_cast<int>(PosixDirectorySearch::kMostKeptDescriptors) + 300;
  TempTree tree;
  tree.Folder(u"t");
  int fd = open(U8(tree.Path(u"t")).c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  for (int level = 0; level < kLevels; ++level) {
    ASSERT_EQ(mkdirat(fd, "side", 0755), 0);
    ASSERT_EQ(mkdirat(fd, "deeper-level", 0755), 0);
    const int next = openat(fd, "deeper-level", O_RDONLY | O_DIRECTORY);
    close(fd);
    ASSERT_GE(next, 0);
    fd = next;
  }
  const int file = openat(fd, "leaf", O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(file, 0);
  ASSERT_EQ(write(file, "abc", 3), 3);
  close(file);
  close(fd);
  for (unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    PosixDirectorySearch search;
    FolderNode root;
    root.ResetForScan(tree.Path(u"t"));
    ScanOptions options;
    options.threads = threads;
    ASSERT_EQ(root.Scan(options, search).end, kComplete);
    EXPECT_EQ(root.totalSize, 3u);
    EXPECT_EQ(root.folderCount, 2u * kLevels);
    EXPECT_FALSE(root.hasError);
    EXPECT_LE(search.MostDescriptors(), PosixDirectorySearch::kMostKeptDescriptors + 3 * threads);
    EXPECT_EQ(search.OpenListings(), 0u);
  }
}
