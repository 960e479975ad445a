// A buffered text file opened by name and open-flag word, and the file exception
// that read and write errors raise. Portable: a C runtime stream on both platforms.
#pragma once

#include <cstdint>
#include <cstdio>
#include <exception>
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

class CStdioFile {
 public:
  enum OpenFlags : uint32_t {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeCreate = 0x1000,
    typeText = 0x4000,
    typeBinary = 0x8000,
  };

  CStdioFile() = default;
  CStdioFile(const CStdioFile&) = delete;
  CStdioFile& operator=(const CStdioFile&) = delete;
  virtual ~CStdioFile();  // closes an open file

  // True on success; on failure `error`, when given, receives the cause.
  virtual bool Open(const std::u16string& path, uint32_t flags, CFileException* error = nullptr);
  virtual bool ReadString(std::u16string& line);
  virtual void WriteString(std::u16string_view text);

  void Close();
  void SetLength(uint64_t length);  // throws CFileException on failure
  uint64_t GetPosition() const;
  bool IsOpen() const { return m_pStream != nullptr; }
  const std::u16string& GetFilePath() const { return m_strFileName; }

 protected:
  std::FILE* m_pStream = nullptr;
  std::u16string m_strFileName;
};
