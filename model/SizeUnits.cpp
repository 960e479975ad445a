#include "model/SizeUnits.h"

#include <iterator>
#include <string>

#include "core/Text.h"

std::u16string FormatSizeInUnits(uint64_t bytes) {
  if (bytes < 1024) return text::Decimal(bytes) + u" bytes";
  static const char16_t* const kUnits[] = {u"KB", u"MB", u"GB", u"TB", u"PB", u"EB"};
  size_t unit = 0;
  uint64_t scale = 1024;
  // The unit in which the size reads below 1,000 (EB is the last: 2^64 - 1 is 15.9 EB).
  while (unit + 1 < std::size(kUnits) && bytes / 1000 >= scale) {
    scale *= 1024;
    ++unit;
  }
  const uint64_t whole = bytes / scale;
  // The fraction's digits one at a time: the scale is at most 2^60, so ten
  // times a remainder still fits in 64 bits.
  const int decimals = whole < 10 ? 2 : whole < 100 ? 1 : 0;
  std::u16string out = text::Decimal(whole);
  if (decimals > 0) out += u'.';
  uint64_t rest = bytes % scale;
  for (int i = 0; i < decimals; ++i) {
    rest *= 10;
    out += static_cast<char16_t>(u'0' + rest / scale);
    rest %= scale;
  }
  return out + u' ' + kUnits[unit];
}
