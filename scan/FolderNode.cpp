// The folder tree's own operations: paths, freeing a subtree and starting a scan.
#include "scan/FolderNode.h"

#include <algorithm>
#include <vector>

#include "core/Platform.h"

#include "scan/DirectorySearch.h"

FolderNode::~FolderNode() { ClearChildren(); }

void AppendName(std::u16string& path, std::u16string_view name) {
  if (path.empty() || path.back() != platform::kPathSeparator) path += platform::kPathSeparator;
  path += name;
}

void AppendChildPath(std::u16string& path, const FolderNode& child) {
  if (child.nameIsPath) {
    path = child.name;
  } else {
    AppendName(path, child.name);
  }
}

namespace {

// The node whose name starts `node`'s path: the scanned folder, or a node
// rescanned on a path of its own.
bool StartsPath(const FolderNode& node) { return node.parent == nullptr || node.nameIsPath; }

// Siblings in the order of their paths, without building them where the names
// tell it: below one parent, paths differ only in the names.
bool PathAfter(const FolderNode& a, const FolderNode& b) {
  if (!a.nameIsPath && !b.nameIsPath) return a.name > b.name;
  return a.Path() > b.Path();
}

}  // namespace

std::u16string FolderNode::Path() const {
  std::vector<const FolderNode*> below;  // from this node up, without the one that starts the path
  size_t length = 0;
  const FolderNode* node = this;
  for (; !StartsPath(*node); node = node->parent) {
    below.push_back(node);
    length += node->name.size() + 1;
  }
  std::u16string path;
  path.reserve(node->name.size() + length);
  path = node->name;
  for (auto step = below.rbegin(); step != below.rend(); ++step) AppendName(path, (*step)->name);
  return path;
}

// Frees the subtree without recursion, so that a tree thousands of folders deep
// cannot exhaust the stack: walk down to a leaf, free it, step back up. The way
// back up is the parent link, which the walk itself sets on the way down, so a
// node whose link was never set (or set elsewhere) is freed just the same.
void FolderNode::ClearChildren() {
  FolderNode* node = this;
  for (;;) {
    if (!node->children.empty()) {
      auto first = node->children.begin();
      if (FolderNode* child = first->second.get()) {
        child->parent = node;
        node = child;
      } else {
        node->children.erase(first);
      }
      continue;
    }
    if (node == this) break;
    FolderNode* up = node->parent;
    up->children.erase(up->children.begin());  // `node`: its parent's first child, now without children
    node = up;
  }
}

void FolderNode::ResetForScan(std::u16string folder) {
  ClearChildren();
  if (parent == nullptr) {
    name = std::move(folder);
    nameIsPath = false;
  } else {
    // One of the parent's subfolders is filed by its name, anything else by the whole path.
    std::u16string below = parent->Path();
    AppendName(below, u"");
    const std::u16string_view rest = std::u16string_view(folder).substr(std::min(below.size(), folder.size()));
    const bool isSubfolder = folder.size() > below.size() && folder.starts_with(below) &&
                             rest.find(platform::kPathSeparator) == std::u16string_view::npos;
    nameIsPath = !isSubfolder;
    std::u16string newName = isSubfolder ? std::u16string(rest) : std::move(folder);
    if (newName != name) parent->children.Rename(*this, std::move(newName));
  }
  ownSize = 0;
  totalSize = 0;
  ownDiskSize = 0;
  totalDiskSize = 0;
  newestChange = 0;
  folderCount = 0;
  fileCount = 0;
  hasError = false;
  saturated = false;
  problem.reset();
  files.clear();
}

// Depth first without recursion; only marked subtrees can hold a problem, so
// an unmarked one is never entered, and only marked children are sorted.
const ScanProblem* FolderNode::FirstProblem() const {
  std::vector<const FolderNode*> stack{this};
  std::vector<const FolderNode*> marked;
  while (!stack.empty()) {
    const FolderNode* node = stack.back();
    stack.pop_back();
    if (node->problem) return node->problem.get();
    marked.clear();
    for (const auto& [childName, child] : node->children) {
      if (child->hasError) marked.push_back(child.get());
    }
    // Last in path order first onto the stack, so the first comes off first.
    std::sort(marked.begin(), marked.end(), [](const FolderNode* a, const FolderNode* b) { return PathAfter(*a, *b); });
    stack.insert(stack.end(), marked.begin(), marked.end());
  }
  return nullptr;
}

uint64_t FolderNode::Scan(bool ignoreErrors) {
  ScanOptions options;
  options.ignoreErrors = ignoreErrors;
  if (Scan(options).end != ScanOutcome::End::kComplete) throw 1;
  return totalSize;
}

ScanOutcome FolderNode::Scan(const ScanOptions& options) {
  const auto search = MakePlatformDirectorySearch();
  return Scan(options, *search);
}
