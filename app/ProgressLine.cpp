// Progress text of a running scan and the middle ellipsis of its folder.
#include "app/ProgressLine.h"

#include <string>

#include "core/Text.h"
#include "model/SizeFormat.h"

namespace {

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
  return text::FillPlaceholders(pattern,
                                {text::Decimal(folders), text::Decimal(files), FormatGroupedSize(bytes), folder});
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
