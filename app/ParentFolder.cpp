// Windows path syntax for the Up command: roots of drives, shares and the "\\?\" forms.
#include "app/ParentFolder.h"

namespace {

struct Root {
  size_t length = 0;          // the units of the path its root takes, separators after it included
  size_t shownLength = 0;     // the units the root takes when it is the parent itself
  bool isFolderAbove = true;  // false: the root names no folder that Up may show (C:, \)
};

bool IsSeparator(char16_t c, bool slashSeparates) { return c == u'\\' || (slashSeparates && c == u'/'); }

bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char16_t c = text[i];
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    if (c != prefix[i]) return false;
  }
  return true;
}

// The end of the name that starts at `from`.
size_t NameEnd(std::u16string_view path, size_t from, bool slashSeparates) {
  while (from < path.size() && !IsSeparator(path[from], slashSeparates)) ++from;
  return from;
}

size_t SkipSeparators(std::u16string_view path, size_t from, bool slashSeparates) {
  while (from < path.size() && IsSeparator(path[from], slashSeparates)) ++from;
  return from;
}

// A share's root: the server's and the share's names from `from` on.
Root ShareRoot(std::u16string_view path, size_t from, bool slashSeparates) {
  const size_t serverEnd = NameEnd(path, from, slashSeparates);
  const size_t shareEnd = NameEnd(path, SkipSeparators(path, serverEnd, slashSeparates), slashSeparates);
  return {SkipSeparators(path, shareEnd, slashSeparates), shareEnd, true};
}

Root RootOf(std::u16string_view path, bool& slashSeparates) {
  slashSeparates = true;
  if (path.starts_with(u"\\\\?\\") || path.starts_with(u"\\\\.\\")) {
    slashSeparates = false;
    const std::u16string_view rest = path.substr(4);
    if (StartsWithNoCase(rest, u"UNC\\")) return ShareRoot(path, 8, false);
    if (rest.size() >= 2 && IsDriveLetter(rest[0]) && rest[1] == u':') {
      const size_t end = SkipSeparators(path, 6, false);
      return {end, end > 6 ? 7u : 6u, true};
    }
    // A volume or device name: the root is its first name.
    const size_t nameEnd = NameEnd(path, 4, false);
    const size_t end = SkipSeparators(path, nameEnd, false);
    return {end, end > nameEnd ? nameEnd + 1 : nameEnd, true};
  }
  if (path.size() >= 2 && IsSeparator(path[0], true) && IsSeparator(path[1], true)) return ShareRoot(path, 2, true);
  if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == u':') {
    const size_t end = SkipSeparators(path, 2, true);
    // "C:" alone names the drive's current folder, not its root.
    return {end, end > 2 ? 3u : 2u, end > 2};
  }
  if (!path.empty() && IsSeparator(path[0], true)) return {SkipSeparators(path, 0, true), 1, false};
  return {};
}

// The end of the path once the separators at its end are gone, the root's own kept.
size_t EndWithoutTrailingSeparators(std::u16string_view path, const Root& root, bool slashSeparates) {
  size_t end = path.size();
  while (end > root.length && IsSeparator(path[end - 1], slashSeparates)) --end;
  return end;
}

}  // namespace

std::optional<std::u16string> ParentFolder(std::u16string_view path) {
  bool slashSeparates = true;
  const Root root = RootOf(path, slashSeparates);
  const size_t end = EndWithoutTrailingSeparators(path, root, slashSeparates);
  if (end <= root.length) return std::nullopt;  // the root itself, or a server without a share
  size_t nameStart = end;
  while (nameStart > root.length && !IsSeparator(path[nameStart - 1], slashSeparates)) --nameStart;
  if (nameStart == root.length) {
    // The parent is the root.
    if (!root.isFolderAbove || root.shownLength == 0) return std::nullopt;
    return std::u16string(path.substr(0, root.shownLength));
  }
  size_t parentEnd = nameStart;
  while (parentEnd > root.length && IsSeparator(path[parentEnd - 1], slashSeparates)) --parentEnd;
  return std::u16string(path.substr(0, parentEnd));
}

std::u16string WithoutTrailingSeparators(std::u16string_view path) {
  bool slashSeparates = true;
  const Root root = RootOf(path, slashSeparates);
  const size_t end = EndWithoutTrailingSeparators(path, root, slashSeparates);
  return std::u16string(path.substr(0, end <= root.length ? root.shownLength : end));
}
