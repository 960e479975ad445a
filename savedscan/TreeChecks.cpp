/*
 * Checks names and builds a folder tree from folders that arrive parent first. A folder is added
 * either by its distance back to its parent (Add) or inside the folder now open (Enter, closed by
 * Leave). m_nodes lists the folders in order of arrival, and m_open holds the indices of those on
 * the path from the root to the latest open one. Finish comes last and turns each folder's own
 * sizes and counts into totals.
 */
#include "savedscan/TreeChecks.h"

#include <algorithm>
#include <limits>

#include "core/Platform.h"
#include "core/Saturating.h"
#include "savedscan/ScanFile.h"

namespace savedscan {
namespace {

std::string Quoted(std::u16string_view name) { return "\"" + Shown(std::u16string(name)) + "\""; }

}  // namespace

void CheckRootName(std::u16string_view path) {
  if (path.empty()) throw TreeRefusal{"it names no scanned folder"};
  if (path.find(u'\0') != std::u16string_view::npos) throw TreeRefusal{"its scanned folder's name holds a NUL"};
}

// Names become parts of paths, so one that is empty, a dot name or holds a separator could make a
// path lead to another place. "/" is refused whatever the platform's own separator is.
void CheckName(std::u16string_view name, const FolderNode& folder, const char* what) {
  const char* wrong = nullptr;
  if (name.empty()) {
    wrong = "has no name";
  } else if (name == u"." || name == u"..") {
    wrong = "is named . or ..";
  } else if (name.find(u'\0') != std::u16string_view::npos) {
    wrong = "has a name holding a NUL";
  } else if (name.find(u'/') != std::u16string_view::npos ||
             name.find(platform::kPathSeparator) != std::u16string_view::npos) {
    wrong = "has a name holding a path separator";
  }
  if (wrong) {
    throw TreeRefusal{std::string(what) + " in " + Quoted(folder.Path()) + " " + wrong +
                      (name.empty() ? "" : " (" + Quoted(name) + ")")};
  }
}

TreeBuilder::TreeBuilder(std::u16string rootPath) : m_root(std::make_unique<FolderNode>()) {
  m_root->name = std::move(rootPath);
}

FolderNode& TreeBuilder::Attach(size_t parentIndex, std::u16string name) {
  FolderNode& parent = *m_nodes[parentIndex];
  CheckName(name, parent, "a folder");
  auto node = std::make_unique<FolderNode>();
  node->name = std::move(name);
  node->parent = &parent;
  // A null result is taken to mean that the parent already has a child of this name. Ownership
  // passes to the parent, and m_nodes keeps plain pointers.
  FolderNode* added = parent.children.Insert(std::move(node));
  if (!added) throw TreeRefusal{"two folders in " + Quoted(parent.Path()) + " have the same name"};
  m_nodes.push_back(added);
  m_open.push_back(m_nodes.size() - 1);
  return *added;
}

FolderNode& TreeBuilder::Add(uint64_t distance, std::u16string name) {
  const size_t index = m_nodes.size();
  if (index == 0) {
    if (distance != 0 || !name.empty()) throw TreeRefusal{"it is damaged (its first folder is not the scanned one)"};
    return Enter(std::move(name));
  }
  if (distance == 0 || distance > index) throw TreeRefusal{"it is damaged (a folder's parent is outside the tree)"};
  const size_t parentIndex = index - static_cast<size_t>(distance);
  while (!m_open.empty() && m_open.back() > parentIndex) m_open.pop_back();
  // The parent must still be open. With folders 1 under 0, 2 under 1 and 3 under 1, m_open is 0,
  // 1, 3. A folder 4 at distance 2 names folder 2, which was closed when 3 arrived: 3 is popped, 1
  // is left on top, and the file is refused.
  if (m_open.empty() || m_open.back() != parentIndex) {
    throw TreeRefusal{"it is damaged (a folder's parent is not a folder above it)"};
  }
  return Attach(parentIndex, std::move(name));
}

FolderNode& TreeBuilder::Enter(std::u16string name) {
  if (m_nodes.empty()) {
    m_nodes.push_back(m_root.get());
    m_open.push_back(0);
    return *m_root;
  }
  // The root was entered and left again, so there is no folder to hold this one.
  if (m_open.empty()) throw TreeRefusal{"it holds a second tree after the scanned folder's"};
  return Attach(m_open.back(), std::move(name));
}

bool TreeBuilder::Leave() {
  if (m_open.empty()) return false;
  m_open.pop_back();
  return true;
}

void TreeBuilder::SetOwnFiles(uint64_t files) {
  // Refused, because the cast to 32 bits below would silently cut the number.
  if (files > std::numeric_limits<uint32_t>::max()) {
    throw TreeRefusal{"it counts more than 4,294,967,295 files in " + Quoted(Current().Path())};
  }
  Current().fileCount = static_cast<uint32_t>(files);
}

void TreeBuilder::AddOwnFiles(uint64_t files) {
  FolderNode& open = Open();
  if (open.fileCount + files > std::numeric_limits<uint32_t>::max()) {
    throw TreeRefusal{"it counts more than 4,294,967,295 files in " + Quoted(open.Path())};
  }
  open.fileCount += static_cast<uint32_t>(files);
}

std::unique_ptr<FolderNode> TreeBuilder::Finish() {
  if (m_nodes.empty()) throw TreeRefusal{"it holds no folder"};
  constexpr uint64_t kMostCount = std::numeric_limits<uint32_t>::max();
  for (FolderNode* node : m_nodes) {
    node->totalSize = node->ownSize;
    node->totalDiskSize = node->ownDiskSize;
    node->folderCount = 0;
  }
  // Each folder after its parent: backwards, every folder is whole before it is added to its parent.
  for (size_t i = m_nodes.size(); i-- > 1;) {
    const FolderNode& node = *m_nodes[i];
    FolderNode& parent = *node.parent;
    const uint64_t files = uint64_t{parent.fileCount} + node.fileCount;
    // The 1 counts the folder itself. The sum is made in 64 bits, so that going past the 32-bit
    // limit is seen and not wrapped.
    const uint64_t folders = uint64_t{parent.folderCount} + node.folderCount + 1;
    if (files > kMostCount || folders > kMostCount) {
      throw TreeRefusal{"it counts more than 4,294,967,295 files or folders in " + Quoted(parent.Path())};
    }
    parent.fileCount = static_cast<uint32_t>(files);
    parent.folderCount = static_cast<uint32_t>(folders);
    if (AddSaturating(parent.totalSize, node.totalSize)) parent.saturated = true;
    if (AddSaturating(parent.totalDiskSize, node.totalDiskSize)) parent.saturated = true;
    parent.saturated = parent.saturated || node.saturated;
    // A problem marks the folders above it through hasError, while the folder that has it keeps
    // its own flag as it was read.
    parent.hasError = parent.hasError || node.hasError || node.problem != nullptr;
    parent.newestChange = std::max(parent.newestChange, node.newestChange);
  }
  // Hands the whole tree to the caller, so the builder has no root left and must not be used
  // again.
  return std::move(m_root);
}

}  // namespace savedscan
