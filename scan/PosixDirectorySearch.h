// The directory search on POSIX systems: readdir with the entry's own type,
// sizes by fstatat relative to the open folder, subfolders opened relative to
// their parent (so paths longer than PATH_MAX scan in full).
#pragma once

#include <cstddef>

#include "scan/DirectorySearch.h"

class PosixDirectorySearch final : public DirectorySearch {
 public:
  // At most `maxStreams` listings read the disk as they go; listings opened
  // deeper read their folder whole when they open and then hold at most one
  // descriptor for a moment, so a tree of any depth stays within the
  // process's descriptor limit. At least 1.
  explicit PosixDirectorySearch(size_t maxStreams = 64);

  std::unique_ptr<DirectoryListing> Open(const std::u16string& path, DirectoryListing* parent,
                                         std::u16string_view name) override;
  int LastError() const override { return m_lastError; }

  // Descriptors held by open listings now (for tests: 0 once every listing is closed).
  size_t OpenDescriptors() const { return m_descriptors; }

 private:
  friend class PosixListing;
  size_t m_maxStreams;
  size_t m_streams = 0;
  size_t m_descriptors = 0;
  int m_lastError = 0;
};
