// Conversion between 8-bit text in a Windows code page and UTF-16: the system's
// own converter on Windows, iconv on POSIX.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace codepage {

// -1 stands for the system ANSI code page: GetACP() on Windows, asked at each
// conversion; Windows-1252 on POSIX, which has no such setting.
inline constexpr int32_t kAnsi = -1;
inline constexpr int32_t kUtf8 = 65001;

// The bytes as UTF-16. Bytes the code page does not define become U+FFFD
// (Windows-1252's five unassigned bytes map to U+0081 etc., as on Windows).
// Empty when the code page is unknown.
std::u16string ToUtf16(int32_t codePage, std::string_view bytes);

// The text as bytes of the code page. A character the code page cannot show
// becomes "#" (one for each unit of a surrogate pair); UTF-8 shows every
// character (a lone surrogate becomes U+FFFD). Windows maps some characters to
// a best-fit letter instead (e-acute to "e" in 1251); POSIX has no best fit.
// Empty when the code page is unknown.
std::string FromUtf16(int32_t codePage, std::u16string_view text);

}  // namespace codepage
