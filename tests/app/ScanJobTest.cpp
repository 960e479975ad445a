// A scan on a thread of its own: its outcome, its one end call, its stop.
#include "app/ScanJob.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "tests/support/MemoryDirectorySearch.h"
#include "tests/support/TempTree.h"

namespace {

// Counts the end calls and the thread they came on.
struct EndSeen {
  std::atomic<int> calls{0};
  std::thread::id thread;
  std::function<void()> Callback() {
    return [this] {
      thread = std::this_thread::get_id();
      ++calls;
    };
  }
};

TEST(ScanJob, AScanThatReturnsHoldsTheWholeResultAndEndsOnceOnItsOwnThread) {
  TempTree tree;
  tree.File(u"own", 100);
  tree.File(u"a/x", 20);
  tree.File(u"a/b/y", 30);
  FolderNode node;
  node.ResetForScan(tree.Root());
  EndSeen end;
  CScanJob job(node, false, end.Callback());
  EXPECT_EQ(job.Wait().end, ScanOutcome::End::kComplete);
  EXPECT_TRUE(job.Ended());
  EXPECT_EQ(end.calls, 1);
  EXPECT_NE(end.thread, std::this_thread::get_id());
  EXPECT_EQ(node.totalSize, 150u);
  EXPECT_EQ(node.folderCount, 2u);
  EXPECT_EQ(node.fileCount, 3u);
  EXPECT_EQ(node.files.size(), 1u);  // the window's scans keep each folder's files
  const ScanProgress::Snapshot progress = job.Progress();
  EXPECT_EQ(progress.folders, 3u);
  EXPECT_EQ(progress.files, 3u);
  EXPECT_EQ(progress.bytes, 150u);
}

// The top folder cannot be read: the scan gives up whatever the setting, and
// names the folder with the system's reason.
TEST(ScanJob, AScanThatGivesUpSaysWhy) {
  TempTree tree;
  const std::u16string missing = tree.Path(u"missing");
  for (const bool ignoreErrors : {false, true}) {
    FolderNode node;
    node.ResetForScan(missing);
    EndSeen end;
    CScanJob job(node, ignoreErrors, end.Callback());
    const ScanOutcome outcome = job.Wait();
    EXPECT_EQ(outcome.end, ScanOutcome::End::kGaveUp);
    EXPECT_EQ(outcome.failure.kind, ScanProblem::Kind::kFolder);
    EXPECT_EQ(outcome.failure.path, missing);
    EXPECT_NE(outcome.failure.osError, 0);
    EXPECT_EQ(job.IgnoresErrors(), ignoreErrors);
    EXPECT_EQ(end.calls, 1);
    EXPECT_TRUE(node.hasError);
  }
}

// Stopped while a folder is still to be read, the scan ends and says so, its
// node as one that gave up: reset and marked. The search holds the scan at the
// door of a folder deep in the tree until the stop has been asked.
TEST(ScanJob, AStoppedScanSaysSoAndKeepsNothing) {
  MemoryDirectorySearch search;
  const std::u16string top = PlatformPath(u"/top");
  search.AddFile(top, u"own", 100);
  search.AddFile(PlatformPath(u"/top/a"), u"x", 20);
  search.AddFile(PlatformPath(u"/top/a/b"), u"y", 30);
  search.AddFile(PlatformPath(u"/top/a/b/d"), u"w", 50);  // a folder still to open once the gate opens
  search.AddFile(PlatformPath(u"/top/c"), u"z", 40);
  search.GateFolder(PlatformPath(u"/top/a/b"));
  FolderNode node;
  node.ResetForScan(top);
  EndSeen end;
  CScanJob job(node, true, end.Callback(), false, false, &search);
  search.WaitAtGate();
  EXPECT_FALSE(job.Ended());
  job.Stop();
  search.OpenGate();
  const ScanOutcome outcome = job.Wait();
  EXPECT_EQ(outcome.end, ScanOutcome::End::kStopped);
  EXPECT_TRUE(node.hasError);
  EXPECT_TRUE(node.children.empty());
  EXPECT_EQ(node.totalSize, 0u);
  EXPECT_EQ(end.calls, 1);
}

// The same tree unstopped: the gate alone changes nothing.
TEST(ScanJob, AGatedScanLeftToRunCompletes) {
  MemoryDirectorySearch search;
  const std::u16string top = PlatformPath(u"/top");
  search.AddFile(top, u"own", 100);
  search.AddFile(PlatformPath(u"/top/a/b"), u"y", 30);
  search.GateFolder(PlatformPath(u"/top/a/b"));
  FolderNode node;
  node.ResetForScan(top);
  EndSeen end;
  CScanJob job(node, true, end.Callback(), false, false, &search);
  search.WaitAtGate();
  search.OpenGate();
  EXPECT_EQ(job.Wait().end, ScanOutcome::End::kComplete);
  EXPECT_FALSE(node.hasError);
  EXPECT_EQ(node.totalSize, 130u);
}

// The owner may go without waiting: the job stops and waits for its thread first.
TEST(ScanJob, AJobLeftWithoutWaitingStopsAndJoinsItsThread) {
  TempTree tree;
  tree.File(u"a/x", 20);
  EndSeen end;
  {
    FolderNode node;
    node.ResetForScan(tree.Root());
    CScanJob job(node, false, end.Callback());
  }
  EXPECT_EQ(end.calls, 1);
}

}  // namespace
