// What the results list shows of one folder, row by row: the one definition
// the list, the reports, printing and tallyra-cli read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct FolderNode;

struct ListRow {
  std::u16string name;     // "." or the subfolder's full path, as shown
  std::u16string size;     // the size column's text: FormatGroupedSize(bytes)
  uint64_t bytes = 0;      // ownSize for ".", totalSize for a subfolder
  bool hasError = false;   // a subfolder that could not be read (wholly or in part): drawn red; "." never
  const FolderNode* node = nullptr;  // the subfolder; for "." the folder itself
  uint64_t diskBytes = 0;  // ownDiskSize for ".", totalDiskSize for a subfolder (0 unless the scan counted them)
  uint32_t files = 0;      // for ".": the files directly in the folder; for a subfolder: every file below it
  uint32_t folders = 0;    // for ".": 0 (its own files hold no folder); for a subfolder: every folder below it
  // For a subfolder its newestChange (seconds since 1970 UTC); for "." 0, unknown:
  // the tree keeps no time for a folder's own files apart from the rest.
  int64_t newestChange = 0;
  bool IsOwnFiles() const { return name == u"."; }
  // A file's own row (model/FileRows): the only row without a node.
  bool IsFile() const { return node == nullptr; }
};

// Which of a node's sizes the rows show.
enum class SizeKind {
  kApparent,  // ownSize and totalSize: the files' lengths
  kOnDisk,    // ownDiskSize and totalDiskSize: what a scan with disk usage counted
};

// The folder's rows, read from the tree once (the rows own no node): first "."
// with the folder's own files, then one row per child in the children's order.
std::vector<ListRow> Rows(const FolderNode& folder, SizeKind sizes = SizeKind::kApparent);

enum class RowOrder { kName, kSize, kFiles, kFolders, kDiskSize, kLastChange };

// Negative, 0 or positive: by name, CompareNamesNoCase of the shown names; by
// the others, their numbers (unknown change times, 0, before every known one).
int CompareRows(const ListRow& a, const ListRow& b, RowOrder order);

// The order of `rows` by one column (model/RowSort.cpp): entry i is the index
// in `rows` of the row that goes to place i. Rows that compare equal keep their
// order, and "." takes part like any other row. Each row's key is read once,
// so a hundred thousand rows sort in milliseconds.
std::vector<size_t> RowSortOrder(const std::vector<ListRow>& rows, RowOrder order, bool descending);
// Puts `rows` in `sortOrder` (from RowSortOrder).
void PutInOrder(std::vector<ListRow>& rows, const std::vector<size_t>& sortOrder);
// Both at once: sorts by one column, ascending or descending.
void SortRows(std::vector<ListRow>& rows, RowOrder order, bool descending);

// Which rows a report lists and how: the sizes the size column holds and the
// order. Every format of a report takes one, so that all of them agree.
struct RowSorting {
  std::optional<RowOrder> order;  // none: the tree's own order
  bool descending = false;
  SizeKind sizes = SizeKind::kApparent;  // also what kSize orders by
  bool withFiles = false;  // the folder's kept files as rows of their own, in place of "." (model::RowsWithFiles)
  bool operator==(const RowSorting&) const = default;
};

// Rows(folder, sorting.sizes), or with the files model::RowsWithFiles, in the sorting's order.
std::vector<ListRow> SortedRows(const FolderNode& folder, const RowSorting& sorting);
