// The POSIX directory search: links are files, bind mounts up the tree end,
// no listing left open, paths beyond PATH_MAX, names that are not UTF-8.
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/Text.h"
#include "scan/FolderNode.h"
#include "scan/PosixDirectorySearch.h"
#include "tests/support/TempTree.h"
#include "tests/scan/TreeChecks.h"

namespace {
std::string U8(const std::u16string& s) { return text::ToUtf8(s); }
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
  const FolderNode& a = *root.children.at(tree.Path(u"a"));
  EXPECT_TRUE(a.children.empty());
  EXPECT_EQ(a.fileCount, 3u);
  EXPECT_FALSE(root.hasError);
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
    const FolderNode& loop = *root.children.at(tree.Path(u"a"))->children.at(tree.Path(u"a/loop"));
    failures += !loop.hasError || loop.totalSize != 0 || !loop.children.empty();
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
  EXPECT_EQ(node.children.begin()->second->children.begin()->first, below);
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
  EXPECT_EQ(U8(child.path), odd);
  child.ResetForScan(child.path);
  EXPECT_EQ(child.Scan(false), 3u);
}
