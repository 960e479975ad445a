// The subfolder map's operations that need a whole FolderNode.
#include "scan/FolderChildren.h"

#include <stdexcept>
#include <utility>

#include "scan/FolderNode.h"

// Keys each child by its own name field, which the entry only refers to, so a filed child's name
// must change through Rename alone. Insert makes the set for the first child and erase frees it
// with the last. Lookups on a childless folder read the one static empty set instead.
FolderChildren::Entry::Entry(std::unique_ptr<FolderNode> node) : first(node->name), second(std::move(node)) {}

const FolderChildren::Set& FolderChildren::Empty() {
  static const Set empty;
  return empty;
}

const std::unique_ptr<FolderNode>& FolderChildren::at(std::u16string_view name) const {
  const auto found = find(name);
  if (found == end()) throw std::out_of_range("no subfolder with that name");
  return found->second;
}

FolderNode* FolderChildren::Insert(std::unique_ptr<FolderNode> child) {
  FolderNode* raw = child.get();
  if (raw == nullptr || count(raw->name) != 0) return nullptr;
  if (!m_children) m_children = std::make_unique<Set>();
  m_children->emplace(std::move(child));
  return raw;
}

FolderChildren::iterator FolderChildren::erase(iterator position) {
  const iterator next = m_children->erase(position);
  if (!m_children->empty()) return next;
  m_children.reset();
  // The set `next` pointed into is gone; this end matches what a loop's next call of end()
  // returns.
  return end();
}

void FolderChildren::Rename(FolderNode& child, std::u16string newName) {
  const auto found = find(child.name);
  if (found == end() || found->second.get() != &child) {
    child.name = std::move(newName);
    return;
  }
  // Taken out while its key changes, so the set never holds a key out of place.
  auto entry = m_children->extract(found);
  child.name = std::move(newName);
  const auto other = m_children->find(std::u16string_view(child.name));
  // A set refuses a duplicate key, and the refused entry would then free `child` itself.
  if (other != m_children->end()) m_children->erase(other);
  m_children->insert(std::move(entry));
}
