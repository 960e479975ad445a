// Writes a UTF-16LE text file (byte-order mark, CR LF line ends) without ever
// leaving an old file half replaced.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace linesfile {

// create | write | text | writeAsUnicode: a new or truncated UTF-16LE file.
inline constexpr uint32_t kUtf16OpenFlags = 0x25001;

struct WriteResult {
  bool ok = true;
  int osError = 0;  // on failure: errno on POSIX, GetLastError on Windows (0 when unknown)
  // The file was opened where it is: a failure after this may leave it partly
  // written. Never so for a file replaced through a temporary file.
  bool created = false;
};

// Writes every line followed by "\r\n" as the file `path`. A regular file (or
// a new one) is written to a temporary file in the same folder, flushed to the
// disk and renamed over the old one only then: on any failure the old file is
// untouched and the temporary file is gone. A link is followed to the file it
// leads to. A device, a pipe, or a file in a folder that takes no new files is
// written where it is. Never throws a file error: a file that cannot be
// created or written is answered with ok == false and the system's reason.
WriteResult WriteUtf16Lines(const std::u16string& path, const std::vector<std::u16string>& lines);

// The same replacement for bytes written as they are (CSV, JSON).
WriteResult WriteBytes(const std::u16string& path, std::string_view bytes);

// The same for bytes made piece by piece, never held whole: `produce` is
// called once and hands each piece, in order, to the writer it is given.
using BytesWriter = std::function<void(std::string_view)>;
WriteResult WriteBytesFrom(const std::u16string& path, const std::function<void(const BytesWriter&)>& produce);

// Fault injection for tests, null otherwise: called with the name of the
// file about to be written, once it is made (the temporary file) or looked
// at (a file written in place), where another user could swap the name for a
// link.
extern void (*g_beforeWriting)(const std::u16string& name);

}  // namespace linesfile
