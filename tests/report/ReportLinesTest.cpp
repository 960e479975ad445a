// The report's lines for one list: heading, row blocks with the 60-unit break, totals.
#include "report/ReportLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::u16string>;

// Expected lines spell out their padding as counts, so the name column of 60 and the size column
// of 20 can be checked by adding up.
std::u16string Blanks(size_t n) { return std::u16string(n, u' '); }
std::u16string Repeat(char16_t c, size_t n) { return std::u16string(n, c); }

// Row sizes come as finished text, while the total is a number that BuildReportLines itself must
// group with commas.
struct Case {
  const char* what;
  std::u16string path;
  std::vector<ListRow> rows;
  uint64_t total;
  Lines expected;
};

// U+1F4C1 as its two UTF-16 units.
const std::u16string kFolderEmoji = u"\U0001F4C1";

// Size padding is 20 less the text's length: "3,000" has 5 characters and gets 15 blanks. In the
// totals line "Total:" and 54 blanks fill 60 columns, and the number carries a leading blank, so "
// 999" gets 16.
std::vector<Case> Cases() {
  const std::u16string name60 = u"C:\\" + Repeat(u'a', 57);
  const std::u16string name61 = name60 + u"b";
  const std::u16string name125 = u"C:\\" + Repeat(u'x', 57) + Repeat(u'y', 60) + u"zzzzz";
  // The pair would straddle the 60-unit break: it moves whole to the next line.
  const std::u16string straddle = Repeat(u'n', 59) + kFolderEmoji + u"tail";
  // Pairs before the break count as two columns each.
  const std::u16string emojiName = u"C:\\" + kFolderEmoji + kFolderEmoji;
  return {
      {"before any scan", u"", {}, 0, {u"Folder: ", u"", u"", u"Total:" + Blanks(54) + Blanks(18) + u" 0"}},
      {"rows in the order given, size right-aligned",
       u"C:\\data",
       {{u".", u"3,000"}, {u"C:\\data\\b", u"12"}, {u"C:\\data\\a", u"1,234,567"}},
       999,
       {u"Folder: C:\\data", u"", u"." + Blanks(59) + Blanks(15) + u"3,000",
        u"C:\\data\\b" + Blanks(51) + Blanks(18) + u"12", u"C:\\data\\a" + Blanks(51) + Blanks(11) + u"1,234,567", u"",
        u"Total:" + Blanks(54) + Blanks(16) + u" 999"}},
      {"name of exactly 60 units takes one line",
       u"C:\\",
       {{name60, u"5"}},
       1234,
       {u"Folder: C:\\", u"", name60 + Blanks(19) + u"5", u"", u"Total:" + Blanks(54) + Blanks(14) + u" 1,234"}},
      {"name of 61 units takes two",
       u"C:\\",
       {{name61, u"5"}},
       123456,
       {u"Folder: C:\\", u"", name60, u"b" + Blanks(59) + Blanks(19) + u"5", u"",
        u"Total:" + Blanks(54) + Blanks(12) + u" 123,456"}},
      {"name over 120 units takes three",
       u"C:\\",
       {{name125, u"7"}},
       0,
       {u"Folder: C:\\", u"", name125.substr(0, 60), name125.substr(60, 60),
        u"zzzzz" + Blanks(55) + Blanks(19) + u"7", u"", u"Total:" + Blanks(54) + Blanks(18) + u" 0"}},
      {"size text over 20 characters is written whole",
       u"C:\\",
       {{u".", u"123,456,789,012,345,678,901"}},
       0,
       {u"Folder: C:\\", u"", u"." + Blanks(59) + u"123,456,789,012,345,678,901", u"",
        u"Total:" + Blanks(54) + Blanks(18) + u" 0"}},
      {"characters outside the BMP count two columns",
       u"C:\\" + kFolderEmoji,
       {{emojiName, u"1"}},
       0,
       {u"Folder: C:\\" + kFolderEmoji, u"", emojiName + Blanks(53) + Blanks(19) + u"1", u"",
        u"Total:" + Blanks(54) + Blanks(18) + u" 0"}},
      {"a pair at the break is not split",
       u"C:\\",
       {{straddle, u"1"}},
       0,
       {u"Folder: C:\\", u"", Repeat(u'n', 59), kFolderEmoji + u"tail" + Blanks(54) + Blanks(19) + u"1", u"",
        u"Total:" + Blanks(54) + Blanks(18) + u" 0"}},
  };
}

// Whole vectors are compared, so a missing or surplus line fails a case as much as a wrong one.
TEST(ReportLines, Table) {
  for (const Case& c : Cases()) {
    EXPECT_EQ(report::BuildReportLines(u"Folder:", c.path, c.rows, u"Total:", c.total), c.expected) << c.what;
  }
}

TEST(ReportLines, RowAndTotalsLinesAreEightyColumnsWhenTheyFit) {
  const Lines lines = report::BuildReportLines(u"D", u"p", {{u".", u"1"}, {Repeat(u'q', 61), u"22"}}, u"T", 42);
  for (size_t i : {2u, 4u, 6u}) EXPECT_EQ(lines[i].size(), 80u) << i;
}

TEST(ReportLines, LongAndEmptyTextsAreNeverCut) {
  const std::u16string longTotal = Repeat(u'T', 70);
  // The total is the largest 64-bit value, and the label of 70 units is already wider than its 60
  // columns.
  const Lines lines = report::BuildReportLines(u"", u"", {}, longTotal, 18446744073709551615ull);
  // Stops the test here on a wrong count, since lines[3] is read below. With no rows there are
  // four lines: heading, two empty ones and the total.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], u" ");  // empty heading text: a blank and an empty path
  EXPECT_EQ(lines[3], longTotal + u" 18,446,744,073,709,551,615");  // 27 units, no padding
  // An empty label still takes its 60 columns, and " 5" is padded with 18 blanks to 20.
  EXPECT_EQ(report::BuildReportLines(u"", u"", {}, u"", 5)[3], Blanks(60) + Blanks(18) + u" 5");
}

}  // namespace
