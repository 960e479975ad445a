// The subfolders of a folder: a map from a child's name to the child it owns,
// read like a standard map (find, at, count, iteration with `first` and
// `second`).
//
// Each child's own `name` is its key, so a name is held once. A map from a
// copy of the name would hold every name of the tree twice. Most folders have
// no subfolder: the set is made with the first child and freed with the last,
// so such a folder holds one pointer, not an empty set (48 bytes more per node).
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
  // One child: `first` is the child's own name, `second` owns the child.
  struct Entry {
    explicit Entry(std::unique_ptr<FolderNode> node);
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

    const std::u16string& first;
    mutable std::unique_ptr<FolderNode> second;  // never null
  };

 private:
  // A name that is a whole path (see FolderNode::nameIsPath) is hashed by its
  // last part, like the name of the subfolder it may stand for.
  struct ByName {
    using is_transparent = void;
    size_t operator()(std::u16string_view name) const noexcept {
      const size_t cut = name.find_last_of(platform::kPathSeparator);
      return std::hash<std::u16string_view>{}(cut == std::u16string_view::npos ? name : name.substr(cut + 1));
    }
    size_t operator()(const Entry& entry) const noexcept { return (*this)(entry.first); }
    bool operator()(std::u16string_view a, const Entry& b) const noexcept { return a == b.first; }
    bool operator()(const Entry& a, std::u16string_view b) const noexcept { return a.first == b; }
    bool operator()(const Entry& a, const Entry& b) const noexcept { return a.first == b.first; }
  };
  using Set = std::unordered_set<Entry, ByName, ByName>;

 public:
  using iterator = Set::const_iterator;  // a child is reached through `second`, which stays writable
  using const_iterator = Set::const_iterator;

  iterator begin() const { return Children().begin(); }
  iterator end() const { return Children().end(); }
  size_t size() const { return Children().size(); }
  bool empty() const { return Children().empty(); }

  iterator find(std::u16string_view name) const { return Children().find(name); }
  size_t count(std::u16string_view name) const { return Children().count(name); }
  // Throws std::out_of_range when no child has that name.
  const std::unique_ptr<FolderNode>& at(std::u16string_view name) const;

  // Enters `child` under its name and returns it; returns null and frees it
  // when a child with that name is there already.
  FolderNode* Insert(std::unique_ptr<FolderNode> child);
  // Gives the child `child` the name `newName` and files it under it; a child
  // that had that name before is freed. A node that is none of these children
  // only takes the name.
  void Rename(FolderNode& child, std::u16string newName);
  iterator erase(iterator position);
  void clear() { m_children.reset(); }

 private:
  const Set& Children() const { return m_children ? *m_children : Empty(); }
  static const Set& Empty();

  std::unique_ptr<Set> m_children;  // null while there is no child
};
