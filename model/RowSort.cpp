// The rows' order by one column. A sort of many rows compares each row many
// times: the rows (each with two strings) are large and lie apart, so each row's
// key is read once into a small entry, and the entries are sorted.
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

#include "core/Text.h"
#include "model/Rows.h"
#include "model/SortCompare.h"

namespace {

struct Entry {
  // The number, or the name's first eight units after the shared part, case-folded:
  // names that differ there never reach their rows.
  uint64_t key;
  uint64_t key2;
  uint32_t index;  // in the rows; ties keep this order
  bool ownFiles;   // ".": compared by whole names (the shared part is the subfolders')
};

// How many leading units every name but "." has in common. A subfolder's name is
// the shown folder's path and its own name: that shared path decides no
// comparison, and comparing the names after it orders them the same.
size_t SharedNameLength(const std::vector<ListRow>& rows) {
  const ListRow* first = nullptr;
  size_t shared = 0;
  for (const ListRow& row : rows) {
    if (row.IsOwnFiles()) continue;
    if (first == nullptr) {
      first = &row;
      shared = row.name.size();
      continue;
    }
    const auto [end, unused] = std::mismatch(first->name.begin(), first->name.begin() + static_cast<std::ptrdiff_t>(shared),
                                             row.name.begin(), row.name.end());
    shared = static_cast<size_t>(end - first->name.begin());
  }
  return shared;
}

// Four units of `name` from `from` on, case-folded, as one number that orders as
// CompareNamesNoCase does; a name ends in zeros, below every unit.
uint64_t NameKey(std::u16string_view name, size_t from) {
  uint64_t key = 0;
  for (size_t i = from; i < from + 4; ++i) key = (key << 16) | (i < name.size() ? text::AsciiLower(name[i]) : 0u);
  return key;
}

uint64_t NumberKey(const ListRow& row, RowOrder order) {
  switch (order) {
    case RowOrder::kName: break;
    case RowOrder::kSize: return row.bytes;
    case RowOrder::kFiles: return row.files;
    case RowOrder::kFolders: return row.folders;
    case RowOrder::kDiskSize: return row.diskBytes;
    // Signed seconds: the sign bit turned, negative times order below positive ones.
    case RowOrder::kLastChange: return static_cast<uint64_t>(row.newestChange) ^ (uint64_t{1} << 63);
  }
  return 0;
}

}  // namespace

std::vector<size_t> RowSortOrder(const std::vector<ListRow>& rows, RowOrder order, bool descending) {
  const bool byName = order == RowOrder::kName;
  const size_t shared = byName ? SharedNameLength(rows) : 0;
  const auto tail = [&](const ListRow& row) { return std::u16string_view(row.name).substr(shared); };
  std::vector<Entry> entries;
  entries.reserve(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const ListRow& row = rows[i];
    const bool ownFiles = byName && row.IsOwnFiles();
    Entry entry{!byName ? NumberKey(row, order) : 0, 0, static_cast<uint32_t>(i), ownFiles};
    if (byName && !ownFiles) {
      entry.key = NameKey(tail(row), 0);
      entry.key2 = NameKey(tail(row), 4);
    }
    entries.push_back(entry);
  }
  // Negative, 0 or positive, ascending; ties are left to the index.
  const auto compare = [&](const Entry& a, const Entry& b) -> int {
    if (a.ownFiles || b.ownFiles) return CompareRows(rows[a.index], rows[b.index], order);
    if (a.key != b.key) return a.key < b.key ? -1 : 1;
    if (a.key2 != b.key2) return a.key2 < b.key2 ? -1 : 1;
    return byName ? CompareNamesNoCase(tail(rows[a.index]), tail(rows[b.index])) : 0;
  };
  std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
    const int compared = descending ? compare(b, a) : compare(a, b);
    return compared != 0 ? compared < 0 : a.index < b.index;
  });
  std::vector<size_t> sorted;
  sorted.reserve(entries.size());
  for (const Entry& entry : entries) sorted.push_back(entry.index);
  return sorted;
}

void PutInOrder(std::vector<ListRow>& rows, const std::vector<size_t>& sortOrder) {
  // In place, one cycle of the permutation after another: a second vector of
  // the rows would be megabytes of fresh pages to touch.
  std::vector<bool> placed(rows.size());
  for (size_t start = 0; start < rows.size(); ++start) {
    if (placed[start]) continue;
    ListRow first = std::move(rows[start]);
    size_t to = start;
    for (size_t from = sortOrder[to]; from != start; from = sortOrder[to]) {
      rows[to] = std::move(rows[from]);
      placed[to] = true;
      to = from;
    }
    rows[to] = std::move(first);
    placed[to] = true;
  }
}

void SortRows(std::vector<ListRow>& rows, RowOrder order, bool descending) { PutInOrder(rows, RowSortOrder(rows, order, descending)); }
