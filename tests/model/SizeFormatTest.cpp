// Grouped size text and the totals line.
#include "model/SizeFormat.h"

#include <gtest/gtest.h>

#include "scan/FolderNode.h"

TEST(SizeFormat, GroupsOfThreeFromTheRight) {
  const struct {
    uint64_t value;
    const char16_t* text;
  } cases[] = {
      {0, u"0"},
      {999, u"999"},
      {1000, u"1,000"},
      {100000, u"100,000"},
      {1234567, u"1,234,567"},
      {5368709120ull, u"5,368,709,120"},
      {18446744073709551615ull, u"18,446,744,073,709,551,615"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatGroupedSize(c.value), c.text) << c.value;
}

TEST(SizeFormat, TotalsLineGroupsOnlyTheSize) {
  FolderNode node;
  node.totalSize = 3000;
  node.fileCount = 3;
  EXPECT_EQ(FormatTotalsLine(u"Total:", node), u"Total: 3,000 / 0 / 3");
  node.fileCount = 12300;
  node.folderCount = 4;
  EXPECT_EQ(FormatTotalsLine(u"", node), u" 3,000 / 4 / 12300");
  EXPECT_EQ(FormatTotalsLine(u"Total:", node, true), u"Total: 2.92 KB / 4 / 12300");
}

// A size whose sums stopped at the largest value reads "at least" it; the same
// value without the mark, and a smaller one with it, read plainly.
TEST(SizeFormat, ASaturatedSizeReadsAtLeast) {
  EXPECT_EQ(FormatNodeSize(UINT64_MAX, true), u"\u2265 18,446,744,073,709,551,615");
  EXPECT_EQ(FormatNodeSize(UINT64_MAX, false), u"18,446,744,073,709,551,615");
  EXPECT_EQ(FormatNodeSize(1234, true), u"1,234");
  FolderNode node;
  node.totalSize = UINT64_MAX;
  node.saturated = true;
  EXPECT_EQ(FormatTotalsLine(u"Total:", node), u"Total: \u2265 18,446,744,073,709,551,615 / 0 / 0");
  EXPECT_EQ(FormatTotalsLine(u"Total:", node, true), u"Total: \u2265 15.9 EB / 0 / 0");
  EXPECT_EQ(FormatNodeSizeInUnits(UINT64_MAX, false), u"15.9 EB");
}
