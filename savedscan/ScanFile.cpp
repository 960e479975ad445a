/*
 * Opens a file, tells its format from the first byte that is not blank, and passes its bytes to
 * the matching reader. FileChunks owns the C file handle and keeps the system's error code.
 * OpenScanFile wraps its Read in a ReadChunk that first gives back the byte already taken, and
 * adds the system's error text when a read failed.
 */
#include "savedscan/ScanFile.h"

#include <cerrno>
#include <cstring>

#include "core/Text.h"
#include "savedscan/NcduImport.h"
#include "savedscan/SavedScan.h"

namespace savedscan {

FileChunks::FileChunks(const std::u16string& path) {
#ifdef _WIN32
  m_file = _wfopen(reinterpret_cast<const wchar_t*>(path.c_str()), L"rb");
#else
  m_file = std::fopen(text::ToUtf8(path).c_str(), "rb");
#endif
  if (!m_file) m_osError = errno;
}

FileChunks::~FileChunks() {
  if (m_file) std::fclose(m_file);
}

std::ptrdiff_t FileChunks::Read(char* buffer, size_t capacity) {
  if (!m_file) return -1;
  const size_t got = std::fread(buffer, 1, capacity, m_file);
  if (got == 0 && std::ferror(m_file)) {
    m_osError = errno;
    return -1;
  }
  return static_cast<std::ptrdiff_t>(got);
}

// Control bytes are escaped, so a line feed becomes \x0a and a name cannot break up a message;
// UTF-8 bytes from 0x80 up pass unchanged.
std::string Shown(const std::u16string& path) {
  std::string shown;
  for (const char c : text::ToUtf8(path)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      static constexpr char kHex[] = "0123456789abcdef";
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 15];
    } else {
      shown += c;
    }
  }
  return shown;
}

ReadResult OpenScanFile(const std::u16string& path) {
  FileChunks file(path);
  if (!file.opened()) {
    ReadResult result;
    result.error = Shown(path) + ": it cannot be opened: " + std::strerror(file.osError());
    return result;
  }
  // The first byte tells: a saved scan starts with its magic, an export with "[" (after blanks).
  char first = 0;
  std::ptrdiff_t got = 0;
  do {
    got = file.Read(&first, 1);
  } while (got == 1 && (first == ' ' || first == '\t' || first == '\r' || first == '\n'));
  bool pending = got == 1;
  const ReadChunk read = [&](char* buffer, size_t capacity) -> std::ptrdiff_t {
    if (pending && capacity > 0) {
      pending = false;
      buffer[0] = first;
      return 1;
    }
    return file.Read(buffer, capacity);
  };
  // A file that is empty or all blanks goes to ReadSavedScan too, which gets no bytes and reports
  // it as empty.
  ReadResult result = got == 1 && first == '[' ? ReadNcduExport(read, path) : ReadSavedScan(read, path);
  if (!result.ok() && file.osError() != 0) result.error += std::string(": ") + std::strerror(file.osError());
  return result;
}

}  // namespace savedscan
