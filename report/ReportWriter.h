// Writes the report's lines to a file: UTF-16LE with a byte-order mark, CR LF line ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace report {

// create | write | text | writeAsUnicode: a new or truncated UTF-16LE file.
inline constexpr uint32_t kReportOpenFlags = 0x25001;

struct WriteResult {
  bool ok = true;
  int osError = 0;  // on failure: errno on POSIX, GetLastError on Windows (0 when unknown)
  bool created = false;  // the file was opened: a failure after this may leave it partly written
};

// Creates the file (an existing one is truncated), sets its length to zero and
// writes every line followed by "\r\n". Never throws a file error: a file that
// cannot be created, truncated or written is answered with ok == false, so that
// the caller can tell the user; what was written before a write error stays.
WriteResult WriteReportFile(const std::u16string& path, const std::vector<std::u16string>& lines);

}  // namespace report
