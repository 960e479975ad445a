// The colour that stands for a file type wherever types are drawn (the file
// types view's swatches, and any later picture of the tree), so that a type
// keeps its colour everywhere.
#pragma once

#include <cstdint>
#include <string_view>

namespace model {

// 0xRRGGBB. The most common kinds of files each have one colour of a palette
// that people with the common forms of colour blindness tell apart (the
// Okabe-Ito colours): pictures orange, video vermilion, music reddish purple,
// archives and disk images yellow, documents sky blue, programs and libraries
// blue, source code and web pages bluish green; every other type, and files
// without an extension, grey. `extension` as FileTypes gives it: ".jpg", lower case.
uint32_t TypeColour(std::u16string_view extension);

// The grey of the types without a colour of their own.
inline constexpr uint32_t kOtherTypeColour = 0xA0A0A0;

}  // namespace model
