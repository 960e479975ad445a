// File name rules of "Save as...".
#include "report/ReportFileName.h"

namespace report {

std::u16string FolderPart(std::u16string_view path, size_t fileNameOffset) {
  return std::u16string(path.substr(0, fileNameOffset));
}

std::u16string WithReportEnding(std::u16string_view path, size_t fileNameOffset) {
  std::u16string result(path);
  // Only the name counts: "report" typed in C:\my.docs\ must still become report.txt.
  const std::u16string_view name = fileNameOffset <= path.size() ? path.substr(fileNameOffset) : std::u16string_view();
  if (name.find(u'.') == std::u16string_view::npos) result += u".txt";
  return result;
}

std::u16string ReportFileTypeText(std::u16string_view txtFileText) {
  if (txtFileText.size() > kMaxFileTypeText) {
    size_t cut = kMaxFileTypeText;
    const char16_t last = txtFileText[cut - 1];
    const char16_t next = txtFileText[cut];
    if (last >= 0xD800 && last <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) --cut;
    txtFileText = txtFileText.substr(0, cut);
  }
  std::u16string entry(txtFileText);
  entry += u"(.txt)";
  return entry;
}

}  // namespace report
