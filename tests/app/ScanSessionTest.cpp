// The window's scans one at a time: which end call is the present scan's, and
// which folders' sizes on disk the tree holds after them.
#include "app/ScanSession.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempTree.h"

namespace {

// The end calls: how many, and the last one's number.
struct EndsSeen {
  std::atomic<int> calls{0};
  std::atomic<unsigned> last{0};
};

class ScanSessionTest : public testing::Test {
 protected:
  void SetUp() override {
    m_tree.File(u"a/b/x", 20);
    m_tree.File(u"own", 100);
  }
  ScanSessionTest() : m_session([this](unsigned number) {
    m_ends.last = number;
    ++m_ends.calls;
  }) {}
  // Scans `node` (as the window does: reset first) and finishes the scan.
  CScanSession::Result Scan(FolderNode& node, const std::u16string& folder, const ScanRequest& request) {
    node.ResetForScan(folder);
    m_session.Start(node, folder, request);
    return m_session.Finish();
  }

  TempTree m_tree;
  EndsSeen m_ends;
  CScanSession m_session;
};

TEST_F(ScanSessionTest, OnlyThePresentScansEndCallIsCurrent) {
  FolderNode root;
  root.ResetForScan(m_tree.Root());
  const unsigned first = m_session.Start(root, m_tree.Root(), {});
  EXPECT_TRUE(m_session.IsScanning());
  EXPECT_EQ(m_session.Folder(), m_tree.Root());
  // Abandoned for another scan: the first one's late end call names no scan under way.
  m_session.Abandon();
  EXPECT_FALSE(m_session.IsScanning());
  EXPECT_FALSE(m_session.IsCurrent(first));
  root.ResetForScan(m_tree.Root());
  const unsigned second = m_session.Start(root, m_tree.Root(), {});
  EXPECT_NE(second, first);
  EXPECT_FALSE(m_session.IsCurrent(first));
  EXPECT_TRUE(m_session.IsCurrent(second));
  const CScanSession::Result result = m_session.Finish();
  EXPECT_EQ(result.end, ScanOutcome::End::kComplete);
  EXPECT_FALSE(result.ignoresErrors);
  EXPECT_EQ(m_ends.last, second);
  EXPECT_FALSE(m_session.IsScanning());
  EXPECT_FALSE(m_session.IsCurrent(second));  // finished: its end message comes late
  EXPECT_EQ(root.totalSize, 120u);
}

// The rows come read on the scan's thread, in the order asked for; a scan
// abandoned after its rows were read hands none of them to the next one.
TEST_F(ScanSessionTest, TheScannedFoldersRowsComeReadInTheListsOrder) {
  const auto names = [](const std::vector<ListRow>& rows) {
    std::vector<std::u16string> seen;
    for (const ListRow& row : rows) seen.push_back(row.name);
    return seen;
  };
  FolderNode root;
  root.ResetForScan(m_tree.Root());
  ScanRequest bySize;
  bySize.rows.order = RowOrder::kSize;
  m_session.Start(root, m_tree.Root(), bySize);
  CScanSession::Result result = m_session.Finish();
  ASSERT_TRUE(result.rows);
  EXPECT_EQ(names(*result.rows), (std::vector<std::u16string>{m_tree.Path(u"a"), u"."}));  // 20, then 100
  bySize.rows.descending = true;
  root.ResetForScan(m_tree.Root());
  m_session.Start(root, m_tree.Root(), bySize);
  result = m_session.Finish();
  ASSERT_TRUE(result.rows);
  EXPECT_EQ(names(*result.rows), (std::vector<std::u16string>{u".", m_tree.Path(u"a")}));

  root.ResetForScan(m_tree.Root());
  m_session.Start(root, m_tree.Root(), {});
  while (!m_session.Ended()) std::this_thread::yield();  // its rows are read
  m_session.Abandon();
  FolderNode& a = *root.children.at(u"a");
  a.ResetForScan(m_tree.Path(u"a"));
  m_session.Start(a, m_tree.Path(u"a"), {});
  result = m_session.Finish();
  ASSERT_TRUE(result.rows);
  EXPECT_EQ(names(*result.rows), (std::vector<std::u16string>{u".", m_tree.Path(u"a/b")}));
}

TEST_F(ScanSessionTest, SizesOnDiskAreKnownBelowTheLastScanThatCountedThem) {
  FolderNode root;
  ScanRequest onDisk;
  onDisk.diskUsage = true;
  ASSERT_EQ(Scan(root, m_tree.Root(), {}).end, ScanOutcome::End::kComplete);
  FolderNode& a = *root.children.at(u"a");
  EXPECT_FALSE(m_session.DiskSizesKnown(&root));
  EXPECT_TRUE(m_session.NeedsDiskSizes(a, true));
  EXPECT_FALSE(m_session.NeedsDiskSizes(a, false));  // the column is hidden

  // The rescan of "a" with them: "a" and below know them, the root does not.
  ASSERT_EQ(Scan(a, m_tree.Path(u"a"), onDisk).end, ScanOutcome::End::kComplete);
  FolderNode& rescannedB = *a.children.at(u"b");
  EXPECT_TRUE(m_session.DiskSizesKnown(&a));
  EXPECT_TRUE(m_session.DiskSizesKnown(&rescannedB));
  EXPECT_FALSE(m_session.DiskSizesKnown(&root));
  EXPECT_FALSE(m_session.NeedsDiskSizes(rescannedB, true));
  EXPECT_TRUE(m_session.NeedsDiskSizes(root, true));

  // A later scan without them leaves none known.
  ASSERT_EQ(Scan(a, m_tree.Path(u"a"), {}).end, ScanOutcome::End::kComplete);
  EXPECT_FALSE(m_session.DiskSizesKnown(&a));
}

TEST_F(ScanSessionTest, NothingScannedNeedsNoRescanNorWhileAScanRuns) {
  FolderNode fresh;  // the window's root before its first scan
  EXPECT_FALSE(m_session.NeedsDiskSizes(fresh, true));
  FolderNode root;
  root.ResetForScan(m_tree.Root());
  m_session.Start(root, m_tree.Root(), {});
  EXPECT_FALSE(m_session.NeedsDiskSizes(root, true));
  m_session.Finish();
  EXPECT_TRUE(m_session.NeedsDiskSizes(root, true));
}

}  // namespace
