// Tallyra's own saved scan: the folder tree (and, when asked, each folder's
// files) in a small, versioned, zlib-compressed file (layout in docs/formats.md).
// Written and read as a stream, without recursion, so its size and depth are
// bounded only by the disk.
#pragma once

#include <string>
#include <string_view>

#include "savedscan/ScanFile.h"
#include "textfile/LinesFile.h"

namespace savedscan {

// The first bytes of every saved scan, and the version this program writes and reads.
inline constexpr std::string_view kMagic{"TALLYSCN", 8};
inline constexpr unsigned kFormatVersion = 1;

struct SaveOptions {
  ScanInfo info;              // folder is taken from the root; hasFiles from `files`
  bool files = false;         // also each folder's kept files
};

// The saved scan, piece by piece as it is made (never whole). False when `write` ended it.
bool WriteSavedScan(const FolderNode& root, const SaveOptions& options,
                    const std::function<bool(std::string_view)>& write);

// Writes the saved scan as the file `path`, through a temporary file in the
// same folder renamed over `path` only once it is whole (textfile/LinesFile).
linesfile::WriteResult SaveScanFile(const std::u16string& path, const FolderNode& root, const SaveOptions& options);

// Reads a saved scan from `read`; `fileName` names it in messages.
ReadResult ReadSavedScan(const ReadChunk& read, const std::u16string& fileName);

}  // namespace savedscan
