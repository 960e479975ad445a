// Building a tree from a file's records, folder by folder in depth-first
// order, with the checks every reader needs: names that are names, parents
// that are open, counts that fit. Nothing recursive, so depth costs nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "scan/FolderNode.h"

namespace savedscan {

// What is wrong with the tree a file describes (caught by the reader, which
// puts the file's name before it).
struct TreeRefusal {
  std::string what;
};

// Refuses a scanned folder's path that is empty or holds a NUL.
void CheckRootName(std::u16string_view path);
// Refuses a name of a folder's entry (`what`: "a folder", "a file") that is
// empty, "." or "..", or holds a NUL, a "/" or the platform's separator.
void CheckName(std::u16string_view name, const FolderNode& folder, const char* what);

class TreeBuilder {
 public:
  explicit TreeBuilder(std::u16string rootPath);

  uint64_t Folders() const { return m_nodes.size(); }
  FolderNode& Current() { return *m_nodes.back(); }  // the folder added last

  // The next folder in depth-first order, whose parent came `distance`
  // folders before it (0 for the first, the root, whose name must be empty).
  FolderNode& Add(uint64_t distance, std::u16string name);
  // The root (first call, `name` ignored) or a subfolder of the open folder,
  // which it becomes; Leave closes it. False from Leave when none is open.
  FolderNode& Enter(std::u16string name);
  bool Leave();
  bool AnyOpen() const { return !m_open.empty(); }
  FolderNode& Open() { return *m_nodes[m_open.back()]; }
  size_t OpenDepth() const { return m_open.size() - 1; }  // of the open folder: 0 for the root

  // Files directly in the folder added last, or the open one (counted, whether or
  // not they are kept), held in its fileCount until Finish adds the counts up.
  void SetOwnFiles(uint64_t files);
  void AddOwnFiles(uint64_t files);

  // Adds sizes, counts, marks and times up the tree and hands it out.
  std::unique_ptr<FolderNode> Finish();

 private:
  FolderNode& Attach(size_t parentIndex, std::u16string name);

  std::unique_ptr<FolderNode> m_root;
  std::vector<FolderNode*> m_nodes;  // depth-first order
  std::vector<size_t> m_open;        // the chain of folders from the root to the one a child may join
};

}  // namespace savedscan
