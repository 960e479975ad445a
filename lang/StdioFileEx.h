// The program's one text-file class: reads UTF-16LE (with byte-order mark) or
// 8-bit ANSI files line by line, and writes either form.
#pragma once

#include "lang/StdioFile.h"

class CStdioFileEx : public CStdioFile {
 public:
  static constexpr uint32_t modeWriteUnicode = 0x20000;  // write strings as UTF-16LE with a mark

  CStdioFileEx() = default;
  ~CStdioFileEx() override;

  bool Open(const std::u16string& path, uint32_t flags, CFileException* error = nullptr) override;
  bool ReadString(std::u16string& line) override;
  void WriteString(std::u16string_view text) override;  // throws CFileException on a write error

  bool IsUnicodeText() const { return m_unicodeText; }
  uint32_t OpenFlags() const { return m_openFlags; }

  bool m_unicodeText = false;
  uint32_t m_openFlags = 0;
  int32_t m_codePage = -1;  // -1: the system ANSI code page
};
