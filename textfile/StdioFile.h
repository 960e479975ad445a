// A buffered text file opened by name and open-flag word, and the file exception
// that read and write errors raise. Portable: a C runtime stream on both platforms.
#pragma once

#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

// A read or write error on an open file: the operating system's error code
// (errno on POSIX, GetLastError on Windows) and the file's name.
class CFileException : public std::exception {
 public:
  CFileException() = default;
  CFileException(int osError, std::u16string fileName) : m_lOsError(osError), m_strFileName(std::move(fileName)) {}
  const char* what() const noexcept override { return "file error"; }
  int m_lOsError = 0;
  std::u16string m_strFileName;
};

// Opening: modeRead opens an existing file for reading; modeWrite (without
// modeCreate) an existing file for writing from its start, not truncated;
// modeCreate creates the file or truncates an existing one. typeText reads CR LF
// as LF and stops at a Ctrl-Z byte on both platforms; typeBinary reads bytes as
// they are. Other bits are ignored here (derived classes use them).
//
// Writing never goes through the stream's buffer: every write reaches the file
// before it returns, so nothing is left behind to fail later in Close.
class CStdioFile {
 public:
  enum OpenFlags : uint32_t {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    modeCreate = 0x1000,
    typeText = 0x4000,
    typeBinary = 0x8000,
    // Refuse a device (a terminal, /dev/zero, a console, NUL): the open fails
    // with DeviceRefusedCode(). Files and pipes open as usual.
    modeNoDevice = 0x100000,
  };

  // The system codes of the two refusals below: the device modeNoDevice keeps
  // out, and a read past LimitReading's bytes.
  static int DeviceRefusedCode();
  static int TooLargeCode();

  CStdioFile() = default;
  CStdioFile(const CStdioFile&) = delete;
  CStdioFile& operator=(const CStdioFile&) = delete;
  virtual ~CStdioFile();  // closes an open file

  // True on success; on failure `error`, when given, receives the cause.
  // An open file is closed first. A folder cannot be opened.
  virtual bool Open(const std::u16string& path, uint32_t flags, CFileException* error = nullptr);
  // Takes over `stream`, a file open for writing that was made or opened
  // elsewhere (a replacement's own file), as Open with `flags` would leave it;
  // `path` names it in errors. An open file is closed first.
  virtual void Attach(std::FILE* stream, const std::u16string& path, uint32_t flags);
  // The base reads and writes UTF-8 lines ("\n" ends a line; the line end is not
  // returned). Read and write errors throw CFileException.
  virtual bool ReadString(std::u16string& line);
  virtual void WriteString(std::u16string_view text);
  // Writes the bytes as they are (a file opened typeBinary); throws CFileException on a write error.
  void Write(const void* data, size_t size) { WriteRaw(data, size); }

  // Reads up to `count` bytes; returns how many were read (0 at the end of the
  // file). Throws CFileException on a read error.
  size_t Read(void* buffer, size_t count);

  // Reading more than `bytes` bytes since the open is a read error with
  // TooLargeCode(), as if the file broke off there: a stream that never ends
  // (a pipe) is read only so far.
  void LimitReading(uint64_t bytes) { m_readLimit = bytes; }

  void Close();  // never throws: no written data waits in a buffer
  // Truncates or extends the file; a position past the new end moves to the end.
  void SetLength(uint64_t length);  // throws CFileException on failure
  uint64_t GetPosition() const;     // throws CFileException on failure
  // The position, or nothing when the file has none (a pipe, a terminal).
  std::optional<uint64_t> PositionIfSeekable() const;
  // Waits until what was written is on the disk itself (a file replaced by
  // renaming must be whole before the rename). Throws CFileException on failure.
  void SyncToDisk();
  bool IsOpen() const { return m_pStream != nullptr; }
  const std::u16string& GetFilePath() const { return m_strFileName; }

 protected:
  // The next byte in the file's text or binary mode (CR LF read as LF and Ctrl-Z
  // as the end in text mode), or EOF at the end or on a read error (see ferror).
  int ReadByte();
  // One byte of the stream as it is, counted against the limit: EOF at the
  // end, on a read error, or past the limit (ReadFailed tells those apart).
  int GetByte();
  void UngetByte(int c);
  // Whether the last read failed (a read error or the limit), and why.
  bool ReadFailed() const;
  [[noreturn]] void ThrowReadFailure();
  // Writes the bytes to the file at once, past the stream's buffer. Throws
  // CFileException on a write error or when the file is not open for writing.
  void WriteRaw(const void* data, size_t size);
  [[noreturn]] void ThrowLastError() const;

  std::FILE* m_pStream = nullptr;
  std::u16string m_strFileName;
  // POSIX streams have no text mode: line ends of text-mode files are folded here.
  bool m_bFoldLineEnds = false;
  uint64_t m_bytesRead = 0;
  uint64_t m_readLimit = UINT64_MAX;
  bool m_pastLimit = false;
};
