// The totals line while a scan runs: what has been read so far and the folder
// being read, the folder shortened in its middle when the line is too wide.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The English pattern, for a language file that has no text of its own.
inline constexpr std::u16string_view kDefaultProgressPattern = u"Reading: %1 folders, %2 files, %3 - %4";

// `pattern` with %1 = folders, %2 = files (plain decimals, as the totals line
// writes counts), %3 = bytes in the grouped size format, %4 = `folder`. Each
// placeholder is replaced once, in one pass: a folder name holding "%1" stays as it is.
std::u16string FormatProgressLine(std::u16string_view pattern, uint64_t folders, uint64_t files, uint64_t bytes,
                                  std::u16string_view folder);

// `text` when `fits` accepts it; otherwise its longest beginning and end (the
// beginning one unit longer when they differ) joined by "..." that `fits`
// accepts, never splitting a surrogate pair; "..." alone when nothing longer fits.
// `fits` must grow no more accepting as its argument grows.
std::u16string ShortenInMiddle(std::u16string_view text, const std::function<bool(std::u16string_view)>& fits);
