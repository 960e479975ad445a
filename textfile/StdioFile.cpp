// The portable half of the buffered file: closing, byte reading with the text-mode
// line-end rule, and the base class's UTF-8 lines.
#include "textfile/StdioFile.h"

#include "core/Text.h"

namespace {
constexpr int kCtrlZ = 0x1A;
}

CStdioFile::~CStdioFile() { Close(); }

void CStdioFile::Close() {
  if (m_pStream != nullptr) {
    std::fclose(m_pStream);  // nothing written waits in the buffer, see WriteRaw
    m_pStream = nullptr;
  }
  m_bFoldLineEnds = false;
  m_bytesRead = 0;
  m_readLimit = UINT64_MAX;
  m_pastLimit = false;
}

void CStdioFile::Attach(std::FILE* stream, const std::u16string& path, uint32_t /*flags*/) {
  Close();
  m_strFileName = path;
  // Writes reach the file at once, as after Open (see WriteRaw).
  std::setvbuf(stream, nullptr, _IONBF, 0);
  m_pStream = stream;
  m_bFoldLineEnds = false;
}

size_t CStdioFile::Read(void* buffer, size_t count) {
  if (m_pStream == nullptr) return 0;
  const size_t n = std::fread(buffer, 1, count, m_pStream);
  if (n < count && std::ferror(m_pStream)) ThrowReadFailure();
  m_bytesRead += n;
  if (m_bytesRead > m_readLimit) {
    m_pastLimit = true;
    ThrowReadFailure();
  }
  return n;
}

int CStdioFile::GetByte() {
  if (m_bytesRead >= m_readLimit) {
    // At the limit: only the end of the file may follow.
    const int next = std::getc(m_pStream);
    if (next == EOF) return EOF;
    std::ungetc(next, m_pStream);
    m_pastLimit = true;
    return EOF;
  }
  const int c = std::getc(m_pStream);
  if (c != EOF) ++m_bytesRead;
  return c;
}

void CStdioFile::UngetByte(int c) {
  std::ungetc(c, m_pStream);
  --m_bytesRead;
}

bool CStdioFile::ReadFailed() const { return m_pastLimit || std::ferror(m_pStream); }

void CStdioFile::ThrowReadFailure() {
  std::clearerr(m_pStream);
  if (m_pastLimit) throw CFileException(TooLargeCode(), m_strFileName);
  ThrowLastError();
}

int CStdioFile::ReadByte() {
  const int c = GetByte();
  if (!m_bFoldLineEnds) return c;
  // The Windows C runtime reads a text-mode file this way; doing the same here
  // makes both platforms read the same lines from the same bytes. Ctrl-Z stays
  // unread, so that every later read stops at it again.
  if (c == kCtrlZ) {
    UngetByte(c);
    return EOF;
  }
  if (c != '\r') return c;
  const int next = GetByte();
  if (next == '\n') return '\n';
  if (next != EOF) UngetByte(next);
  return '\r';
}

bool CStdioFile::ReadString(std::u16string& line) {
  if (m_pStream == nullptr) return false;
  std::string bytes;
  int c = 0;
  while ((c = ReadByte()) != EOF && c != '\n') bytes.push_back(static_cast<char>(c));
  if (ReadFailed()) ThrowReadFailure();
  if (c == EOF && bytes.empty()) return false;
  if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
  line = text::FromUtf8(bytes);
  return true;
}

void CStdioFile::WriteString(std::u16string_view text) {
  const std::string bytes = text::ToUtf8(text);
  if (!bytes.empty()) WriteRaw(bytes.data(), bytes.size());
}
