// The largest files and the file types, from the files each folder keeps.
#include "model/FileViews.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/Saturating.h"
#include "scan/FolderNode.h"

namespace model {
namespace {

// Calls visit(folder, path) for `top` and every folder below it, each with
// its full path. One path buffer, cut back as the walk climbs; a folder whose
// name is a whole path (FolderNode::nameIsPath) replaces it, and the folders
// above then build theirs again.
template <typename Visit>
void EachFolder(const FolderNode& top, Visit visit) {
  struct Level {
    const FolderNode* node;
    FolderChildren::iterator next;
    size_t pathLength;
    bool rebuild = false;
  };
  std::u16string path = top.Path();
  visit(top, path);
  std::vector<Level> stack{{&top, top.children.begin(), path.size()}};
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next == level.node->children.end()) {
      stack.pop_back();
      continue;
    }
    const FolderNode& child = *(level.next++)->second;
    if (level.rebuild) {
      path = level.node->Path();
      level.rebuild = false;
    } else {
      path.resize(level.pathLength);
    }
    if (child.nameIsPath) {
      for (Level& above : stack) above.rebuild = true;
    }
    AppendChildPath(path, child);
    visit(child, path);
    stack.push_back({&child, child.children.begin(), path.size()});
  }
}

// Calls visit(folder) for `top` and every folder below it, without their paths.
template <typename Visit>
void EachFolderNode(const FolderNode& top, Visit visit) {
  std::vector<const FolderNode*> pending{&top};
  while (!pending.empty()) {
    const FolderNode& folder = *pending.back();
    pending.pop_back();
    visit(folder);
    for (const auto& [name, child] : folder.children) pending.push_back(child.get());
  }
}

// One letter as the file types group it: upper case to lower in ASCII,
// Latin-1, Greek and Cyrillic (the cases Windows' own upper-casing maps alike).
char16_t FoldCase(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 0x20);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 0x20);
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return static_cast<char16_t>(c + 0x20);
  if (c >= 0x410 && c <= 0x42F) return static_cast<char16_t>(c + 0x20);
  if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 0x50);
  return c;
}

// Larger first, then by path: the order of the largest files.
bool Before(const LargestFile& a, const LargestFile& b) {
  return a.size != b.size ? a.size > b.size : a.path < b.path;
}

}  // namespace

std::vector<LargestFile> LargestFiles(const FolderNode& top, size_t count) {
  std::vector<LargestFile> best;  // a heap whose front is the last of the best so far
  if (count == 0) return best;
  LargestFile candidate;
  EachFolder(top, [&](const FolderNode& folder, const std::u16string& path) {
    for (size_t i = 0; i < folder.files.size(); ++i) {
      const KeptFile file = folder.files[i];
      const bool full = best.size() == count;
      // Most files lose on size alone, before their path is built.
      if (full && file.size < best.front().size) continue;
      candidate.path = path;
      AppendName(candidate.path, file.name);
      candidate.size = file.size;
      candidate.sizeOnDisk = file.allocated;
      candidate.changed = file.changed;
      if (full) {
        if (!Before(candidate, best.front())) continue;
        std::pop_heap(best.begin(), best.end(), Before);
        best.back() = std::move(candidate);
      } else {
        best.push_back(std::move(candidate));
      }
      std::push_heap(best.begin(), best.end(), Before);
      candidate = LargestFile{};
    }
  });
  std::sort_heap(best.begin(), best.end(), Before);
  return best;
}

std::u16string_view ExtensionOf(std::u16string_view name) {
  const size_t dot = name.rfind(u'.');
  if (dot == std::u16string_view::npos || dot + 1 == name.size()) return {};
  return name.substr(dot);
}

std::vector<FileType> FileTypes(const FolderNode& top) {
  std::unordered_map<std::u16string, FileType> byExtension;
  std::u16string key;
  // Files side by side mostly share their type: the last one is looked up again only when it differs.
  FileType* last = nullptr;
  std::u16string lastExtension;
  EachFolderNode(top, [&](const FolderNode& folder) {
    for (size_t i = 0; i < folder.files.size(); ++i) {
      const KeptFile file = folder.files[i];
      const std::u16string_view extension = ExtensionOf(file.name);
      if (last == nullptr || extension != lastExtension) {
        key.resize(extension.size());
        std::transform(extension.begin(), extension.end(), key.begin(), FoldCase);
        auto found = byExtension.find(key);
        if (found == byExtension.end()) found = byExtension.emplace(key, FileType{key}).first;
        last = &found->second;  // an unordered_map's values stay where they are as it grows
        lastExtension.assign(extension);
      }
      FileType& type = *last;
      AddSaturating(type.size, file.size);
      AddSaturating(type.sizeOnDisk, file.allocated);
      ++type.files;
    }
  });
  std::vector<FileType> types;
  types.reserve(byExtension.size());
  for (auto& [extension, type] : byExtension) types.push_back(std::move(type));
  std::sort(types.begin(), types.end(), [](const FileType& a, const FileType& b) {
    if (a.size != b.size) return a.size > b.size;
    if (a.files != b.files) return a.files > b.files;
    return a.extension < b.extension;
  });
  return types;
}

}  // namespace model
