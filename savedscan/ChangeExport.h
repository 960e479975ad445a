// The tree compared with an earlier scan, for other programs: the CSV and JSON
// of model/TreeExport with each folder's change, and the folders that went as
// records of their own (layout in docs/formats.md).
#pragma once

#include "model/TreeExport.h"
#include "savedscan/Comparison.h"

namespace savedscan {

// CSV: path,depth,size,[size_on_disk,]own_size,folders,files,error,change,status
// (status "new", "vanished" or "" for a folder both scans had); a folder's
// vanished subfolders follow its other subfolders, each with size 0 and its
// negative change. JSON: the same keys in each object, the vanished folders in
// their folder's "children". Kept files are not listed. False when `write` ended it.
bool WriteChangeCsv(const FolderNode& root, const Comparison& changes, const model::TreeExportOptions& options,
                    const model::ExportSink& write);
bool WriteChangeJson(const FolderNode& root, const Comparison& changes, const model::TreeExportOptions& options,
                     const model::ExportSink& write);

}  // namespace savedscan
