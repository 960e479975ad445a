// The visible form of names for standard output and standard error.
#include "cli/VisibleText.h"

#include "core/Text.h"

namespace cli {
namespace {

void AppendHex(std::u16string& out, unsigned value, int digits) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
}

}  // namespace

bool IsBidiControl(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

std::u16string VisibleText(std::u16string_view name) {
  std::u16string out;
  out.reserve(name.size());
  for (const char16_t c : name) {
    if (c == u'\\') {
      out += u"\\\\";
    } else if (c == u'\n') {
      out += u"\\n";
    } else if (c == u'\t') {
      out += u"\\t";
    } else if (c == u'\r') {
      out += u"\\r";
    } else if (c < 0x20 || c == 0x7F) {
      out += u"\\x";
      AppendHex(out, c, 2);
    } else if ((c >= 0x80 && c <= 0x9F) || IsBidiControl(c)) {
      out += u"\\u";
      AppendHex(out, c, 4);
    } else if (c >= 0xDC80 && c <= 0xDC9F) {
      // A lone byte 0x80..0x9F is an 8-bit control to a terminal that reads them.
      out += u"\\x";
      AppendHex(out, c - 0xDC00u, 2);
    } else {
      out += c;
    }
  }
  return out;
}

std::string VisibleUtf8(std::u16string_view name) { return text::ToUtf8(VisibleText(name)); }

}  // namespace cli
