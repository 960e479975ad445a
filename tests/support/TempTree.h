// A folder tree made on disk for one test and removed after it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TempTree {
 public:
  TempTree();   // a fresh empty folder in the temporary folder
  ~TempTree();  // removes it with everything below it
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::u16string& Root() const { return m_root; }
  // Root, a separator and `relative`, whose "/" become the platform's separator.
  std::u16string Path(std::u16string_view relative) const;
  void Folder(std::u16string_view relative);                // with every folder above it
  void File(std::u16string_view relative, uint64_t size);  // a sparse file of that size, folders above made
  // Sets the modification time of the file or folder `relative` ("" for the
  // root), in seconds since 1970-01-01 UTC, without following a link.
  void SetChanged(std::u16string_view relative, int64_t seconds);
  // `depth` nested folders named `name` below `relative` (a folder that exists);
  // returns the deepest one's path. Works beyond the platform's usual path length.
  std::u16string Chain(std::u16string_view relative, int depth, std::u16string_view name);

 private:
  void RemoveTree();
  std::u16string m_root;
};
