// Code-page conversion on Windows: MultiByteToWideChar / WideCharToMultiByte.
#include <windows.h>

#include <climits>

#include "textfile/CodePage.h"

namespace codepage {
namespace {

// Callers compare the resolved page with CP_UTF8, so a system whose ANSI code page is UTF-8 takes
// the UTF-8 branch too.
UINT Resolve(int32_t codePage) { return codePage == kAnsi ? GetACP() : static_cast<UINT>(codePage); }

}  // namespace

std::u16string ToUtf16(int32_t codePage, std::string_view bytes) {
  // The API takes an int length and fails on zero; a larger size would turn negative in the cast,
  // and -1 means null-terminated.
  if (bytes.empty() || bytes.size() > INT_MAX) return {};
  const UINT page = Resolve(codePage);
  const DWORD flags = page == CP_UTF8 ? 0 : MB_PRECOMPOSED;
  const int length = static_cast<int>(bytes.size());
  // Without a buffer the call only counts: the two UTF-8 bytes C3 A9 need 1 unit, with no
  // terminator.
  const int needed = MultiByteToWideChar(page, flags, bytes.data(), length, nullptr, 0);
  if (needed <= 0) return {};
  std::u16string out(static_cast<size_t>(needed), u'\0');
  const int made = MultiByteToWideChar(page, flags, bytes.data(), length, reinterpret_cast<wchar_t*>(out.data()), needed);
  out.resize(made > 0 ? static_cast<size_t>(made) : 0);
  return out;
}

std::string FromUtf16(int32_t codePage, std::u16string_view text) {
  if (text.empty() || text.size() > INT_MAX) return {};
  const UINT page = Resolve(codePage);
  // UTF-8 takes neither flags nor a default character (the call fails with them).
  const bool utf8 = page == CP_UTF8;
  // A base letter and its combining accent are joined where possible: "e" plus U+0301 becomes the
  // single byte E9 in 1252.
  const DWORD flags = utf8 ? 0 : WC_COMPOSITECHECK | WC_SEPCHARS;
  const char* defaultChar = utf8 ? nullptr : "#";
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int length = static_cast<int>(text.size());
  const int needed = WideCharToMultiByte(page, flags, wide, length, nullptr, 0, defaultChar, nullptr);
  if (needed <= 0) return {};
  std::string out(static_cast<size_t>(needed), '\0');
  const int made = WideCharToMultiByte(page, flags, wide, length, out.data(), needed, defaultChar, nullptr);
  // A failed second call gives an empty string, not one of zero bytes.
  out.resize(made > 0 ? static_cast<size_t>(made) : 0);
  return out;
}

}  // namespace codepage
