#include "savedscan/Comparison.h"

#include <algorithm>
#include <limits>

#include "core/Text.h"
#include "savedscan/ScanFile.h"

namespace savedscan {

int64_t SignedChange(uint64_t a, uint64_t b) {
  constexpr uint64_t kMost = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  if (b >= a) return static_cast<int64_t>(std::min(b - a, kMost));
  const uint64_t less = a - b;
  return less > kMost ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(less);
}

const FolderChange* Comparison::ChangeOf(const FolderNode& node) const {
  const auto found = m_changes.find(&node);
  return found == m_changes.end() ? nullptr : &found->second;
}

const std::vector<VanishedFolder>& Comparison::VanishedUnder(const FolderNode& node) const {
  static const std::vector<VanishedFolder> kNone;
  const auto found = m_vanished.find(&node);
  return found == m_vanished.end() ? kNone : found->second;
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
      FolderChange& change = out.m_changes[pair.now];
      change.isNew = pair.then == nullptr;
      change.bytes = SignedChange(pair.then ? total(*pair.then) : 0, total(*pair.now));
      change.ownBytes = SignedChange(pair.then ? own(*pair.then) : 0, own(*pair.now));
      for (const auto& child : pair.now->children) {
        const FolderNode* then = nullptr;
        if (pair.then) {
          const auto found = pair.then->children.find(child.first);
          if (found != pair.then->children.end()) then = found->second.get();
        }
        stack.push_back({child.second.get(), then});
      }
      if (!pair.then) continue;
      for (const auto& child : pair.then->children) {
        if (pair.now->children.count(child.first) != 0) continue;
        const FolderNode& gone = *child.second;
        out.m_vanished[pair.now].push_back(
            {gone.name, total(gone), SignedChange(total(gone), 0), gone.folderCount, gone.fileCount});
      }
      if (auto found = out.m_vanished.find(pair.now); found != out.m_vanished.end()) {
        std::sort(found->second.begin(), found->second.end(),
                  [](const VanishedFolder& a, const VanishedFolder& b) { return a.name < b.name; });
      }
    }
    out.m_total = out.m_changes[&now].bytes;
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
