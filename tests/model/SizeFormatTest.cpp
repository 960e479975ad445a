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
}
