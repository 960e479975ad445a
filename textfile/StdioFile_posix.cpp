// The POSIX half of the buffered file: opening by UTF-8 path, truncation,
// positions and unbuffered writes.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/Text.h"
#include "textfile/StdioFile.h"

namespace {

// The fopen mode for a flag word; "e" keeps the descriptor from child processes.
const char* ModeFor(uint32_t flags) {
  const bool update = (flags & CStdioFile::modeReadWrite) != 0;
  if (flags & CStdioFile::modeCreate) return update ? "w+e" : "we";
  if (flags & (CStdioFile::modeWrite | CStdioFile::modeReadWrite)) return "r+e";
  return "re";
}

}  // namespace

bool CStdioFile::Open(const std::u16string& path, uint32_t flags, CFileException* error) {
  Close();
  m_strFileName = path;
  std::FILE* stream = std::fopen(text::ToUtf8(path).c_str(), ModeFor(flags));
  int failure = stream == nullptr ? errno : 0;
  struct stat info {};
  if (failure == EISDIR && stat(text::ToUtf8(path).c_str(), &info) != 0) {
    // "missing/" is refused as a folder's name before the system looks for
    // it; what is wrong is that it does not exist.
    failure = errno;
  }
  if (stream != nullptr && fstat(fileno(stream), &info) == 0) {
    // Windows refuses to open a folder as a file; so do we.
    const bool refused = S_ISDIR(info.st_mode) ||
                         ((flags & modeNoDevice) != 0 && (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)));
    if (refused) {
      std::fclose(stream);
      stream = nullptr;
      failure = S_ISDIR(info.st_mode) ? EISDIR : DeviceRefusedCode();
    }
  }
  if (stream == nullptr) {
    if (error != nullptr) *error = CFileException(failure, path);
    return false;
  }
  // Writes must reach the file at once (see WriteRaw); an unbuffered stream
  // hands every fwrite straight to write(2) and keeps its position right.
  if (flags & (modeWrite | modeReadWrite | modeCreate)) std::setvbuf(stream, nullptr, _IONBF, 0);
  m_pStream = stream;
  m_bFoldLineEnds = (flags & typeBinary) == 0;
  return true;
}

int CStdioFile::DeviceRefusedCode() { return ENODEV; }
int CStdioFile::TooLargeCode() { return EFBIG; }

void CStdioFile::ThrowLastError() const { throw CFileException(errno, m_strFileName); }

void CStdioFile::WriteRaw(const void* data, size_t size) {
  if (m_pStream == nullptr) throw CFileException(EBADF, m_strFileName);
  // A switch from reading to writing needs a seek; it fails harmlessly on pipes.
  fseeko(m_pStream, 0, SEEK_CUR);
  if (std::fwrite(data, 1, size, m_pStream) != size) {
    const int failure = errno;
    std::clearerr(m_pStream);
    throw CFileException(failure, m_strFileName);
  }
}

void CStdioFile::SyncToDisk() {
  if (m_pStream == nullptr) throw CFileException(EBADF, m_strFileName);
  if (std::fflush(m_pStream) != 0 || fsync(fileno(m_pStream)) != 0) ThrowLastError();
}

std::optional<uint64_t> CStdioFile::PositionIfSeekable() const {
  if (m_pStream == nullptr) return std::nullopt;
  const off_t position = ftello(m_pStream);
  if (position < 0) return std::nullopt;
  return static_cast<uint64_t>(position);
}

uint64_t CStdioFile::GetPosition() const {
  if (m_pStream == nullptr) throw CFileException(EBADF, m_strFileName);
  const off_t position = ftello(m_pStream);
  if (position < 0) ThrowLastError();
  return static_cast<uint64_t>(position);
}

void CStdioFile::SetLength(uint64_t length) {
  if (m_pStream == nullptr) throw CFileException(EBADF, m_strFileName);
  const uint64_t position = GetPosition();
  if (std::fflush(m_pStream) != 0 || ftruncate(fileno(m_pStream), static_cast<off_t>(length)) != 0) ThrowLastError();
  if (fseeko(m_pStream, static_cast<off_t>(position < length ? position : length), SEEK_SET) != 0) ThrowLastError();
}
