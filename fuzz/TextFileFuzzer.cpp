// libFuzzer target: the text file class, reading any file contents (from the
// disk or through a pipe) and writing any text. The first byte picks the code
// page, how the file is opened, and whether the rest is a file to read or text
// to write.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "core/Text.h"
#include "fuzz/FuzzSupport.h"
#include "textfile/CodePage.h"
#include "textfile/StdioFileEx.h"

namespace {

using Lines = std::vector<std::u16string>;

constexpr uint32_t kReadFlags[] = {0x4000, 0x8000, 0x4001};  // text, binary, text opened for writing too
constexpr int32_t kCodePages[] = {-1, 65001, 1252, 1251, 932, 936, 950, 437};
constexpr size_t kPiece = 4095;

struct Piece {
  std::u16string line;
  bool ended = true;
};

const std::string& ScratchPath() {
  static const std::string s_path = "/tmp/tallyra-textfuzz-" + std::to_string(getpid()) + ".txt";
  return s_path;
}

using fuzz::Check;

void WriteScratch(const std::string& bytes) {
  std::FILE* out = std::fopen(ScratchPath().c_str(), "wb");
  if (out == nullptr) std::abort();
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
}

std::string ReadScratch() {
  std::string bytes;
  std::FILE* in = std::fopen(ScratchPath().c_str(), "rb");
  if (in == nullptr) std::abort();
  for (int c; (c = std::getc(in)) != EOF;) bytes.push_back(static_cast<char>(c));
  std::fclose(in);
  return bytes;
}

void StripLineEnd(std::u16string& line) {
  if (line.size() >= 2 && line.ends_with(u"\r\n")) {
    line.resize(line.size() - 2);
  } else if (!line.empty() && (line.back() == u'\r' || line.back() == u'\n')) {
    line.pop_back();
  }
}

// A UTF-16LE file with a mark, by the rules written out plainly: a line ends
// at LF, and a CR LF, a lone CR or a lone LF at its end is not part of it.
Lines ExpectedUnicodeLines(const std::string& bytes) {
  Lines lines = fuzz::Utf16LeLinesAfterMark(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  for (auto& line : lines) StripLineEnd(line);
  return lines;
}

// An 8-bit file: text mode reads CR LF as LF and stops at Ctrl-Z; each call
// takes up to and with the next LF, at most 4095 bytes, text up to a zero byte.
std::vector<Piece> ExpectedAnsiPieces(const std::string& bytes, bool textMode, int32_t codePage) {
  std::string stream;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (textMode && bytes[i] == '\x1A') break;
    if (textMode && bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    stream.push_back(bytes[i]);
  }
  std::vector<Piece> pieces;
  for (size_t at = 0; at < stream.size();) {
    size_t end = at;
    while (end < stream.size() && end - at < kPiece) {
      if (stream[end++] == '\n') break;
    }
    std::string piece = stream.substr(at, end - at);
    at = end;
    Piece p;
    p.ended = piece.back() == '\n' || piece.size() < kPiece;
    piece.resize(piece.find('\0') == std::string::npos ? piece.size() : piece.find('\0'));
    p.line = codepage::ToUtf16(codePage, piece);
    StripLineEnd(p.line);
    pieces.push_back(std::move(p));
  }
  return pieces;
}

// A pipe holding the bytes, its writing end closed: a file without positions
// that can be read only once. Opened by name, as a FIFO or a device would be.
class CFilledPipe {
 public:
  explicit CFilledPipe(const std::string& bytes) {
    int ends[2];
    if (pipe(ends) != 0) std::abort();
    m_read = ends[0];
    // The pipe's own buffer (64 KiB) takes any input the fuzzer gives.
    if (write(ends[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
    close(ends[1]);
  }
  ~CFilledPipe() { close(m_read); }
  CFilledPipe(const CFilledPipe&) = delete;
  CFilledPipe& operator=(const CFilledPipe&) = delete;
  std::string Name() const { return "/proc/self/fd/" + std::to_string(m_read); }

 private:
  int m_read = -1;
};

// Read through a pipe, the file gives the same lines as from the disk.
void CheckRead(const std::string& bytes, uint32_t flags, int32_t codePage, bool throughPipe) {
  std::optional<CFilledPipe> pipeFile;
  std::string name = ScratchPath();
  if (throughPipe) {
    pipeFile.emplace(bytes);
    name = pipeFile->Name();
  } else {
    WriteScratch(bytes);
  }
  CStdioFileEx file;
  file.m_codePage = codePage;
  Check(file.Open(text::FromUtf8(name), flags), "open");
  const bool marked = bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE';
  Check(file.m_unicodeText == (marked && flags == 0x4000), "mark probe");
  Lines lines;
  std::vector<bool> ended;
  std::u16string line;
  while (file.ReadString(line)) {
    lines.push_back(line);
    ended.push_back(file.LastLineEnded());
  }
  Check(file.ReadError() == 0, "no read error on a plain file");
  Check(!file.ReadString(line), "the end stays the end");
  if (file.m_unicodeText) {
    Check(lines == ExpectedUnicodeLines(bytes), "UTF-16LE lines");
    return;
  }
  const std::vector<Piece> expected = ExpectedAnsiPieces(bytes, !(flags & 0x8000), codePage);
  Check(lines.size() == expected.size(), "8-bit piece count");
  for (size_t i = 0; i < lines.size(); ++i) {
    Check(lines[i] == expected[i].line, "8-bit piece text");
    Check(ended[i] == expected[i].ended, "8-bit piece end");
    Check(lines[i].size() <= kPiece, "an 8-bit piece within 4095 units");
  }
}

// Lines of text written with WriteString (each with CR LF, as callers do) and
// read back: UTF-16LE gives back every line; 8-bit every line the code page
// can carry both ways.
void CheckWriteThenRead(const std::string& bytes, bool unicode, int32_t codePage) {
  Lines written;
  std::u16string current;
  if (unicode) {
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
      const auto unit = static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8);
      if (unit == u'\n') {
        written.push_back(current);
        current.clear();
      } else {
        current.push_back(unit == u'\r' ? u' ' : unit);
      }
    }
  } else {
    std::string piece;
    auto flush = [&] {
      std::u16string line;
      for (char16_t c : codepage::ToUtf16(codePage, piece)) {
        if (c != u'\0' && c != u'\r' && c != u'\x1A' && c != u'\xFFFD' && line.size() < 1000) line.push_back(c);
      }
      written.push_back(line);
      piece.clear();
    };
    for (char c : bytes) {
      if (c == '\n') {
        flush();
      } else {
        piece.push_back(c);
      }
    }
    flush();
  }
  if (!current.empty()) written.push_back(current);

  std::string expectedBytes = unicode ? "\xFF\xFE" : "";
  {
    CStdioFileEx file;
    file.m_codePage = codePage;
    Check(file.Open(text::FromUtf8(ScratchPath()), unicode ? 0x25001 : 0x5001), "create");
    for (const std::u16string& line : written) {
      const std::u16string withEnd = line + u"\r\n";
      file.WriteString(withEnd);
      if (unicode) {
        for (char16_t unit : withEnd) expectedBytes += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
      } else {
        expectedBytes += codepage::FromUtf16(codePage, withEnd);
      }
    }
  }
  if (written.empty() && unicode) expectedBytes.clear();  // nothing written, not even the mark
  Check(ReadScratch() == expectedBytes, "written bytes");

  CStdioFileEx file;
  file.m_codePage = codePage;
  Check(file.Open(text::FromUtf8(ScratchPath()), 0x4000), "reopen");
  // An 8-bit file that happens to begin with the bytes FF FE reads as UTF-16LE.
  const bool marked = expectedBytes.size() >= 2 && expectedBytes[0] == '\xFF' && expectedBytes[1] == '\xFE';
  Check(file.m_unicodeText == marked, "a written UTF-16LE file reads as one");
  if (marked && !unicode) return;
  Lines read;
  std::u16string line;
  while (file.ReadString(line)) read.push_back(line);
  Check(read.size() == written.size(), "as many lines read as written");
  for (size_t i = 0; i < read.size(); ++i) {
    const bool carried = unicode || codepage::ToUtf16(codePage, codepage::FromUtf16(codePage, written[i])) == written[i];
    if (carried) Check(read[i] == written[i], "a written line reads back");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const int32_t codePage = kCodePages[mode & 7];
  try {
    if (mode & 0x40) {
      CheckWriteThenRead(rest, (mode & 0x80) != 0, codePage);
    } else {
      // A pipe opened for writing too would be its own writer and never end.
      const bool throughPipe = (mode & 0x20) != 0;
      const uint32_t flags = kReadFlags[((mode >> 3) & 3) % (throughPipe ? 2 : 3)];
      CheckRead(rest, flags, codePage, throughPipe);
    }
  } catch (const CFileException& e) {
    std::fprintf(stderr, "file error %d on a plain scratch file\n", e.m_lOsError);
    std::abort();
  }
  std::remove(ScratchPath().c_str());
  return 0;
}
