// The text file class: byte-order-mark probe on open, UTF-16LE and 8-bit line
// reading, and string writing in either form.
#include "textfile/StdioFileEx.h"

#include "textfile/CodePage.h"

namespace {

constexpr size_t kMaxAnsiPiece = 4095;  // bytes of an 8-bit line per ReadString call

// Removes one line end: CR LF, or a single CR or LF.
void StripLineEnd(std::u16string& line) {
  if (line.size() >= 2 && line.ends_with(u"\r\n")) {
    line.resize(line.size() - 2);
  } else if (!line.empty() && (line.back() == u'\r' || line.back() == u'\n')) {
    line.pop_back();
  }
}

}  // namespace

CStdioFileEx::~CStdioFileEx() = default;

bool CStdioFileEx::Open(const std::u16string& path, uint32_t flags, CFileException* error) {
  m_unicodeText = false;
  m_wroteAny = false;
  m_readError = 0;
  // Only a file opened just for reading as text can be a UTF-16 file: a file
  // opened for writing is treated as 8-bit whatever it holds.
  if (!(flags & typeText) || (flags & (modeCreate | modeWrite))) {
    m_openFlags = flags;
    return CStdioFile::Open(path, flags, error);
  }
  // One open, the mark looked for in the stream itself: a pipe can be read
  // only once, and a second open of a named pipe would wait for a second writer.
  const uint32_t binaryFlags = (flags & ~static_cast<uint32_t>(typeText)) | typeBinary;
  m_openFlags = flags;
  if (!CStdioFile::Open(path, binaryFlags, error)) return false;
  unsigned char mark[2] = {};
  size_t read = 0;
  try {
    read = Read(mark, 2);
  } catch (const CFileException& e) {
    m_readError = e.m_lOsError;  // no mark; the first ReadString meets the error again
  }
  m_unicodeText = read == 2 && mark[0] == 0xFF && mark[1] == 0xFE;
  // Back to the first byte where the file has positions (ReadString skips the
  // mark at position 0); a pipe gets an 8-bit file's bytes pushed back, and
  // stays past the mark of a UTF-16 one.
  if (std::fseek(m_pStream, 0, SEEK_SET) == 0) {
    m_bytesRead = 0;
  } else if (!m_unicodeText) {
    for (size_t i = read; i > 0; --i) UngetByte(mark[i - 1]);
  }
  if (m_unicodeText) {
    m_openFlags = binaryFlags;
  } else {
    m_bFoldLineEnds = true;  // the text mode's line ends, as the C runtime reads them
  }
  return true;
}

void CStdioFileEx::Attach(std::FILE* stream, const std::u16string& path, uint32_t flags) {
  m_unicodeText = false;
  m_wroteAny = false;
  m_readError = 0;
  m_openFlags = flags;
  CStdioFile::Attach(stream, path, flags);
}

bool CStdioFileEx::ReadString(std::u16string& line) {
  if (m_pStream == nullptr) return false;
  bool read = false;
  m_lineEnded = true;
  if (m_unicodeText) {
    // A pipe is past the mark already (Open read it); a file without positions has no other start.
    const std::optional<uint64_t> position = PositionIfSeekable();
    if (position && *position == 0) {
      unsigned char mark[2];
      Read(mark, 2);
    }
    read = ReadUnicodeLine(line);
  } else {
    read = ReadAnsiLine(line);
  }
  if (read) StripLineEnd(line);
  return read;
}

bool CStdioFileEx::ReadUnicodeLine(std::u16string& line) {
  std::u16string units;
  for (;;) {
    const int low = GetByte();
    const int high = low == EOF ? EOF : GetByte();
    if (high == EOF) break;  // the end, or a lone last byte, which is no unit
    const auto unit = static_cast<char16_t>(low | high << 8);
    units.push_back(unit);
    if (unit == u'\n') break;
  }
  if (ReadFailed()) ThrowReadFailure();
  if (units.empty()) return false;
  if (units.back() == u'\n') units.pop_back();
  line = std::move(units);
  return true;
}

bool CStdioFileEx::ReadAnsiLine(std::u16string& line) {
  std::string bytes;
  int c = 0;
  while (bytes.size() < kMaxAnsiPiece && (c = ReadByte()) != EOF) {
    bytes.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  if (ReadFailed()) {
    try {
      ThrowReadFailure();
    } catch (const CFileException& e) {
      m_readError = e.m_lOsError;
    }
    return false;  // an 8-bit read error ends the file for the caller, who may ask ReadError
  }
  if (bytes.empty()) return false;
  m_lineEnded = c == '\n' || bytes.size() < kMaxAnsiPiece;
  // The line is a C string to the converter: it ends at a zero byte. A line that
  // begins with one is read as an empty line.
  const size_t zero = bytes.find('\0');
  if (zero != std::string::npos) bytes.resize(zero);
  line = codepage::ToUtf16(m_codePage, bytes);
  return true;
}

void CStdioFileEx::WriteString(std::u16string_view text) {
  if (m_openFlags & modeWriteUnicode) {
    std::string bytes;
    bytes.reserve(2 + 2 * text.size());
    // A pipe or a device without a position is at its start until the first write.
    const std::optional<uint64_t> position = PositionIfSeekable();
    if (position ? *position == 0 : !m_wroteAny) bytes += "\xFF\xFE";
    m_wroteAny = true;
    for (const char16_t unit : text) {
      bytes.push_back(static_cast<char>(unit & 0xFF));
      bytes.push_back(static_cast<char>(unit >> 8));
    }
    if (!bytes.empty()) WriteRaw(bytes.data(), bytes.size());
    return;
  }
  const std::string bytes = codepage::FromUtf16(m_codePage, text);
  if (!bytes.empty()) WriteRaw(bytes.data(), bytes.size());
  m_wroteAny = true;
}
