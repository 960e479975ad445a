// libFuzzer target: the language-file reader on arbitrary file contents.
// The first byte picks how the file is read; the rest is the file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/Text.h"
#include "fuzz/FuzzSupport.h"
#include "lang/LanguageTable.h"
#include "textfile/StdioFileEx.h"

namespace {

const std::string& ScratchPath() {
  static const std::string s_path = "/tmp/tallyra-langfuzz-" + std::to_string(getpid()) + ".txt";
  return s_path;
}

using fuzz::Check;

bool IsWhite(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f'; }

// The lines of a UTF-16LE file with a mark, by the rules written out plainly:
// a line ends at LF, and a CR before it is not part of it.
std::vector<std::u16string> ExpectedUnicodeLines(const uint8_t* data, size_t size) {
  std::vector<std::u16string> lines = fuzz::Utf16LeLinesAfterMark(data, size);
  for (auto& line : lines) {
    if (!line.empty() && line.back() == u'\r') line.pop_back();
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  ++data;
  --size;
  std::FILE* out = std::fopen(ScratchPath().c_str(), "wb");
  if (out == nullptr) return 0;
  std::fwrite(data, 1, size, out);
  std::fclose(out);
  const std::u16string path = text::FromUtf8(ScratchPath());

  // The loader and the grammar: whatever the bytes, the table's entries obey it.
  LanguageTable table;
  LoadLanguageFileFromPath(table, path);
  for (const auto& [key, value] : table.Entries()) {
    Check(!key.empty(), "empty key stored");
    for (const char16_t c : key) Check(c != u' ' && c != u'\t', "blank in a key");
    Check(value.find(u'\t') == std::u16string::npos, "tab in a text");
    Check(value.empty() || (!IsWhite(value.front()) && !IsWhite(value.back())), "untrimmed text");
  }

  // The reader: UTF-16LE files against the plain rules; 8-bit files in pieces.
  CStdioFileEx file;
  file.m_codePage = (mode & 1) ? 65001 : -1;
  if (!file.Open(path, (mode & 2) ? CStdioFile::typeBinary : CStdioFile::typeText)) return 0;
  std::vector<std::u16string> lines;
  std::u16string line;
  while (file.ReadString(line)) {
    if (!file.m_unicodeText) Check(line.size() <= 4095 * 2, "an 8-bit piece longer than 4095 bytes can give");
    lines.push_back(line);
  }
  const bool marked = size >= 2 && data[0] == 0xFF && data[1] == 0xFE;
  Check(file.m_unicodeText == (marked && !(mode & 2)), "mark probe");
  if (file.m_unicodeText) {
    const auto expected = ExpectedUnicodeLines(data, size);
    Check(lines == expected, "UTF-16LE lines");
  }
  return 0;
}
