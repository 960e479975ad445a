/*
 * Turns a folder's kept files, or the largest files and file types found below it, into the
 * ListRow records the list also uses for folders. Each row carries a null node, which marks it as
 * no folder. The combined view takes the subfolder rows first and appends the file rows.
 */
#include "model/FileRows.h"

#include <algorithm>
#include <iterator>

#include "model/FileViews.h"
#include "model/SizeFormat.h"
#include "scan/FolderNode.h"

namespace model {

std::vector<ListRow> FileRows(const FolderNode& folder, const std::u16string& folderPath, const RowSorting& sorting) {
  std::vector<ListRow> rows;
  rows.reserve(folder.files.size());
  for (size_t i = 0; i < folder.files.size(); ++i) {
    const KeptFile file = folder.files[i];
    std::u16string path = folderPath;
    AppendName(path, file.name);
    // The chosen figure fills both the text and the sortable bytes: a 1000-byte file taking 4096
    // on disk gives 4096 in both under kOnDisk.
    const uint64_t shown = sorting.sizes == SizeKind::kOnDisk ? file.allocated : file.size;
    rows.push_back(ListRow{std::move(path), FormatGroupedSize(shown), shown, false, nullptr, file.allocated, 1, 0,
                           file.changed});
  }
  if (sorting.order) SortRows(rows, *sorting.order, sorting.descending);
  return rows;
}

std::vector<ListRow> LargestFileRows(const FolderNode& top, size_t count) {
  std::vector<ListRow> rows;
  for (LargestFile& file : LargestFiles(top, count)) {
    rows.push_back(ListRow{std::move(file.path), FormatGroupedSize(file.size), file.size, false, nullptr, file.sizeOnDisk, 1, 0,
                           file.changed});
  }
  return rows;
}

std::vector<ListRow> FileTypeRows(const FolderNode& top) {
  std::vector<ListRow> rows;
  for (FileType& type : FileTypes(top)) {
    // A type's sum stops at the largest value, as a folder's does.
    rows.push_back(ListRow{std::move(type.extension), FormatNodeSize(type.size, type.size == UINT64_MAX), type.size, false,
                           nullptr, type.sizeOnDisk, static_cast<uint32_t>(std::min<uint64_t>(type.files, UINT32_MAX)), 0, 0});
  }
  return rows;
}

std::vector<ListRow> RowsWithFiles(const FolderNode& folder, SizeKind sizes) {
  std::vector<ListRow> rows = Rows(folder, sizes);
  // The folder's own-files row would count again the files listed one by one below, so it goes.
  if (!rows.empty() && rows.front().IsOwnFiles()) rows.erase(rows.begin());
  RowSorting listingOrder;
  listingOrder.sizes = sizes;
  std::vector<ListRow> files = FileRows(folder, folder.Path(), listingOrder);
  rows.insert(rows.end(), std::make_move_iterator(files.begin()), std::make_move_iterator(files.end()));
  return rows;
}

}  // namespace model
