// The lines of the list report: heading, one block per row, totals; shared by
// the saved file, the printer and the command-line front end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/Rows.h"

namespace report {

inline constexpr size_t kNameColumns = 60;  // UTF-16 units
inline constexpr size_t kSizeColumns = 20;

// text + blanks on the right up to `width` units; a longer text stays whole.
std::u16string PadRight(std::u16string_view text, size_t width);
// blanks on the left up to `width` units, then text; a longer text stays whole.
std::u16string PadLeft(std::u16string_view text, size_t width);

// Appends a row's block: while the name is longer than 60 units, its first 60
// units form a line of their own (59 when the 60th and 61st are the two halves
// of one character outside the Basic Multilingual Plane, which is never split);
// then the rest of the name padded to 60 followed by the size padded left to 20.
void AppendRowBlock(std::vector<std::u16string>& lines, std::u16string_view name, std::u16string_view size);

// " " + FormatGroupedSize(totalSize), e.g. " 1,234".
std::u16string TotalFigure(uint64_t totalSize);

// The report's lines without line ends, in order:
//   directoryText + " " + folderPath
//   ""
//   the row blocks (each row's name and size texts as shown), in the order given
//   ""
//   totalText padded to 60, then TotalFigure(totalSize) padded left to 20.
// Nothing is ever cut.
std::vector<std::u16string> BuildReportLines(std::u16string_view directoryText, std::u16string_view folderPath,
                                             const std::vector<ListRow>& rows, std::u16string_view totalText,
                                             uint64_t totalSize);

}  // namespace report
