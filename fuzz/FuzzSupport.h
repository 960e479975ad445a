// What the fuzz targets share: how a broken invariant ends a run, and the
// plain reading of a UTF-16LE file their expectations start from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fuzz {

// Aborts with the invariant's name, which libFuzzer reports with the input.
inline void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

// The code units after the two bytes of the mark, cut after each LF (the LF
// dropped, a CR before it kept); an odd last byte is not read. Each target
// strips line ends by its own reader's rules.
inline std::vector<std::u16string> Utf16LeLinesAfterMark(const uint8_t* data, size_t size) {
  std::vector<std::u16string> lines;
  std::u16string current;
  bool open = false;
  for (size_t i = 2; i + 1 < size; i += 2) {
    const auto unit = static_cast<char16_t>(data[i] | data[i + 1] << 8);
    open = true;
    if (unit == u'\n') {
      lines.push_back(current);
      current.clear();
      open = false;
    } else {
      current.push_back(unit);
    }
  }
  if (open) lines.push_back(current);
  return lines;
}

}  // namespace fuzz
