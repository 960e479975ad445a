// Grouped size text and the totals line of the main window.
#include "model/SizeFormat.h"

#include "core/Text.h"
#include "model/SizeUnits.h"
#include "scan/FolderNode.h"

std::u16string FormatGroupedSize(uint64_t value) {
  const std::u16string digits = text::Decimal(value);
  std::u16string grouped;
  grouped.reserve(digits.size() + digits.size() / 3);
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in when the digits still to come are a multiple of three: for 1234567 before i
    // = 1 (six left) and i = 4 (three left). Without the i != 0 test, 123456 would begin with a
    // comma.
    if (i != 0 && (digits.size() - i) % 3 == 0) grouped.push_back(u',');
    grouped.push_back(digits[i]);
  }
  return grouped;
}

std::u16string FormatNodeSize(uint64_t value, bool saturated) {
  // The flag belongs to the whole node, not to this number: a saturated node's own size below the
  // maximum is still exact and goes without the sign.
  if (!saturated || value != UINT64_MAX) return FormatGroupedSize(value);
  return u"\u2265 " + FormatGroupedSize(value);
}

std::u16string FormatNodeSizeInUnits(uint64_t value, bool saturated) {
  if (!saturated || value != UINT64_MAX) return FormatSizeInUnits(value);
  return u"\u2265 " + FormatSizeInUnits(value);
}

std::u16string FormatTotalsLine(std::u16string_view prefix, const FolderNode& node, bool sizesInUnits) {
  std::u16string line(prefix);
  line += u' ';
  line += sizesInUnits ? FormatNodeSizeInUnits(node.totalSize, node.saturated) : FormatNodeSize(node.totalSize, node.saturated);
  line += u" / ";
  line += text::Decimal(node.folderCount);
  line += u" / ";
  line += text::Decimal(node.fileCount);
  return line;
}
