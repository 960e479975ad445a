// The program's one text-file class: reads UTF-16LE (with byte-order mark) or
// 8-bit ANSI files line by line, and writes either form.
//
// Open with typeText (and neither modeWrite nor modeCreate) looks at the first
// two bytes: FF FE makes it a UTF-16LE file, read in binary mode. ReadString
// returns a line without its line end (CR LF, CR or LF): a UTF-16LE line of any
// length, or at most 4095 bytes of an 8-bit line (a longer line comes back in
// pieces), converted from m_codePage; it is false at the end of the file and,
// for 8-bit files, on a read error (a UTF-16LE read error throws
// CFileException). WriteString with modeWriteUnicode writes
// FF FE first when the position is 0, then the UTF-16LE units; otherwise the
// text converted to m_codePage with "#" for characters it cannot show. Neither
// adds or translates line ends, and every write reaches the file at once.
#pragma once

#include "textfile/StdioFile.h"

class CStdioFileEx : public CStdioFile {
 public:
  static constexpr uint32_t modeWriteUnicode = 0x20000;  // write strings as UTF-16LE with a mark

  CStdioFileEx() = default;
  ~CStdioFileEx() override;

  bool Open(const std::u16string& path, uint32_t flags, CFileException* error = nullptr) override;
  // For writing only: `flags` as Open's (modeWriteUnicode writes UTF-16LE).
  void Attach(std::FILE* stream, const std::u16string& path, uint32_t flags) override;
  bool ReadString(std::u16string& line) override;
  void WriteString(std::u16string_view text) override;  // throws CFileException on a write error

  bool IsUnicodeText() const { return m_unicodeText; }
  // Whether the line ReadString gave last was read to its end: false for a
  // piece of a longer 8-bit line, whose next piece the next call gives.
  bool LastLineEnded() const { return m_lineEnded; }
  // The system's code of the read error that ended an 8-bit file early, or 0.
  int ReadError() const { return m_readError; }
  uint32_t OpenFlags() const { return m_openFlags; }

  bool m_unicodeText = false;
  uint32_t m_openFlags = 0;
  int32_t m_codePage = -1;  // -1: the system ANSI code page

 private:
  bool m_wroteAny = false;
  int m_readError = 0;
  bool m_lineEnded = true;  // since Open: where a file has no position, the mark goes before the first write
  bool ReadUnicodeLine(std::u16string& line);  // up to and without the next U+000A
  bool ReadAnsiLine(std::u16string& line);     // at most 4095 bytes, converted
};
