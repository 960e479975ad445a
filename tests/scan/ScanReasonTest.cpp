// Why a folder is red: the problem the node that met it keeps, the reason it
// stands for, and the first one found below a marked folder.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#include "core/Platform.h"
#include "core/Text.h"
#include "scan/FolderNode.h"
#include "tests/scan/TreeChecks.h"
#include "tests/support/MemoryDirectorySearch.h"
#include "tests/support/SystemErrorCodes.h"
#include "tests/support/TempTree.h"

#ifndef _WIN32
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

using namespace testing_codes;

const FolderNode& At(const FolderNode& root, std::u16string_view slashed) {
  const FolderNode* node = &root;
  const std::u16string path = P(slashed);
  while (node->Path() != path) {
    const FolderNode* next = nullptr;
    for (const auto& [name, child] : node->children) {
      const std::u16string childPath = child->Path();
      const bool above = path.compare(0, childPath.size(), childPath) == 0 &&
                         (path.size() == childPath.size() || path[childPath.size()] == platform::kPathSeparator);
      if (above) next = child.get();
    }
    if (next == nullptr) throw std::runtime_error("no folder " + text::ToUtf8(path));
    node = next;
  }
  return *node;
}

}  // namespace

// Each kind of failure, met below the row, is kept where it was met and
// found from the row, with its reason; rows without one have none.
TEST(ScanReasons, TheFirstProblemBelowARowNamesWhatFailedAndWhy) {
  using Kind = ScanProblem::Kind;
  MemoryDirectorySearch fs;
  fs.AddFile(P(u"r/ok"), u"f", 1);
  MemoryDirectorySearch::Folder& secret = fs.AddFolder(P(u"r/denied/deeper/secret"));
  secret.unopenable = true;
  secret.error = kDenied;
  fs.AddFolder(P(u"r/loops/a"));
  fs.AddLink(P(u"r/loops/a"), u"up", P(u"r/loops"));
  fs.AddFolder(P(u"r/vanished")).entries.push_back({u"gone", true, 0});  // listed, but there is no such folder
  MemoryDirectorySearch::Folder& deep = fs.AddFolder(P(u"r/toolong/deep"));
  deep.unopenable = true;
  deep.error = kTooLong;
  fs.AddFile(P(u"r/broken"), u"x", 1);
  MemoryDirectorySearch::Folder& broken = fs.AddFolder(P(u"r/broken"));
  broken.breakAfter = 3;
  broken.error = kDiskError;
  fs.AddFolder(P(u"r/file")).entries.push_back({u"nosize", false, 0, kDenied});

  const struct {
    std::u16string_view row;
    Kind kind;
    std::u16string_view path;
    int osError;
    ProblemReason reason;
    std::u16string_view leadsTo;
  } cases[] = {
      {u"r/denied", Kind::kFolder, u"r/denied/deeper/secret", kDenied, ProblemReason::kAccessDenied, u""},
      {u"r/loops", Kind::kLoop, u"r/loops/a/up", 0, ProblemReason::kLoop, u"r/loops"},
      {u"r/vanished", Kind::kFolder, u"r/vanished/gone", 2, ProblemReason::kVanished, u""},
      {u"r/toolong", Kind::kFolder, u"r/toolong/deep", kTooLong, ProblemReason::kPathTooLong, u""},
      {u"r/broken", Kind::kListing, u"r/broken", kDiskError, ProblemReason::kOther, u""},
      {u"r/file", Kind::kEntry, u"r/file/nosize", kDenied, ProblemReason::kAccessDenied, u""},
  };
  for (const unsigned threads : {1u, 8u}) {
    SCOPED_TRACE(threads);
    FolderNode root;
    root.ResetForScan(P(u"r"));
    ScanOptions options = Ignoring(true);
    options.threads = threads;
    ASSERT_EQ(root.Scan(options, fs).end, kComplete);
    for (const auto& expected : cases) {
      SCOPED_TRACE(text::ToUtf8(expected.row));
      const FolderNode& row = At(root, expected.row);
      ASSERT_TRUE(row.hasError);
      // Kept only by the folder that met it: a listing or a file of the row's own.
      const bool metByRow = expected.kind == Kind::kListing || expected.kind == Kind::kEntry;
      EXPECT_EQ(row.problem != nullptr, metByRow);
      const ScanProblem* problem = row.FirstProblem();
      ASSERT_NE(problem, nullptr);
      EXPECT_EQ(Told(*problem), Told(ScanProblem{expected.kind, P(expected.path), expected.osError, {}}));
      EXPECT_EQ(ReasonOf(*problem), expected.reason);
      EXPECT_EQ(problem->leadsTo, expected.leadsTo.empty() ? u"" : P(expected.leadsTo));
    }
    EXPECT_EQ(At(root, u"r/ok").FirstProblem(), nullptr);
    ExpectTreeInvariants(root);
  }
}

// Several problems below one row: the folder's own first, then its marked
// subfolders in the order of their paths, whatever the listing order and
// the thread count; a folder keeps the first of its own. A rescan clears them.
TEST(ScanReasons, TheFirstProblemIsChosenInAFixedOrder) {
  MemoryDirectorySearch fs;
  for (const char16_t* name : {u"z", u"m", u"b"}) {
    MemoryDirectorySearch::Folder& folder = fs.AddFolder(P(u"r/row/") + name);
    folder.unopenable = true;
    folder.error = kDenied;
  }
  fs.AddFolder(P(u"r/row/a/b")).entries.push_back({u"late", false, 0, kDiskError});  // a, met deep, sorts first
  fs.AddFolder(P(u"r/own")).entries.push_back({u"first", false, 0, kDenied});
  fs.AddFolder(P(u"r/own")).entries.push_back({u"second", false, 0, kDiskError});
  fs.AddFolder(P(u"r/own/sub")).unopenable = true;
  for (const unsigned threads : {1u, 2u, 8u}) {
    SCOPED_TRACE(threads);
    FolderNode root;
    root.ResetForScan(P(u"r"));
    ScanOptions options = Ignoring(true);
    options.threads = threads;
    ASSERT_EQ(root.Scan(options, fs).end, kComplete);
    EXPECT_EQ(At(root, u"r/row").FirstProblem()->path, P(u"r/row/a/b/late"));
    EXPECT_EQ(At(root, u"r/own").FirstProblem()->path, P(u"r/own/first"));
    EXPECT_EQ(root.FirstProblem()->path, P(u"r/own/first"));  // "own" sorts before "row"

    root.ResetForScan(P(u"r"));
    EXPECT_EQ(root.FirstProblem(), nullptr);
    EXPECT_FALSE(root.hasError);
  }
}

// A scan that gives up keeps the failure that ended it on the scanned node
// (a subfolder rescanned in place shows it in its row).
TEST(ScanReasons, AScanThatGaveUpKeepsItsFailure) {
  MemoryDirectorySearch fs;
  MemoryDirectorySearch::Folder& bad = fs.AddFolder(P(u"r/a/bad"));
  bad.unopenable = true;
  bad.error = kDenied;
  FolderNode root;
  root.ResetForScan(P(u"r"));
  ASSERT_EQ(root.Scan(Ignoring(false), fs).end, kGaveUp);
  ASSERT_NE(root.FirstProblem(), nullptr);
  EXPECT_EQ(root.FirstProblem()->path, P(u"r/a/bad"));
  EXPECT_EQ(ReasonOf(*root.FirstProblem()), ProblemReason::kAccessDenied);
}

#ifndef _WIN32
namespace {

// Runs `work` on a thread of its own without the powers to read past
// permissions (root's), so that a folder of mode 000 is unreadable to it as to
// any user; the scan's threads, started from it, inherit that. Capabilities
// belong to each thread: the test's own thread keeps its powers.
void WithoutReadingPastPermissions(const std::function<void()>& work) {
  std::thread([&work] {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    ASSERT_EQ(syscall(SYS_capget, &header, data), 0);
    data[0].effective = 0;
    data[1].effective = 0;
    ASSERT_EQ(syscall(SYS_capset, &header, data), 0);
    work();
  }).join();
}

}  // namespace

// A real folder that cannot be read, two levels below the row. (A real folder
// that vanishes: PosixSearch.AFolderSwappedBeforeItsOpenIsNeverFollowed; a real
// loop: PosixSearch.BindMountUpTheTreeEnds, and under Wine ScanReal.FolderLinkUpTheTreeEnds.)
TEST(ScanReasons, RealFolderDeniedBelowTheRow) {
  TempTree tree;
  tree.File(u"row/deeper/secret/hidden", 5);
  tree.File(u"row/deeper/open", 1);
  ASSERT_EQ(chmod(text::ToUtf8(tree.Path(u"row/deeper/secret")).c_str(), 0), 0);
  for (const unsigned threads : {1u, 8u}) {
    SCOPED_TRACE(threads);
    FolderNode root;
    root.ResetForScan(tree.Root());
    ScanOptions options = Ignoring(true);
    options.threads = threads;
    WithoutReadingPastPermissions([&] { ASSERT_EQ(root.Scan(options).end, kComplete); });
    const FolderNode& row = *root.children.at(u"row");
    ASSERT_TRUE(row.hasError);
    const ScanProblem* problem = row.FirstProblem();
    ASSERT_NE(problem, nullptr);
    EXPECT_EQ(problem->path, tree.Path(u"row/deeper/secret"));
    EXPECT_EQ(ReasonOf(*problem), ProblemReason::kAccessDenied);
  }
}

#endif
