// UTF-16 text helpers shared by every room of the portable core.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace text {

// Converts UTF-8 to UTF-16. Bytes that are not valid UTF-8 become the lone
// surrogates U+DC80..U+DCFF, so that any file name survives a round trip.
std::u16string FromUtf8(std::string_view utf8);

// The reverse: valid UTF-16 becomes UTF-8, a lone surrogate U+DC80..U+DCFF
// becomes the byte it stands for; any other lone surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view utf16);

// ASCII-only case mapping (a-z <-> A-Z), independent of any locale.
std::u16string AsciiUpper(std::u16string_view s);
char16_t AsciiLower(char16_t c);

// Removes white space (blank, tab, CR, LF, vertical tab, form feed) from the ends.
std::u16string_view Trim(std::u16string_view s);
std::u16string_view TrimRight(std::u16string_view s);

// u"..." literals for ASCII text in code that builds messages.
std::u16string FromAscii(std::string_view ascii);

// Decimal digits of an unsigned value.
std::u16string Decimal(uint64_t value);

// `pattern` with each %1..%9 replaced by the value of that number, in one pass
// (a value holding "%2" stays as it is); a placeholder without a value, and a
// "%" before anything else, stay as written.
std::u16string FillPlaceholders(std::u16string_view pattern, std::initializer_list<std::u16string_view> values);

}  // namespace text
