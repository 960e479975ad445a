// Name comparison without ASCII case.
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
