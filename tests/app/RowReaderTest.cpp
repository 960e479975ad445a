// A large folder's rows read aside: the reading started last is the one the
// window shows; one dropped for another never hands its rows over.
#include "app/RowReader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "scan/FolderNode.h"
#include "tests/support/TempTree.h"

namespace {

std::vector<std::u16string> RowReaderNames(const std::vector<ListRow>& rows) {
  std::vector<std::u16string> names;
  for (const ListRow& row : rows) names.push_back(row.name);
  return names;
}

class RowReaderTest : public testing::Test {
 protected:
  RowReaderTest() : m_reader([this](unsigned number) {
    m_lastRead = number;
    ++m_reads;
  }) {}
  void SetUp() override {
    m_tree.File(u"small/x", 20);
    m_tree.File(u"big/y", 300);
    m_tree.File(u"own", 100);
    m_root.ResetForScan(m_tree.Root());
    m_root.Scan(false);
  }
  void WaitForReads(int count) {
    while (m_reads < count) std::this_thread::yield();
  }

  TempTree m_tree;
  FolderNode m_root;
  std::atomic<int> m_reads{0};
  std::atomic<unsigned> m_lastRead{0};
  CRowReader m_reader;
};

TEST_F(RowReaderTest, TheLastReadingsRowsComeInTheAskedOrder) {
  RowSorting bySize;
  bySize.order = RowOrder::kSize;
  bySize.descending = true;
  const unsigned number = m_reader.Start(m_root, bySize);
  EXPECT_TRUE(m_reader.IsReading());
  WaitForReads(1);
  EXPECT_EQ(m_lastRead, number);
  CRowReader::Taken taken = m_reader.Take(number);
  ASSERT_TRUE(taken.current);
  ASSERT_TRUE(taken.read);
  EXPECT_EQ(taken.sorting, bySize);
  EXPECT_EQ(RowReaderNames(taken.rows), RowReaderNames(SortedRows(m_root, bySize)));
  EXPECT_EQ(RowReaderNames(taken.rows).front(), m_tree.Path(u"big"));
  EXPECT_FALSE(m_reader.IsReading());
  // Taken once: its message, should it come again, finds nothing.
  EXPECT_FALSE(m_reader.Take(number).current);
}

TEST_F(RowReaderTest, AReadingLeftForAnotherOrCancelledHandsNothingOver) {
  const unsigned first = m_reader.Start(m_root, {});
  RowSorting byName;
  byName.order = RowOrder::kName;
  const unsigned second = m_reader.Start(*m_root.children.at(u"big"), byName);
  EXPECT_NE(first, second);
  WaitForReads(2);
  EXPECT_FALSE(m_reader.Take(first).current);
  EXPECT_TRUE(m_reader.IsReading());
  const CRowReader::Taken taken = m_reader.Take(second);
  ASSERT_TRUE(taken.current && taken.read);
  EXPECT_EQ(RowReaderNames(taken.rows), std::vector<std::u16string>{u"."});

  // Dropped (a small folder filled the list meanwhile): its rows are never taken.
  const unsigned dropped = m_reader.Start(m_root, {});
  m_reader.Drop();
  EXPECT_FALSE(m_reader.IsReading());
  WaitForReads(3);
  EXPECT_FALSE(m_reader.Take(dropped).current);

  // Cancelled (as before a scan frees the nodes): it waits for the thread and drops the rows.
  const unsigned third = m_reader.Start(m_root, {});
  m_reader.Cancel();
  EXPECT_FALSE(m_reader.IsReading());
  EXPECT_FALSE(m_reader.Take(third).current);
}

}  // namespace
