// The Windows half of the buffered file: _wfopen with the mode the flags imply,
// writes straight to the file's handle, truncation through the handle.
#include <windows.h>
#include <io.h>

#include <cerrno>
#include <cstdlib>

#include "textfile/StdioFile.h"
#include "core/WideText.h"

namespace {

// The _wfopen mode for a flag word: access, then the C runtime's text or
// binary translation (text unless binary is asked for).
std::wstring ModeFor(uint32_t flags) {
  const bool update = (flags & CStdioFile::modeReadWrite) != 0;
  std::wstring mode;
  if (flags & CStdioFile::modeCreate) {
    mode = update ? L"w+" : L"w";
  } else if (flags & (CStdioFile::modeWrite | CStdioFile::modeReadWrite)) {
    mode = L"r+";
  } else {
    mode = L"r";
  }
  mode += (flags & CStdioFile::typeBinary) ? L"b" : L"t";
  return mode;
}

HANDLE HandleOf(std::FILE* stream) { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))); }

}  // namespace

bool CStdioFile::Open(const std::u16string& path, uint32_t flags, CFileException* error) {
  Close();
  m_strFileName = path;
  _doserrno = 0;
  std::FILE* stream = _wfopen(W(path), ModeFor(flags).c_str());
  if (stream == nullptr) {
    if (error != nullptr) *error = CFileException(_doserrno != 0 ? static_cast<int>(_doserrno) : ERROR_OPEN_FAILED, path);
    return false;
  }
  if ((flags & modeNoDevice) != 0 && GetFileType(HandleOf(stream)) == FILE_TYPE_CHAR) {
    std::fclose(stream);
    if (error != nullptr) *error = CFileException(DeviceRefusedCode(), path);
    return false;
  }
  m_pStream = stream;
  m_bFoldLineEnds = false;  // the C runtime's text mode does it
  return true;
}

int CStdioFile::DeviceRefusedCode() { return ERROR_NOT_SUPPORTED; }
int CStdioFile::TooLargeCode() { return ERROR_FILE_TOO_LARGE; }

void CStdioFile::ThrowLastError() const {
  const unsigned long code = _doserrno != 0 ? _doserrno : GetLastError();
  throw CFileException(static_cast<int>(code), m_strFileName);
}

void CStdioFile::WriteRaw(const void* data, size_t size) {
  if (m_pStream == nullptr) throw CFileException(ERROR_INVALID_HANDLE, m_strFileName);
  // The handle's position must be the stream's: a seek hands back read-ahead
  // and empties the buffer. The bytes then go to the handle itself, which also
  // keeps the C runtime's text mode from turning LF into CR LF.
  std::fseek(m_pStream, 0, SEEK_CUR);
  const HANDLE handle = HandleOf(m_pStream);
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(handle, bytes, chunk, &written, nullptr)) throw CFileException(static_cast<int>(GetLastError()), m_strFileName);
    if (written == 0) throw CFileException(ERROR_WRITE_FAULT, m_strFileName);
    bytes += written;
    size -= written;
  }
}

void CStdioFile::SyncToDisk() {
  if (m_pStream == nullptr) throw CFileException(ERROR_INVALID_HANDLE, m_strFileName);
  std::fflush(m_pStream);
  if (!FlushFileBuffers(HandleOf(m_pStream))) throw CFileException(static_cast<int>(GetLastError()), m_strFileName);
}

std::optional<uint64_t> CStdioFile::PositionIfSeekable() const {
  // A pipe or a console has no position the C runtime could tell truly.
  if (m_pStream == nullptr || GetFileType(HandleOf(m_pStream)) != FILE_TYPE_DISK) return std::nullopt;
  const __int64 position = _ftelli64(m_pStream);
  if (position < 0) return std::nullopt;
  return static_cast<uint64_t>(position);
}

uint64_t CStdioFile::GetPosition() const {
  if (m_pStream == nullptr) throw CFileException(ERROR_INVALID_HANDLE, m_strFileName);
  _doserrno = 0;
  const __int64 position = _ftelli64(m_pStream);
  if (position < 0) ThrowLastError();
  return static_cast<uint64_t>(position);
}

void CStdioFile::SetLength(uint64_t length) {
  if (m_pStream == nullptr) throw CFileException(ERROR_INVALID_HANDLE, m_strFileName);
  const uint64_t position = GetPosition();
  std::fflush(m_pStream);
  const HANDLE handle = HandleOf(m_pStream);
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(length);
  if (!SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) || !SetEndOfFile(handle)) {
    throw CFileException(static_cast<int>(GetLastError()), m_strFileName);
  }
  _doserrno = 0;
  if (_fseeki64(m_pStream, static_cast<__int64>(position < length ? position : length), SEEK_SET) != 0) ThrowLastError();
}
