// Progress text of a running scan and the middle ellipsis of its folder.
#include "app/ProgressLine.h"

#include <string>

#include "model/SizeFormat.h"

namespace {

std::u16string Decimal(uint64_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The first `keep` units of `text` split between its head and its tail, moved so
// that neither cut falls inside a surrogate pair.
std::u16string Middle(std::u16string_view text, size_t keep) {
  size_t head = (keep + 1) / 2;
  size_t tail = keep - head;
  if (head > 0 && IsHighSurrogate(text[head - 1])) --head;
  if (tail > 0 && IsLowSurrogate(text[text.size() - tail])) --tail;
  std::u16string shortened(text.substr(0, head));
  shortened += u"...";
  shortened += text.substr(text.size() - tail);
  return shortened;
}

}  // namespace

std::u16string FormatProgressLine(std::u16string_view pattern, uint64_t folders, uint64_t files, uint64_t bytes,
                                  std::u16string_view folder) {
  std::u16string line;
  line.reserve(pattern.size() + folder.size() + 40);
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == u'%' && i + 1 < pattern.size()) {
      switch (pattern[i + 1]) {
        case u'1': line += Decimal(folders); ++i; continue;
        case u'2': line += Decimal(files); ++i; continue;
        case u'3': line += FormatGroupedSize(bytes); ++i; continue;
        case u'4': line += folder; ++i; continue;
        default: break;
      }
    }
    line += pattern[i];
  }
  return line;
}

std::u16string ShortenInMiddle(std::u16string_view text, const std::function<bool(std::u16string_view)>& fits) {
  if (fits(text)) return std::u16string(text);
  // The longest kept length that fits: kept lengths below `low` fit (0 always
  // counts as fitting), `high` and above do not.
  size_t low = 0;
  size_t high = text.size();
  while (high - low > 1) {
    const size_t keep = low + (high - low) / 2;
    if (fits(Middle(text, keep))) {
      low = keep;
    } else {
      high = keep;
    }
  }
  return Middle(text, low);
}
