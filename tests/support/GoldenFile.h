// Expected report files kept in the source tree (tests/report/golden): the bytes
// a saved report must hold, typed from the layout rather than computed by it.
// The including target defines TALLYRA_SOURCE_DIR.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "core/Text.h"

namespace golden {

// The bytes of tests/report/golden/<name>; under Wine the machine's root is drive Z:.
inline std::string Bytes(std::string_view name) {
  std::string path = TALLYRA_SOURCE_DIR "/tests/report/golden/";
  path += name;
#ifdef _WIN32
  path.insert(0, "Z:");
#endif
  std::ifstream in(path, std::ios::binary);
  if (!in) ADD_FAILURE() << "no golden file " << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// UTF-16LE bytes as readable text: CR and LF shown as \r and \n, a line per line.
inline std::string Readable(const std::string& bytes) {
  std::u16string units;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          static_cast<unsigned char>(bytes[i + 1]) << 8));
  }
  std::string shown;
  for (char c : text::ToUtf8(units)) {
    if (c == '\r') {
      shown += "\\r";
    } else if (c == '\n') {
      shown += "\\n\n";
    } else {
      shown += c;
    }
  }
  if (bytes.size() % 2 != 0) shown += "(and an odd last byte)";
  return shown;
}

// Whether `bytes` are exactly the golden file's; on a difference, where it starts and both texts.
inline ::testing::AssertionResult Matches(const std::string& bytes, std::string_view name) {
  const std::string expected = Bytes(name);
  if (bytes == expected) return ::testing::AssertionSuccess();
  size_t at = 0;
  while (at < bytes.size() && at < expected.size() && bytes[at] == expected[at]) ++at;
  return ::testing::AssertionFailure() << "differs from golden file " << name << " at byte " << at << " (" << bytes.size()
                                       << " bytes, expected " << expected.size() << ")\n--- written:\n"
                                       << Readable(bytes) << "\n--- expected:\n"
                                       << Readable(expected);
}

}  // namespace golden
