// Sums of sizes that stop at the largest value instead of wrapping round,
// which would make a folder smaller than what it holds.
#pragma once

#include <cstdint>

// Adds `more` to `sum`; true when the sum stopped at 2^64 - 1.
inline bool AddSaturating(uint64_t& sum, uint64_t more) {
  if (sum > UINT64_MAX - more) {
    sum = UINT64_MAX;
    return true;
  }
  sum += more;
  return false;
}
