// A text of unknown length read into a buffer that grows until the text fits.
#pragma once

#include <cwchar>
#include <optional>
#include <string>
#include <vector>

// `read(buffer, size)` fills `buffer` (room for `size` characters, the terminator
// included) by whatever message it sends, and says whether that worked. Controls
// report only what they copied, so a text that fills the buffer to its last
// place may be longer: the buffer is doubled and the text read again, up to
// `limit` characters (a longer text is cut there). Nothing when `read` fails.
template <typename ReadInto>
std::optional<std::wstring> ReadGrowingText(ReadInto read, size_t first = 256, size_t limit = 0x100000) {
  std::vector<wchar_t> buffer(first);
  for (;;) {
    buffer[0] = L'\0';
    if (!read(buffer.data(), buffer.size())) return std::nullopt;
    buffer.back() = L'\0';
    const size_t length = wcslen(buffer.data());
    if (length + 1 < buffer.size() || buffer.size() >= limit) return std::wstring(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}
