// The stored choice of columns: what the program writes reads back, and
// anything else is refused, so that the list opens with name and size.
#include "app/ColumnSettings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

// Sends lists of columns through FormatShownColumns and back through ParseShownColumns, then gives
// the parser near misses that must yield nullopt. The texts are passed directly, so neither test
// depends on the other.
TEST(ColumnSettings, WrittenValuesReadBack) {
  // The empty list must read back as an empty list, which does not equal nullopt; 8 and 4000 are
  // accepted, while 7 and 4001 are refused below.
  const std::vector<std::vector<ShownColumn>> cases = {
      {},
      {{RowColumn::kShare, 90}},
      {{RowColumn::kShare, 8}, {RowColumn::kFiles, 4000}, {RowColumn::kFolders, 61}, {RowColumn::kDiskSize, 120}},
  };
  for (const auto& columns : cases) {
    const std::u16string value = FormatShownColumns(columns);
    EXPECT_EQ(ParseShownColumns(value), columns) << std::string(value.begin(), value.end());
  }
  // Pins the text itself: a matching change to both functions would still pass the round trip.
  EXPECT_EQ(FormatShownColumns({{RowColumn::kShare, 90}, {RowColumn::kDiskSize, 120}}), u"share:90,disksize:120");
}

TEST(ColumnSettings, AnythingElseIsRefused) {
  // One bad entry refuses the whole value: "share:90,share:80" yields nullopt, not the first
  // width.
  const char16_t* const refused[] = {
      u"share",            u"share:",          u":90",             u"share:9o",       u"share:-90",
      u"share:+90",        u"share:7",         u"share:4001",      u"share:00090",    u"share:90,",
      u",share:90",        u"share:90,,files:60", u"share:90,share:80", u"name:100",  u"size:100",
      u"colour:90",        u"Share:90",        u"share :90",       u"share:90;files:60", u"\xFFFE\xFFFE",
  };
  for (const char16_t* value : refused) {
    const std::u16string text = value;
    EXPECT_EQ(ParseShownColumns(text), std::nullopt) << std::string(text.begin(), text.end());
  }
}
