// A tree read from a file (a saved scan or another tool's export), and the
// streaming byte source both readers take.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "scan/FolderNode.h"

namespace savedscan {

// Hands out the next bytes of a file: how many were put in `buffer` (at most
// `capacity`), 0 at its end, -1 when it could not be read.
using ReadChunk = std::function<std::ptrdiff_t(char* buffer, size_t capacity)>;

// What a file tells about the scan besides its tree.
struct ScanInfo {
  std::u16string folder;       // the scanned folder, as the root's name
  int64_t scannedAt = 0;       // seconds since 1970-01-01 UTC; 0 when unknown
  std::string program;         // the program and its version that wrote it ("tallyra-cli 1.0.2", "ncdu 1.18")
  bool ignoreErrors = false;   // the scan's options, as far as the file tells them
  bool oneFileSystem = false;
  bool diskUsage = false;      // the sizes on disk were counted
  bool skipFolderLinks = false;
  bool followLinks = false;
  bool hasFiles = false;       // each folder's files are in the tree (FolderNode::files)
};

// A whole tree, or why there is none: never a part of one.
struct ReadResult {
  std::unique_ptr<FolderNode> root;  // null exactly when `error` is set
  ScanInfo info;
  std::string error;  // "FILE: what is wrong", UTF-8
  bool ok() const { return root != nullptr; }
};

// Opens `path` and tells from its first bytes whether it is a saved scan or an
// ncdu export, and reads it. A file that is neither is refused.
ReadResult OpenScanFile(const std::u16string& path);

// The bytes of a file, read in the pieces the reader asks for; -1 from Read
// and the system's code in `osError` when it cannot be read.
class FileChunks {
 public:
  explicit FileChunks(const std::u16string& path);
  ~FileChunks();
  FileChunks(const FileChunks&) = delete;
  FileChunks& operator=(const FileChunks&) = delete;

  bool opened() const { return m_file != nullptr; }
  int osError() const { return m_osError; }
  std::ptrdiff_t Read(char* buffer, size_t capacity);
  ReadChunk AsReader() {
    return [this](char* buffer, size_t capacity) { return Read(buffer, capacity); };
  }

 private:
  std::FILE* m_file = nullptr;
  int m_osError = 0;
};

// A name as a message shows it (UTF-8).
std::string Shown(const std::u16string& path);

}  // namespace savedscan
