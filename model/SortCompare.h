// The name comparison the results list and tallyra-cli sort by: without
// regard to ASCII case.
#pragma once

#include <string_view>

// Negative, 0 or positive: A-Z taken as a-z, then UTF-16 units compared as
// unsigned numbers; the difference of the first pair that differs.
int CompareNamesNoCase(std::u16string_view a, std::u16string_view b);
