// Names shown on a terminal or in a pipe without their control characters
// acting: every control character gets a visible escape, so that a name can
// neither move the cursor nor forge a report line.
#pragma once

#include <string>
#include <string_view>

namespace cli {

// True for the characters that change the direction of the text around them
// (U+061C, U+200E, U+200F, U+202A..U+202E, U+2066..U+2069): a terminal that
// follows them would draw a name's columns in another order.
bool IsBidiControl(char32_t c);

// `name` with "\" written "\\", LF, tab and CR written "\n", "\t", "\r", the
// other C0 characters and DEL written "\xHH", the C1 characters and the
// bidirectional controls written "\uHHHH" ("\u0080", "\u202E"), and a byte
// that is not UTF-8 (U+DC80..U+DCFF, see text::FromUtf8) in the C1 range
// 0x80..0x9F written "\xHH". Everything else,
// the other bytes that are not UTF-8 included, stays as it is.
std::u16string VisibleText(std::u16string_view name);

// The same, as UTF-8 for printing.
std::string VisibleUtf8(std::u16string_view name);

}  // namespace cli
