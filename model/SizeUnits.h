// Sizes in units for a person to read at a glance: "12.4 GB", "980 KB", "0 bytes".
#pragma once

#include <cstdint>
#include <string>

// 1,024-based with the unit names Windows Explorer uses (bytes, KB, MB, GB,
// TB, PB, EB), three significant digits, cut off rather than rounded (a size
// never reads larger than it is): below 1,024 the bytes themselves; from 1,000
// of a unit on the next unit ("0.99 MB" for 1,048,575 bytes).
std::u16string FormatSizeInUnits(uint64_t bytes);
