// The totals line while a scan runs: placeholders and the middle ellipsis.
#include "app/ProgressLine.h"

#include <gtest/gtest.h>

#include <string>

#include "core/Text.h"

namespace {

struct LineCase {
  std::u16string_view pattern;
  std::u16string_view folder;
  std::u16string_view expected;
};

TEST(ProgressLine, PlaceholdersAreReplacedOnceInOnePass) {
  const LineCase cases[] = {
      {kDefaultProgressPattern, u"C:\\Data", u"Reading: 12300 folders, 7 files, 1,234,567 - C:\\Data"},
      // A translation may order and repeat them; counts are never grouped.
      {u"%4: %3 (%2/%1) %1", u"D:", u"D:: 1,234,567 (7/12300) 12300"},
      // A folder named like a placeholder stays as it is.
      {u"%4 %1", u"C:\\%1%2", u"C:\\%1%2 12300"},
      // Anything else with a per cent sign is text.
      {u"100% %5 %% %", u"x", u"100% %5 %% %"},
      {u"", u"x", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatProgressLine(c.pattern, 12300, 7, 1234567, c.folder), c.expected) << text::ToUtf8(c.pattern);
  }
  EXPECT_EQ(FormatProgressLine(kDefaultProgressPattern, 0, 0, 0, u""), u"Reading: 0 folders, 0 files, 0 - ");
}

TEST(ProgressLine, AFolderThatDoesNotFitLosesItsMiddle) {
  const auto atMost = [](size_t units) { return [units](std::u16string_view text) { return text.size() <= units; }; };
  const std::u16string folder = u"C:\\abcdefghij\\klmnopqrst";  // 24 units
  EXPECT_EQ(ShortenInMiddle(folder, atMost(24)), folder);
  EXPECT_EQ(ShortenInMiddle(folder, atMost(100)), folder);
  EXPECT_EQ(ShortenInMiddle(folder, atMost(23)), u"C:\\abcdefg...klmnopqrst");
  EXPECT_EQ(ShortenInMiddle(folder, atMost(10)), u"C:\\a...rst");
  EXPECT_EQ(ShortenInMiddle(folder, atMost(4)), u"C...");
  // Nothing fits: the ellipsis alone.
  EXPECT_EQ(ShortenInMiddle(folder, atMost(2)), u"...");
  EXPECT_EQ(ShortenInMiddle(u"", atMost(0)), u"");
}

TEST(ProgressLine, TheEllipsisNeverSplitsASurrogatePair) {
  const std::u16string face = u"\U0001F600";
  const std::u16string folder = u"ab" + face + u"cd" + face + u"ef";  // 10 units
  for (size_t units = 3; units <= 9; ++units) {
    const std::u16string shortened =
        ShortenInMiddle(folder, [units](std::u16string_view text) { return text.size() <= units; });
    EXPECT_LE(shortened.size(), units);
    for (size_t i = 0; i < shortened.size(); ++i) {
      const char16_t c = shortened[i];
      if (c >= 0xD800 && c <= 0xDBFF) {
        ASSERT_LT(i + 1, shortened.size());
        EXPECT_TRUE(shortened[i + 1] >= 0xDC00 && shortened[i + 1] <= 0xDFFF) << "cut after a high half at " << units;
      } else if (c >= 0xDC00 && c <= 0xDFFF) {
        EXPECT_TRUE(i > 0 && shortened[i - 1] >= 0xD800 && shortened[i - 1] <= 0xDBFF) << "lone low half at " << units;
      }
    }
  }
}

}  // namespace
