// Looks each name of a path up in its parent folder, once.
#include "scan/DiskSpelling_win.h"

#include <windows.h>

#include <cwchar>

#include "core/WideText.h"

namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// Where the first name after the root begins; npos for a relative path.
size_t FirstNameAt(const std::u16string& path) {
  size_t at = 0;
  if (path.rfind(u"\\\\?\\UNC\\", 0) == 0) {
    at = 8;  // then server and share, as in \\server\share
  } else if (path.rfind(u"\\\\?\\", 0) == 0) {
    at = 4;  // then a drive, as in C:\ (a volume name has no names worth respelling)
    if (path.size() < at + 3 || path[at + 1] != u':' || !IsSeparator(path[at + 2])) return std::u16string::npos;
    return at + 3;
  } else if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    at = 2;
  } else {
    if (path.size() < 3 || path[1] != u':' || !IsSeparator(path[2])) return std::u16string::npos;
    return 3;
  }
  // Skip the server and the share.
  for (int part = 0; part < 2; ++part) {
    while (at < path.size() && !IsSeparator(path[at])) ++at;
    if (at >= path.size()) return std::u16string::npos;
    ++at;
  }
  return at;
}

bool SameIgnoringCase(std::u16string_view a, std::u16string_view b) {
  return CompareStringOrdinal(W(a.data()), static_cast<int>(a.size()), W(b.data()), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

}  // namespace

std::u16string SpellingOnDisk(const std::u16string& path) {
  size_t start = FirstNameAt(path);
  if (start == std::u16string::npos) return path;
  std::u16string spelled = path;
  while (start < spelled.size()) {
    size_t end = start;
    while (end < spelled.size() && !IsSeparator(spelled[end])) ++end;
    const std::u16string_view name = std::u16string_view(spelled).substr(start, end - start);
    if (name.find_first_of(u"*?") != std::u16string_view::npos) return path;
    if (!name.empty() && name != u"." && name != u"..") {
      WIN32_FIND_DATAW data;
      const HANDLE find = FindFirstFileExW(W(spelled.substr(0, end)), FindExInfoBasic, &data, FindExSearchNameMatch,
                                           nullptr, 0);
      if (find == INVALID_HANDLE_VALUE) break;
      FindClose(find);
      const std::u16string_view onDisk(reinterpret_cast<const char16_t*>(data.cFileName), std::wcslen(data.cFileName));
      if (onDisk.size() == name.size() && onDisk != name && SameIgnoringCase(onDisk, name)) {
        spelled.replace(start, name.size(), onDisk);
      }
    }
    start = end + 1;
  }
  return spelled;
}
