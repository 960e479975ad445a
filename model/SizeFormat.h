// The program's one size format and the totals line built from it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct FolderNode;

// Decimal digits with a comma between every group of three from the right,
// independent of the user's locale: 1234567 -> "1,234,567".
std::u16string FormatGroupedSize(uint64_t value);

// A node's size as the list, the reports and the totals line show it: grouped,
// and "\u2265 " ("at least") before it when the node's sums stopped at the
// largest value (FolderNode::saturated) and this is that value.
std::u16string FormatNodeSize(uint64_t value, bool saturated);

// The same in units (model/SizeUnits): "\u2265 15.9 EB" for the stopped sum.
std::u16string FormatNodeSizeInUnits(uint64_t value, bool saturated);

// prefix + " " + grouped total (or in units) + " / folders / files" (counts not grouped).
std::u16string FormatTotalsLine(std::u16string_view prefix, const FolderNode& node, bool sizesInUnits = false);
