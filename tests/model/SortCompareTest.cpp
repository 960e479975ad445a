// Name comparison without ASCII case, and size texts read as numbers.
#include "model/SortCompare.h"

#include <gtest/gtest.h>

TEST(SortCompare, NamesIgnoreAsciiCaseOnly) {
  EXPECT_EQ(CompareNamesNoCase(uR"(C:\DATA\apple)", uR"(C:\DATA\APPLE)"), 0);
  EXPECT_GT(CompareNamesNoCase(uR"(C:\DATA\b)", uR"(C:\DATA\A)"), 0);
  EXPECT_LT(CompareNamesNoCase(u".", uR"(C:\X)"), 0);  // "." sorts before full paths
  EXPECT_LT(CompareNamesNoCase(u"C:\\A", u"C:\\A\\B"), 0);
  EXPECT_GT(CompareNamesNoCase(u"\u00e9", u"z"), 0);  // beyond ASCII: plain code units
  EXPECT_NE(CompareNamesNoCase(u"\u00e9", u"\u00c9"), 0);
}

TEST(SortCompare, GroupedSizesAreNumbers) {
  EXPECT_EQ(ParseGroupedSize(u"1,000,000"), 1000000);
  EXPECT_EQ(ParseGroupedSize(u"999"), 999);
  EXPECT_EQ(ParseGroupedSize(u""), 0);
  EXPECT_EQ(ParseGroupedSize(u"12 KB"), 12);
  EXPECT_EQ(ParseGroupedSize(u"5,368,709,120"), 5368709120);
}
