/*
 * Pairs two folder trees by name from their roots down, and records for each folder of the later
 * tree how its size changed, plus the earlier subfolders with no counterpart. CompareTrees refuses
 * roots with different paths; otherwise Comparer::Run fills the Comparison and sorts both its
 * lists, which the lookups rely on. The result points at nodes of the later tree, so that tree
 * must outlive it; vanished folders are copied, so the earlier one need not.
 */
#include "savedscan/Comparison.h"

#include <algorithm>
#include <limits>

#include "core/Text.h"
#include "savedscan/ScanFile.h"

namespace savedscan {

// Takes the smaller from the larger while both are unsigned, so nothing wraps: from 10 to 4, less
// is 6 and the result -6. A drop of 2^63 or more becomes the int64 minimum, which negating a
// positive int64 could not reach.
int64_t SignedChange(uint64_t a, uint64_t b) {
  constexpr uint64_t kMost = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  if (b >= a) return static_cast<int64_t>(std::min(b - a, kMost));
  const uint64_t less = a - b;
  return less > kMost ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(less);
}

namespace {

template <typename Pairs>
auto Find(const Pairs& pairs, const FolderNode& node) {
  // Halving by node address needs pairs sorted with kByNode. lower_bound may stop at a neighbour
  // or at the end, hence the check for the very node.
  const auto found = std::lower_bound(pairs.begin(), pairs.end(), &node,
                                      [](const auto& pair, const FolderNode* key) { return pair.first < key; });
  return found != pairs.end() && found->first == &node ? &found->second : nullptr;
}

constexpr auto kByNode = [](const auto& a, const auto& b) { return a.first < b.first; };

}  // namespace

const FolderChange* Comparison::ChangeOf(const FolderNode& node) const { return Find(m_changes, node); }

const std::vector<VanishedFolder>& Comparison::VanishedUnder(const FolderNode& node) const {
  // Static, so the reference returned for a node without an entry stays valid.
  static const std::vector<VanishedFolder> kNone;
  const std::vector<VanishedFolder>* found = Find(m_vanished, node);
  return found ? *found : kNone;
}

struct Comparer {
  static void Run(const FolderNode& earlier, const FolderNode& now, ComparedSizes sizes, Comparison& out) {
    const bool disk = sizes == ComparedSizes::kOnDisk;
    const auto total = [disk](const FolderNode& node) { return disk ? node.totalDiskSize : node.totalSize; };
    const auto own = [disk](const FolderNode& node) { return disk ? node.ownDiskSize : node.ownSize; };
    out.m_changes.reserve(static_cast<size_t>(now.folderCount) + 1);
    struct Pair {
      const FolderNode* now;
      const FolderNode* then;  // null: new
    };
    std::vector<Pair> stack{{&now, &earlier}};
    while (!stack.empty()) {
      const Pair pair = stack.back();
      stack.pop_back();
      FolderChange change;
      change.isNew = pair.then == nullptr;
      change.bytes = SignedChange(pair.then ? total(*pair.then) : 0, total(*pair.now));
      change.ownBytes = SignedChange(pair.then ? own(*pair.then) : 0, own(*pair.now));
      out.m_changes.emplace_back(pair.now, change);
      size_t matched = 0;
      for (const auto& child : pair.now->children) {
        const FolderNode* then = nullptr;
        if (pair.then) {
          const auto found = pair.then->children.find(child.first);
          if (found != pair.then->children.end()) {
            then = found->second.get();
            ++matched;
          }
        }
        // Below a new folder then stays null, so its whole subtree is marked new.
        stack.push_back({child.second.get(), then});
      }
      // Only when some earlier subfolder found no counterpart are they looked up again.
      if (!pair.then || matched == pair.then->children.size()) continue;
      std::vector<VanishedFolder> gone;
      for (const auto& child : pair.then->children) {
        if (pair.now->children.count(child.first) != 0) continue;
        const FolderNode& node = *child.second;
        // The walk does not go below a vanished folder, so only the topmost one is recorded.
        gone.push_back({node.name, total(node), SignedChange(total(node), 0), node.folderCount, node.fileCount});
      }
      std::sort(gone.begin(), gone.end(), [](const VanishedFolder& a, const VanishedFolder& b) { return a.name < b.name; });
      out.m_vanished.emplace_back(pair.now, std::move(gone));
    }
    // The walk appends in visiting order, so sorting has to wait until the stack is empty.
    std::sort(out.m_changes.begin(), out.m_changes.end(), kByNode);
    std::sort(out.m_vanished.begin(), out.m_vanished.end(), kByNode);
    out.m_total = SignedChange(total(earlier), total(now));
  }
};

ComparisonResult CompareTrees(const FolderNode& earlier, const FolderNode& now, ComparedSizes sizes) {
  ComparisonResult result;
  const std::u16string then = earlier.Path();
  const std::u16string current = now.Path();
#ifdef _WIN32
  const bool same = text::AsciiUpper(then) == text::AsciiUpper(current);
#else
  const bool same = then == current;
#endif
  if (!same) {
    result.error = "the earlier scan is of \"" + Shown(then) + "\", not of \"" + Shown(current) + "\"";
    return result;
  }
  Comparer::Run(earlier, now, sizes, result.comparison);
  return result;
}

}  // namespace savedscan
