// The scans kept after each complete scan, in one folder the caller names: a
// file per scan named after the scanned folder (a hash of its path) and the
// scan's time, at most `perFolder` per scanned folder and `totalBytes` in all,
// the oldest going first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "savedscan/ScanFile.h"

namespace savedscan {

struct KeepLimits {
  size_t perFolder = 20;
  uint64_t totalBytes = 500ull * 1000 * 1000;
};

struct KeptScan {
  std::u16string path;
  int64_t madeAt = 0;  // seconds since 1970-01-01 UTC, from the file's name
  uint64_t bytes = 0;
};

// The kept scans of `scannedFolder` in `keepFolder`, newest first (all of
// them when `scannedFolder` is empty). A missing folder holds none.
std::vector<KeptScan> ListKeptScans(const std::u16string& keepFolder, const std::u16string& scannedFolder);

struct KeepResult {
  bool ok = false;
  std::u16string path;                 // the new kept scan
  std::string error;                   // when it could not be kept (the old ones stay as they were), UTF-8
  std::vector<std::u16string> removed; // the old kept scans the limits let go
};

// Keeps `root` (folders only) as a new file in `keepFolder`, made if missing,
// then removes the oldest kept scans beyond the limits; never the new one. A
// scan that cannot be written removes nothing.
KeepResult KeepScan(const std::u16string& keepFolder, const FolderNode& root, const ScanInfo& info,
                    const KeepLimits& limits = {});

// Removes every kept scan in `keepFolder` (other files stay); how many could
// not be removed, 0 when all went (or there were none).
size_t ForgetKeptScans(const std::u16string& keepFolder);

// The newest kept scan of `scannedFolder` made before `before`, or empty.
std::u16string NewestKeptBefore(const std::u16string& keepFolder, const std::u16string& scannedFolder, int64_t before);

}  // namespace savedscan
