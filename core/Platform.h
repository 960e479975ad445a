// The one platform fact the portable core needs about paths.
#pragma once

namespace platform {
#ifdef _WIN32
inline constexpr char16_t kPathSeparator = u'\\';
#else
inline constexpr char16_t kPathSeparator = u'/';
#endif
}  // namespace platform
