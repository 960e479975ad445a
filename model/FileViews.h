// What the kept files (ScanOptions::keepFiles) tell of a folder and all below
// it: its largest files, and its file types. Both walk the tree without
// recursion, so any depth is fine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct FolderNode;

namespace model {

struct LargestFile {
  std::u16string path;
  uint64_t size = 0;
  uint64_t sizeOnDisk = 0;  // as FolderFiles keeps it
  int64_t changed = 0;
};

// The `count` largest files in and below `top`, largest first; files of the
// same size by path (code units), so the answer is the same for every scan of
// the same tree.
std::vector<LargestFile> LargestFiles(const FolderNode& top, size_t count);

struct FileType {
  // The extension as ".jpg", folded to lower case (ASCII, Latin-1, Greek and
  // Cyrillic letters: the same names Windows takes for one); empty for the
  // files without an extension.
  std::u16string extension;
  uint64_t size = 0;
  uint64_t files = 0;
  uint64_t sizeOnDisk = 0;
};

// The extension of a file name as Windows reads it: from the last dot on, when
// something follows that dot (".profile" is one); empty otherwise.
std::u16string_view ExtensionOf(std::u16string_view name);

// The extensions of the files in and below `top`, largest total size first
// (then most files, then by extension); sums stop at 2^64 - 1.
std::vector<FileType> FileTypes(const FolderNode& top);

}  // namespace model
