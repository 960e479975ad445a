// The stored choice of the results list's columns (the value "Columns" of the
// settings key): the shown columns beyond name and size, in their order, each
// with its width at 96 DPI, as "share:90,files:60". Name and size are always shown and
// their widths follow the window, so they are not stored.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/RowColumns.h"

struct ShownColumn {
  RowColumn column;
  int width;  // pixels at 96 DPI (scaled to the screen's when shown)
  bool operator==(const ShownColumn&) const = default;
};

// Widths outside this range are not the program's own: the value counts as corrupt.
inline constexpr int kMinStoredWidth = 8;
inline constexpr int kMaxStoredWidth = 4000;

std::u16string FormatShownColumns(const std::vector<ShownColumn>& columns);
// The columns the value names; none for anything the program did not write:
// an unknown or repeated name, name or size, a width that is not 8 to 4000
// plain decimal digits. An empty value is the default (no column beyond name and size).
std::optional<std::vector<ShownColumn>> ParseShownColumns(std::u16string_view stored);
