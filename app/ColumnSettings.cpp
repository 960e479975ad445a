// Writing and reading the stored choice of columns.
#include "app/ColumnSettings.h"

#include "core/Text.h"

// The reader accepts a value whole or not at all, so the caller must pass widths from
// kMinStoredWidth to kMaxStoredWidth, no column twice and no always-shown column. The comma goes
// before each entry but the first, as ParseShownColumns refuses one at the end.
std::u16string FormatShownColumns(const std::vector<ShownColumn>& columns) {
  std::u16string value;
  for (const ShownColumn& shown : columns) {
    if (!value.empty()) value += u',';
    value += RowColumnOf(shown.column).settingsName;
    value += u':';
    value += text::Decimal(static_cast<uint64_t>(shown.width));
  }
  return value;
}

namespace {

std::optional<int> ParseWidth(std::u16string_view digits) {
  // Four digits make at most 9999, so the sum below cannot overflow. Leading zeros count as
  // digits: "0090" gives 90, "00090" is refused.
  if (digits.empty() || digits.size() > 4) return std::nullopt;
  int width = 0;
  for (const char16_t c : digits) {
    if (c < u'0' || c > u'9') return std::nullopt;
    width = width * 10 + (c - u'0');
  }
  if (width < kMinStoredWidth || width > kMaxStoredWidth) return std::nullopt;
  return width;
}

std::optional<RowColumn> ParseColumnName(std::u16string_view name) {
  for (const RowColumnInfo& info : RowColumns()) {
    if (name == info.settingsName && !IsAlwaysShown(info.column)) return info.column;
  }
  return std::nullopt;
}

}  // namespace

// Cuts one entry per turn off the front of the view, and a single bad entry rejects the whole
// value.
std::optional<std::vector<ShownColumn>> ParseShownColumns(std::u16string_view stored) {
  std::vector<ShownColumn> columns;
  while (!stored.empty()) {
    const size_t comma = stored.find(u',');
    const std::u16string_view entry = stored.substr(0, comma);
    stored = comma == std::u16string_view::npos ? std::u16string_view() : stored.substr(comma + 1);
    // "a," would end in an empty entry, which the program never writes.
    if (comma != std::u16string_view::npos && stored.empty()) return std::nullopt;
    const size_t colon = entry.find(u':');
    if (colon == std::u16string_view::npos) return std::nullopt;
    const std::optional<RowColumn> column = ParseColumnName(entry.substr(0, colon));
    // A second colon stays in the width text and fails there as a non-digit, as in "share:90:1".
    const std::optional<int> width = ParseWidth(entry.substr(colon + 1));
    if (!column || !width) return std::nullopt;
    for (const ShownColumn& earlier : columns) {
      if (earlier.column == *column) return std::nullopt;
    }
    columns.push_back({*column, *width});
  }
  return columns;
}
