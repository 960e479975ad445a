// The folder tree's own operations: freeing a subtree and starting a scan.
#include "scan/FolderNode.h"

#include <algorithm>
#include <vector>

#include "scan/DirectorySearch.h"

FolderNode::~FolderNode() { ClearChildren(); }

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
  if (parent != nullptr && folder != path) {
    parent->children.Rename(*this, std::move(folder));
  } else {
    path = std::move(folder);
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
    for (const auto& [childPath, child] : node->children) {
      if (child->hasError) marked.push_back(child.get());
    }
    // Last in path order first onto the stack, so the first comes off first.
    std::sort(marked.begin(), marked.end(), [](const FolderNode* a, const FolderNode* b) { return a->path > b->path; });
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
