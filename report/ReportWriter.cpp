// The report file through the program's one text-file class.
#include "report/ReportWriter.h"

#include "textfile/StdioFileEx.h"

namespace report {

WriteResult WriteReportFile(const std::u16string& path, const std::vector<std::u16string>& lines) {
  WriteResult result;
  CStdioFileEx file;
  CFileException error;
  if (!file.Open(path, kReportOpenFlags, &error)) {
    result.ok = false;
    result.osError = error.m_lOsError;
    return result;
  }
  result.created = true;
  try {
    file.SetLength(0);
    std::u16string line;
    for (const std::u16string& text : lines) {
      // One write per line: the line and its end reach the file together.
      line.assign(text);
      line += u"\r\n";
      file.WriteString(line);
    }
  } catch (const CFileException& e) {
    result.ok = false;
    result.osError = e.m_lOsError;
  }
  file.Close();
  return result;
}

}  // namespace report
