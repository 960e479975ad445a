// The list's columns beyond name and size: the share's rounding, what the cells
// show, the new sort orders with ".", and the rows as CSV, byte for byte.
#include "model/RowColumns.h"

#include "core/Text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

namespace {

ListRow Row(std::u16string name, uint64_t bytes, uint32_t files, uint32_t folders, uint64_t diskBytes) {
  ListRow row;
  row.name = std::move(name);
  row.bytes = bytes;
  row.files = files;
  row.folders = folders;
  row.diskBytes = diskBytes;
  return row;
}

}  // namespace

TEST(RowColumns, ShareIsRoundedHalfUpInTenthsOfAPerCent) {
  const uint64_t most = UINT64_MAX;
  const struct {
    uint64_t part, whole;
    unsigned tenths;
  } cases[] = {
      {0, 0, 0},          {5, 0, 0},  // an empty folder has no shares
      {1, 3, 333},        {2, 3, 667},     {1, 2000, 1},  // 0.05 % rounds up
      {1, 2001, 0},       {5, 5, 1000},    {most, most, 1000},  // no overflow in between
      {most / 2, most, 500},      {most - 1, most, 1000},    {1000000000000000000, 3000000000000000000, 333},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShareTenths(c.part, c.whole), c.tenths) << c.part << " of " << c.whole;
  }
}

TEST(RowColumns, CellsShowGroupedNumbersAndTheShare) {
  const ListRow row = Row(u"C:\\d\\big", 1234567, 1234, 56, 1310720);
  const CellContext unknownDisk{3703701, false, {}};
  const struct {
    RowColumn column;
    CellContext context;
    const char16_t* text;
  } cases[] = {
      {RowColumn::kName, unknownDisk, u"C:\\d\\big"},
      {RowColumn::kSize, unknownDisk, u"1,234,567"},
      {RowColumn::kShare, unknownDisk, u"33.3 %"},
      {RowColumn::kShare, CellContext{0, false, {}}, u"0.0 %"},
      {RowColumn::kFiles, unknownDisk, u"1,234"},
      {RowColumn::kFolders, unknownDisk, u"56"},
      {RowColumn::kDiskSize, unknownDisk, u""},  // the scan did not count them
      {RowColumn::kDiskSize, CellContext{3703701, true, {}}, u"1,310,720"},
      // In units: the two sizes only, never the counts; unknown sizes on disk stay empty.
      {RowColumn::kSize, CellContext{3703701, false, {}, true}, u"1.17 MB"},
      {RowColumn::kDiskSize, CellContext{3703701, true, {}, true}, u"1.25 MB"},
      {RowColumn::kDiskSize, CellContext{3703701, false, {}, true}, u""},
      {RowColumn::kFiles, CellContext{3703701, false, {}, true}, u"1,234"},
      {RowColumn::kShare, CellContext{3703701, false, {}, true}, u"33.3 %"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CellText(row, c.column, c.context), c.text) << static_cast<int>(c.column);
  }
}

// Counts and sizes on disk sort as unsigned numbers; "." takes part; equal rows keep their order.
TEST(RowColumns, NewOrdersSortAsNumbersWithTheDotRow) {
  const std::vector<ListRow> given = {
      Row(u".", 0, 7, 0, 4096),  Row(u"a", 0, 3, 9, 0x8000000000000000ull),
      Row(u"b", 0, 12, 2, 8192), Row(u"c", 0, 3, 1, 0),
  };
  const struct {
    RowOrder order;
    bool descending;
    std::vector<std::u16string> expected;
  } cases[] = {
      {RowOrder::kFiles, false, {u"a", u"c", u".", u"b"}},
      {RowOrder::kFiles, true, {u"b", u".", u"a", u"c"}},
      {RowOrder::kFolders, false, {u".", u"c", u"b", u"a"}},
      {RowOrder::kFolders, true, {u"a", u"b", u"c", u"."}},
      {RowOrder::kDiskSize, false, {u"c", u".", u"b", u"a"}},
      {RowOrder::kDiskSize, true, {u"a", u"b", u".", u"c"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.order) << (c.descending ? " desc" : " asc"));
    std::vector<ListRow> rows = given;
    SortRows(rows, c.order, c.descending);
    std::vector<std::u16string> names;
    for (const ListRow& row : rows) names.push_back(row.name);
    EXPECT_EQ(names, c.expected);
  }
}

// The header of the given texts, the cells of the given columns only, plain
// numbers, RFC 4180 quoting, CR LF, a byte-order mark first.
TEST(RowColumns, CsvHoldsTheGivenColumnsAsPlainValues) {
  const std::vector<ListRow> rows = {
      Row(u"C:\\t\\say \"hi\", then go", 3000, 2, 1, 4096),
      Row(u".", 1000, 1, 0, 0),
      Row(u"C:\\t\\caf\u00e9", 0, 0, 0, 0),
  };
  const std::string expected =
      "\xEF\xBB\xBF"
      "Name,% of folder,\"Size, on disk\",Files\r\n"
      "\"C:\\t\\say \"\"hi\"\", then go\",75.0,4096,2\r\n"
      ".,25.0,0,1\r\n"
      "C:\\t\\caf\xC3\xA9,0.0,0,0\r\n";
  EXPECT_EQ(RowsCsv({u"Name", u"% of folder", u"Size, on disk", u"Files"},
                    {RowColumn::kName, RowColumn::kShare, RowColumn::kDiskSize, RowColumn::kFiles}, rows,
                    CellContext{4000, true, {}}),
            expected);
  // Sizes on disk the scan did not count are empty fields, not zeros.
  EXPECT_EQ(RowsCsv({u"Size", u"Size on disk"}, {RowColumn::kSize, RowColumn::kDiskSize}, {rows[0]}, CellContext{4000, false, {}}),
            "\xEF\xBB\xBFSize,Size on disk\r\n3000,\r\n");
  // Sizes in units are for the eye: the CSV keeps the bytes.
  EXPECT_EQ(RowsCsv({u"Size", u"Size on disk"}, {RowColumn::kSize, RowColumn::kDiskSize}, {rows[0]},
                    CellContext{4000, true, {}, true}),
            "\xEF\xBB\xBFSize,Size on disk\r\n3000,4096\r\n");
}

// "Last change": the window's own text for a known time, nothing for an
// unknown one ("." has none); sorted as times, unknown first; local ISO 8601 in CSV.
TEST(RowColumns, LastChangeReadsAsTheContextSaysSortsAsTimesAndIsIsoInCsv) {
  constexpr int64_t kJune2010 = 1276603200;  // 2010-06-15 12:00:00 UTC
  const std::u16string iso = LocalIsoTime(kJune2010);
  // Local time: the day may move by one, the minutes by a time zone's offset.
  EXPECT_TRUE(std::regex_match(text::ToUtf8(iso), std::regex("2010-06-1[56] [0-2][0-9]:[0-5][0-9]:00"))) << text::ToUtf8(iso);

  std::vector<ListRow> rows = {Row(u".", 0, 0, 0, 0), Row(u"a", 0, 0, 0, 0), Row(u"b", 0, 0, 0, 0)};
  rows[1].newestChange = kJune2010;
  rows[2].newestChange = kJune2010 - 86400;
  CellContext windowCells{0, false, [](int64_t seconds) { return u"at " + text::Decimal(static_cast<uint64_t>(seconds)); }};
  EXPECT_EQ(CellText(rows[1], RowColumn::kLastChange, windowCells), u"at 1276603200");
  EXPECT_EQ(CellText(rows[0], RowColumn::kLastChange, windowCells), u"");
  EXPECT_EQ(CellText(rows[1], RowColumn::kLastChange, CellContext{}), iso);

  EXPECT_EQ(RowsCsv({u"Name", u"Last change"}, {RowColumn::kName, RowColumn::kLastChange}, rows, CellContext{}),
            "\xEF\xBB\xBFName,Last change\r\n.,\r\na," + text::ToUtf8(iso) + "\r\nb," +
                text::ToUtf8(LocalIsoTime(kJune2010 - 86400)) + "\r\n");

  for (const bool descending : {false, true}) {
    std::vector<ListRow> sorted = rows;
    SortRows(sorted, RowOrder::kLastChange, descending);
    std::vector<std::u16string> names;
    for (const ListRow& row : sorted) names.push_back(row.name);
    const std::vector<std::u16string> expected =
        descending ? std::vector<std::u16string>{u"a", u"b", u"."} : std::vector<std::u16string>{u".", u"b", u"a"};
    EXPECT_EQ(names, expected);
  }
}
