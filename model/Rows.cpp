// The rows of the results list read from a folder node, and their order.
#include "model/Rows.h"

#include <algorithm>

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
  rows.push_back(ListRow{u".", FormatGroupedSize(own), own, false, &folder});
  for (const auto& [path, child] : folder.children) {
    const uint64_t total = onDisk ? child->totalDiskSize : child->totalSize;
    rows.push_back(ListRow{path, FormatGroupedSize(total), total, child->hasError, child.get()});
  }
  return rows;
}

int CompareRows(const ListRow& a, const ListRow& b, RowOrder order) {
  if (order == RowOrder::kName) return CompareNamesNoCase(a.name, b.name);
  return a.bytes == b.bytes ? 0 : (a.bytes < b.bytes ? -1 : 1);
}

void SortRows(std::vector<ListRow>& rows, RowOrder order, bool descending) {
  std::stable_sort(rows.begin(), rows.end(), [order, descending](const ListRow& a, const ListRow& b) {
    return descending ? CompareRows(b, a, order) < 0 : CompareRows(a, b, order) < 0;
  });
}
