// The comparisons the results list sorts by: names without regard to ASCII
// case, sizes as the numbers their grouped texts show.
#pragma once

#include <cstdint>
#include <string_view>

// Negative, 0 or positive: A-Z taken as a-z, then UTF-16 units compared as
// unsigned numbers; the difference of the first pair that differs.
int CompareNamesNoCase(std::u16string_view a, std::u16string_view b);

// The value of a grouped size text: commas removed, decimal digits up to the
// first other character; a text without digits gives 0.
int64_t ParseGroupedSize(std::u16string_view text);
