// The scanned tree with its kept files in ncdu's JSON export format (version
// 1.2: what its -o writes and what ncdu and gdu read with -f), so a scan can be
// browsed in those tools.
#pragma once

#include <string>
#include <string_view>

#include "model/TreeExport.h"

struct FolderNode;

namespace model {

struct NcduExportOptions {
  std::string program = "tallyra-cli";
  std::string version;
  int64_t timestamp = 0;  // seconds since 1970-01-01 UTC, when the scan was made
  bool diskSizes = false;  // "dsize" of each file and folder itself (the scan counted disk usage)
};

// One document, written in pieces as it is made (never whole), without
// recursion: [1, 2, {metadata}, [{folder}, files..., [{subfolder} ...] ...]].
// A folder's own record holds no size of its files (ncdu adds them up); a
// folder that could not be read wholly carries "read_error". False when
// `write` ended it.
bool WriteNcduExport(const FolderNode& root, const NcduExportOptions& options, const ExportSink& write);

std::string NcduExport(const FolderNode& root, const NcduExportOptions& options);

}  // namespace model
