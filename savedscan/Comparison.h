// What changed between two scans of one folder: per folder of the later tree
// the signed change of its size ("new" where the earlier tree lacks it), and
// the folders the earlier tree had that the later one lacks.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "scan/FolderNode.h"

namespace savedscan {

struct FolderChange {
  bool isNew = false;     // the earlier scan had no such folder (then `bytes` is its whole size)
  int64_t bytes = 0;      // total size now minus then, held within int64
  int64_t ownBytes = 0;   // the same for the folder's own files (the "." row)
};

// A folder of the earlier scan with no counterpart now, below one that has
// one; what was below it is gone with it.
struct VanishedFolder {
  std::u16string name;
  uint64_t size = 0;      // its size then
  int64_t change = 0;     // minus that size
  uint32_t folders = 0;   // then
  uint32_t files = 0;
};

class Comparison {
 public:
  // Null for a node that is not in the compared tree.
  const FolderChange* ChangeOf(const FolderNode& node) const;
  // The earlier scan's folders directly below `node` that are gone, by name; empty when none.
  const std::vector<VanishedFolder>& VanishedUnder(const FolderNode& node) const;
  int64_t TotalChange() const { return m_total; }

 private:
  friend struct Comparer;
  // Sorted by node, looked up by halving: made in one pass and one sort, a
  // third of the time a hashed map takes to fill with a hundred thousand folders.
  std::vector<std::pair<const FolderNode*, FolderChange>> m_changes;
  std::vector<std::pair<const FolderNode*, std::vector<VanishedFolder>>> m_vanished;
  int64_t m_total = 0;
};

// Which sizes to compare.
enum class ComparedSizes { kLength, kOnDisk };

struct ComparisonResult {
  Comparison comparison;
  std::string error;  // set when the trees are of different folders (both named), UTF-8
  bool ok() const { return error.empty(); }
};

// Compares `now` with `earlier`, both whole trees of the same folder (the
// roots' names equal; on Windows in any case of ASCII letters). Walks both
// once, without recursion.
ComparisonResult CompareTrees(const FolderNode& earlier, const FolderNode& now,
                              ComparedSizes sizes = ComparedSizes::kLength);

// b - a held within int64 (the most it can say either way).
int64_t SignedChange(uint64_t a, uint64_t b);

}  // namespace savedscan
