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
  uint64_t key;   // the number, or the name's first units after the shared part, case-folded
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

// The first four units of `name`, case-folded, as one number that orders as
// CompareNamesNoCase does; a name ends in zeros, below every unit.
uint64_t NameKey(std::u16string_view name) {
  uint64_t key = 0;
  for (size_t i = 0; i < 4; ++i) key = (key << 16) | (i < name.size() ? text::AsciiLower(name[i]) : 0u);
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
    const uint64_t key = !byName ? NumberKey(row, order) : ownFiles ? 0 : NameKey(tail(row));
    entries.push_back({key, static_cast<uint32_t>(i), ownFiles});
  }
  // Negative, 0 or positive, ascending; ties are left to the index.
  const auto compare = [&](const Entry& a, const Entry& b) -> int {
    if (a.ownFiles || b.ownFiles) return CompareRows(rows[a.index], rows[b.index], order);
    if (a.key != b.key) return a.key < b.key ? -1 : 1;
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
  std::vector<ListRow> sorted;
  sorted.reserve(rows.size());
  for (const size_t from : sortOrder) sorted.push_back(std::move(rows[from]));
  rows = std::move(sorted);
}

void SortRows(std::vector<ListRow>& rows, RowOrder order, bool descending) { PutInOrder(rows, RowSortOrder(rows, order, descending)); }
