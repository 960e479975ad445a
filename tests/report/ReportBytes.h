// The bytes a report file must hold: FF FE, then every line as UTF-16LE followed by CR LF.
#pragma once

#include <string>
#include <vector>

inline std::string Utf16ReportBytes(const std::vector<std::u16string>& lines) {
  std::string bytes = "\xFF\xFE";
  for (const auto& line : lines) {
    for (char16_t unit : line + u"\r\n") {
      bytes.push_back(static_cast<char>(unit & 0xFF));
      bytes.push_back(static_cast<char>(unit >> 8));
    }
  }
  return bytes;
}
