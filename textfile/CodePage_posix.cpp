// Code-page conversion on POSIX: iconv, with Windows-1252 as the ANSI code page.
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "textfile/CodePage.h"

namespace codepage {
namespace {

constexpr int32_t kWindowsLatin1 = 1252;

std::string IconvName(int32_t codePage) {
  if (codePage == kAnsi) codePage = kWindowsLatin1;
  if (codePage == kUtf8) return "UTF-8";
  return "CP" + std::to_string(codePage);
}

// One conversion descriptor, closed when the conversion ends.
class Converter {
 public:
  Converter(const std::string& to, const std::string& from) : m_cd(iconv_open(to.c_str(), from.c_str())) {}
  ~Converter() {
    if (Valid()) iconv_close(m_cd);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool Valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

  // Converts all of `in`, appending to `out`. At input the target cannot take
  // or the source does not define, `onFailure(rest)` appends a replacement and
  // returns how many input bytes to skip (at least one).
  template <typename OnFailure>
  void Run(std::string_view in, std::string& out, OnFailure onFailure) {
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    char buffer[1024];
    while (inLeft > 0) {
      char* outPtr = buffer;
      size_t outLeft = sizeof buffer;
      const size_t result = iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft);
      const int failure = result == static_cast<size_t>(-1) ? errno : 0;
      out.append(buffer, static_cast<size_t>(outPtr - buffer));
      if (failure == EILSEQ || failure == EINVAL) {
        const size_t skip = std::min(inLeft, onFailure(std::string_view(inPtr, inLeft), out));
        inPtr += skip;
        inLeft -= skip;
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial shift state
      } else if (failure != 0 && failure != E2BIG) {
        return;
      }
    }
  }

 private:
  iconv_t m_cd;
};

unsigned UnitAt(std::string_view le, size_t index) {
  return static_cast<unsigned char>(le[2 * index]) | static_cast<unsigned>(static_cast<unsigned char>(le[2 * index + 1])) << 8;
}

}  // namespace

std::u16string ToUtf16(int32_t codePage, std::string_view bytes) {
  if (bytes.empty()) return {};
  Converter converter("UTF-16LE", IconvName(codePage));
  if (!converter.Valid()) return {};
  const bool windowsLatin1 = codePage == kAnsi || codePage == kWindowsLatin1;
  std::string le;
  converter.Run(bytes, le, [windowsLatin1](std::string_view rest, std::string& out) -> size_t {
    // Windows maps the bytes 1252 leaves unassigned to the C1 controls of the
    // same value; anything else undefined becomes the replacement character.
    const unsigned unit = windowsLatin1 ? static_cast<unsigned char>(rest.front()) : 0xFFFDu;
    out.push_back(static_cast<char>(unit & 0xFF));
    out.push_back(static_cast<char>(unit >> 8));
    return 1;
  });
  std::u16string result(le.size() / 2, u'\0');
  for (size_t i = 0; i < result.size(); ++i) result[i] = static_cast<char16_t>(UnitAt(le, i));
  return result;
}

std::string FromUtf16(int32_t codePage, std::u16string_view text) {
  if (text.empty()) return {};
  Converter converter(IconvName(codePage), "UTF-16LE");
  if (!converter.Valid()) return {};
  std::string le(text.size() * 2, '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    le[2 * i] = static_cast<char>(text[i] & 0xFF);
    le[2 * i + 1] = static_cast<char>(text[i] >> 8);
  }
  const bool utf8 = codePage == kUtf8;
  std::string out;
  converter.Run(le, out, [utf8](std::string_view rest, std::string& bytes) -> size_t {
    if (rest.size() < 2) return rest.size();
    // UTF-8 takes every valid pair, so only a lone surrogate fails there. Other
    // code pages give one "#" per unit, a pair too, as Windows does.
    bytes += utf8 ? "\xEF\xBF\xBD" : "#";
    return 2;
  });
  return out;
}

}  // namespace codepage
