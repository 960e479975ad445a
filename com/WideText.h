// Zero-copy bridges between the portable UTF-16 strings and the wide Win32 API, for the COM server.
#pragma once

#include <string>

static_assert(sizeof(wchar_t) == sizeof(char16_t), "the COM server needs a 16-bit wchar_t");

namespace com {

inline const wchar_t* Wide(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }
inline std::u16string Utf16(const wchar_t* s) {
  return s ? std::u16string(reinterpret_cast<const char16_t*>(s)) : std::u16string();
}
inline std::u16string Utf16(const wchar_t* s, size_t n) {
  return std::u16string(reinterpret_cast<const char16_t*>(s), n);
}

}  // namespace com
