// The scanned tree for other programs: CSV (RFC 4180) and JSON, every folder
// down to a given depth below the scanned one. Layout and schema: docs/formats.md.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "model/Rows.h"

struct FolderNode;

namespace model {

struct TreeExportOptions {
  // Folders below the scanned one to include: 0 the scanned folder alone, 1 it
  // and its subfolders (what the text report lists), and so on.
  unsigned depth = 1;
  // Each folder's subfolders in this order (by size: the sizes it names).
  RowSorting sorting;
  // Also the sizes on disk (the scan counted disk usage): a size_on_disk column
  // after size, a "size_on_disk" key after "size".
  bool diskSizes = false;
  // Also the kept files (ScanOptions::keepFiles) of each folder above the
  // depth, after its subfolders, in the sorting's order: CSV gets a last
  // column type ("folder" or "file"), JSON a "type" key and the files in
  // "children" (with "changed", seconds since 1970, for a file).
  bool files = false;
};

// Where an export goes: its bytes in order, piece by piece as they are made
// (the document is never held whole). False ends the export there.
using ExportSink = std::function<bool(std::string_view)>;

// One record per folder, depth first, each folder before its subfolders:
// path,depth,size,[size_on_disk,]own_size,folders,files,error; CR LF line ends. Names come out
// as the bytes they have on disk (a name that is not UTF-8 stays so).
// False when `write` ended it.
bool WriteTreeCsv(const FolderNode& root, const TreeExportOptions& options, const ExportSink& write);

// One JSON document: the scanned folder as an object whose "children" list its
// subfolders, down to the depth (a folder at the depth has no "children"). Text is UTF-8; a byte of a name that is not UTF-8 is written as
// the escaped lone surrogate U+DC80..U+DCFF that stands for it.
// False when `write` ended it.
bool WriteTreeJson(const FolderNode& root, const TreeExportOptions& options, const ExportSink& write);

// A JSON string of UTF-16 text: valid pairs and characters as UTF-8, a lone
// surrogate (a byte that was not UTF-8) and control characters escaped.
void AppendJsonString(std::string& out, const std::u16string& value);

// The same documents as one string.
std::string TreeCsv(const FolderNode& root, const TreeExportOptions& options);
std::string TreeJson(const FolderNode& root, const TreeExportOptions& options);

}  // namespace model
