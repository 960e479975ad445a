// The subfolder map's operations that need a whole FolderNode.
#include "scan/FolderChildren.h"

#include <stdexcept>
#include <utility>

#include "scan/FolderNode.h"

FolderChildren::Entry::Entry(std::unique_ptr<FolderNode> node) : first(node->name), second(std::move(node)) {}

const std::unique_ptr<FolderNode>& FolderChildren::at(std::u16string_view name) const {
  const auto found = m_children.find(name);
  if (found == m_children.end()) throw std::out_of_range("no subfolder with that name");
  return found->second;
}

FolderNode* FolderChildren::Insert(std::unique_ptr<FolderNode> child) {
  FolderNode* raw = child.get();
  if (raw == nullptr || m_children.contains(std::u16string_view(raw->name))) return nullptr;
  m_children.emplace(std::move(child));
  return raw;
}

void FolderChildren::Rename(FolderNode& child, std::u16string newName) {
  const auto found = m_children.find(std::u16string_view(child.name));
  if (found == m_children.end() || found->second.get() != &child) {
    child.name = std::move(newName);
    return;
  }
  // Taken out while its key changes, so the set never holds a key out of place.
  auto entry = m_children.extract(found);
  child.name = std::move(newName);
  const auto other = m_children.find(std::u16string_view(child.name));
  if (other != m_children.end()) m_children.erase(other);
  m_children.insert(std::move(entry));
}
