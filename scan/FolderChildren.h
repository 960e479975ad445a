// The subfolders of a folder: a map from a child's full path to the child it
// owns, read like a standard map (find, at, count, iteration with `first` and
// `second`).
//
// Each child's own `path` is its key, so a path is held once. A map from a
// copy of the path would hold every path of the tree twice; on a large tree
// that copy is a third of the memory the tree takes.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

#include "core/Platform.h"

struct FolderNode;

class FolderChildren {
 public:
  // One child: `first` is the child's own path, `second` owns the child.
  struct Entry {
    explicit Entry(std::unique_ptr<FolderNode> node);
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

    const std::u16string& first;
    mutable std::unique_ptr<FolderNode> second;  // never null
  };

 private:
  // Siblings' paths differ only after their parent's: hashing the last name
  // alone keeps the work per child independent of how deep it lies.
  struct ByPath {
    using is_transparent = void;
    size_t operator()(std::u16string_view path) const noexcept {
      const size_t cut = path.find_last_of(platform::kPathSeparator);
      return std::hash<std::u16string_view>{}(cut == std::u16string_view::npos ? path : path.substr(cut + 1));
    }
    size_t operator()(const Entry& entry) const noexcept { return (*this)(entry.first); }
    bool operator()(std::u16string_view a, const Entry& b) const noexcept { return a == b.first; }
    bool operator()(const Entry& a, std::u16string_view b) const noexcept { return a.first == b; }
    bool operator()(const Entry& a, const Entry& b) const noexcept { return a.first == b.first; }
  };
  using Set = std::unordered_set<Entry, ByPath, ByPath>;

 public:
  using iterator = Set::const_iterator;  // a child is reached through `second`, which stays writable
  using const_iterator = Set::const_iterator;

  iterator begin() const { return m_children.begin(); }
  iterator end() const { return m_children.end(); }
  size_t size() const { return m_children.size(); }
  bool empty() const { return m_children.empty(); }

  iterator find(std::u16string_view path) const { return m_children.find(path); }
  size_t count(std::u16string_view path) const { return m_children.count(path); }
  // Throws std::out_of_range when no child has that path.
  const std::unique_ptr<FolderNode>& at(std::u16string_view path) const;

  // Enters `child` under its path and returns it; returns null and frees it
  // when a child with that path is there already.
  FolderNode* Insert(std::unique_ptr<FolderNode> child);
  // Gives the child `child` the path `newPath` and files it under it; a child
  // that had that path before is freed. A node that is none of these children
  // only takes the path.
  void Rename(FolderNode& child, std::u16string newPath);
  iterator erase(iterator position) { return m_children.erase(position); }
  void clear() { m_children.clear(); }

 private:
  Set m_children;
};
