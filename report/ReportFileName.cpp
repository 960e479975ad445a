// File name rules of "Save as...".
#include "report/ReportFileName.h"

namespace report {

std::u16string FolderPart(std::u16string_view path, size_t fileNameOffset) {
  return std::u16string(path.substr(0, fileNameOffset));
}

std::u16string WithReportEnding(std::u16string_view path, size_t fileNameOffset, std::u16string_view ending) {
  std::u16string result(path);
  // Only the name counts: "report" typed in C:\my.docs\ must still become report.txt.
  const std::u16string_view name = fileNameOffset <= path.size() ? path.substr(fileNameOffset) : std::u16string_view();
  if (name.find(u'.') == std::u16string_view::npos) result += ending;
  return result;
}

namespace {

// The language's text cut to room, never between the halves of a surrogate pair.
std::u16string_view CutTypeText(std::u16string_view text) {
  if (text.size() <= kMaxFileTypeText) return text;
  size_t cut = kMaxFileTypeText;
  const char16_t last = text[cut - 1];
  const char16_t next = text[cut];
  if (last >= 0xD800 && last <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) --cut;
  return text.substr(0, cut);
}

}  // namespace

std::u16string ReportFileTypeText(std::u16string_view txtFileText) {
  std::u16string entry(CutTypeText(txtFileText));
  entry += u"(.txt)";
  return entry;
}

std::u16string CsvFileTypeText(std::u16string_view csvFileText) {
  std::u16string entry(CutTypeText(csvFileText));
  entry += u" (*.csv)";
  return entry;
}

}  // namespace report
