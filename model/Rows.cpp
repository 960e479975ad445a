// The rows of the results list read from a folder node, and their order.
#include "model/Rows.h"

#include <algorithm>
#include <string>
#include <utility>

#include "model/FileRows.h"
#include "model/SizeFormat.h"
#include "model/SortCompare.h"
#include "scan/FolderNode.h"

std::vector<ListRow> Rows(const FolderNode& folder, SizeKind sizes) {
  const bool onDisk = sizes == SizeKind::kOnDisk;
  std::vector<ListRow> rows;
  rows.reserve(folder.children.size() + 1);
  // "." is the folder's own files, never a subfolder: a failed scan marks the
  // folder itself, but its own files are not what could not be read.
  const uint64_t own = onDisk ? folder.ownDiskSize : folder.ownSize;
  // The node counts every file below it; those of its subfolders are not its own.
  uint32_t ownFiles = folder.fileCount;
  for (const auto& entry : folder.children) ownFiles -= std::min(ownFiles, entry.second->fileCount);
  rows.push_back(
      ListRow{u".", FormatNodeSize(own, folder.saturated), own, false, &folder, folder.ownDiskSize, ownFiles, 0});
  // The tree keeps names: each child's path is the folder's, built once, and its name.
  const std::u16string folderPath = folder.Path();
  for (const auto& [name, child] : folder.children) {
    const uint64_t total = onDisk ? child->totalDiskSize : child->totalSize;
    std::u16string path = folderPath;
    AppendChildPath(path, *child);
    rows.push_back(ListRow{std::move(path), FormatNodeSize(total, child->saturated), total, child->hasError, child.get(),
                           child->totalDiskSize, child->fileCount, child->folderCount, child->newestChange});
  }
  return rows;
}

namespace {

template <typename Number>
int CompareNumbers(Number a, Number b) {
  return a == b ? 0 : (a < b ? -1 : 1);
}

}  // namespace

int CompareRows(const ListRow& a, const ListRow& b, RowOrder order) {
  switch (order) {
    case RowOrder::kName: return CompareNamesNoCase(a.name, b.name);
    case RowOrder::kSize: break;
    case RowOrder::kFiles: return CompareNumbers(a.files, b.files);
    case RowOrder::kFolders: return CompareNumbers(a.folders, b.folders);
    case RowOrder::kDiskSize: return CompareNumbers(a.diskBytes, b.diskBytes);
    case RowOrder::kLastChange: return CompareNumbers(a.newestChange, b.newestChange);
  }
  return CompareNumbers(a.bytes, b.bytes);
}

std::vector<ListRow> SortedRows(const FolderNode& folder, const RowSorting& sorting) {
  std::vector<ListRow> rows = sorting.withFiles ? model::RowsWithFiles(folder, sorting.sizes) : Rows(folder, sorting.sizes);
  if (sorting.order) SortRows(rows, *sorting.order, sorting.descending);
  return rows;
}
