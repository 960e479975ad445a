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

// The language's text, cut to room, then the pattern in brackets as the system writes its own types.
std::u16string TypeText(std::u16string_view text, std::u16string_view pattern) {
  std::u16string entry(CutTypeText(text));
  if (!entry.empty()) entry += u' ';
  entry += u'(';
  entry += pattern;
  entry += u')';
  return entry;
}

}  // namespace

std::u16string ReportFileTypeText(std::u16string_view txtFileText) { return TypeText(txtFileText, u"*.txt"); }

std::u16string CsvFileTypeText(std::u16string_view csvFileText) { return TypeText(csvFileText, u"*.csv"); }

std::u16string SaveDialogTitle(std::u16string_view buttonCaption) {
  std::u16string_view title = buttonCaption;
  if (title.ends_with(u"...")) {
    title.remove_suffix(3);
  } else if (title.ends_with(u'\u2026')) {
    title.remove_suffix(1);
  }
  while (!title.empty() && title.back() == u' ') title.remove_suffix(1);
  return std::u16string(title);
}

std::u16string OfferedReportName(std::u16string_view folder) {
  const auto isSeparator = [](char16_t c) { return c == u'\\' || c == u'/'; };
  while (!folder.empty() && isSeparator(folder.back())) folder.remove_suffix(1);
  size_t start = folder.size();
  // A drive's letter and colon are no name: "C:\" offers none.
  while (start > 0 && !isSeparator(folder[start - 1]) && folder[start - 1] != u':') --start;
  return std::u16string(folder.substr(start));
}

}  // namespace report
