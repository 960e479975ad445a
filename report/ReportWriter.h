// Writes the report's lines to a file: UTF-16LE with a byte-order mark, CR LF
// line ends, an old report replaced only once the new one is whole.
#pragma once

#include <string>
#include <vector>

#include "textfile/LinesFile.h"

namespace report {

using WriteResult = linesfile::WriteResult;

// See linesfile::WriteUtf16Lines: never throws a file error; a file that cannot
// be created or written is answered with ok == false and the system's reason,
// so that the caller can tell the user.
inline WriteResult WriteReportFile(const std::u16string& path, const std::vector<std::u16string>& lines) {
  return linesfile::WriteUtf16Lines(path, lines);
}

}  // namespace report
