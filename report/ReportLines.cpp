// Layout of the report's lines in fixed columns counted in UTF-16 units.
#include "report/ReportLines.h"

#include "model/SizeFormat.h"

namespace report {
namespace {

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Where a name longer than the column breaks: after 60 units, unless that would
// leave the two halves of one character on two lines. A split pair would make
// both lines ill-formed UTF-16 and the character unreadable in the file.
size_t BreakPoint(std::u16string_view name) {
  size_t cut = kNameColumns;
  if (IsHighSurrogate(name[cut - 1]) && IsLowSurrogate(name[cut])) --cut;
  return cut;
}

}  // namespace

std::u16string PadRight(std::u16string_view text, size_t width) {
  std::u16string padded(text);
  if (padded.size() < width) padded.append(width - padded.size(), u' ');
  return padded;
}

std::u16string PadLeft(std::u16string_view text, size_t width) {
  std::u16string padded;
  if (text.size() < width) padded.assign(width - text.size(), u' ');
  padded += text;
  return padded;
}

void AppendRowBlock(std::vector<std::u16string>& lines, std::u16string_view name, std::u16string_view size) {
  while (name.size() > kNameColumns) {
    const size_t cut = BreakPoint(name);
    lines.emplace_back(name.substr(0, cut));
    name.remove_prefix(cut);
  }
  lines.push_back(PadRight(name, kNameColumns) + PadLeft(size, kSizeColumns));
}

std::u16string TotalFigure(uint64_t totalSize) {
  std::u16string figure(1, u' ');
  figure += FormatGroupedSize(totalSize);
  return figure;
}

std::vector<std::u16string> BuildReportLines(std::u16string_view directoryText, std::u16string_view folderPath,
                                             const std::vector<ListRow>& rows, std::u16string_view totalText,
                                             uint64_t totalSize) {
  std::vector<std::u16string> lines;
  lines.reserve(rows.size() + 4);
  std::u16string heading(directoryText);
  heading += u' ';
  heading += folderPath;
  lines.push_back(std::move(heading));
  lines.emplace_back();
  for (const ListRow& row : rows) AppendRowBlock(lines, row.name, row.size);
  lines.emplace_back();
  lines.push_back(PadRight(totalText, kNameColumns) + PadLeft(TotalFigure(totalSize), kSizeColumns));
  return lines;
}

}  // namespace report
