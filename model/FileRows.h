// A folder's kept files as rows, for reports that list files after the
// subfolders of their folder (tallyra-cli --files).
#pragma once

#include <string>
#include <vector>

#include "model/Rows.h"

struct FolderNode;

namespace model {

// One row per file kept directly in `folder` (whose path is `folderPath`):
// name the file's full path, its size (the sizing's kind), size on disk, last
// change, node null, files 1; in the sorting's order, listing order without one.
std::vector<ListRow> FileRows(const FolderNode& folder, const std::u16string& folderPath, const RowSorting& sorting);

// What the list shows of a folder with its files: the subfolders' rows
// (Rows without ".") and then one row per kept file, in listing order; a file's
// row is the one with no node (ListRow::IsFile).
std::vector<ListRow> RowsWithFiles(const FolderNode& folder, SizeKind sizes = SizeKind::kApparent);

// The views of the files in and below a folder as rows the list shows and
// sorts like any other, largest first. The largest files (LargestFiles): name
// the path, its size, size on disk and last change, files 1, no node. The
// file types (FileTypes): name the extension (empty for files without one),
// the total size, size on disk and number of files, no node, no change time.
std::vector<ListRow> LargestFileRows(const FolderNode& top, size_t count);
std::vector<ListRow> FileTypeRows(const FolderNode& top);

}  // namespace model
