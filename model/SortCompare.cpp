// The name comparison of the results list.
#include "model/SortCompare.h"

#include "core/Text.h"

int CompareNamesNoCase(std::u16string_view a, std::u16string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const int ca = text::AsciiLower(a[i]);
    const int cb = text::AsciiLower(b[i]);
    if (ca != cb) return ca - cb;
  }
  // A shorter text ends in its terminator, which compares below any unit.
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -static_cast<int>(text::AsciiLower(b[n])) : static_cast<int>(text::AsciiLower(a[n]));
}
