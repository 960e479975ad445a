// The directory search on POSIX systems: the entry's own type from the
// listing, sizes by a stat relative to the open folder, folders opened by
// their full path (component by component beyond PATH_MAX).
#pragma once

#include <atomic>
#include <cstddef>

#include "scan/DirectorySearch.h"

class PosixDirectorySearch final : public DirectorySearch {
 public:
  std::unique_ptr<DirectoryListing> Open(const std::u16string& path) override;
  int LastError() const override;
  FolderId IdentityOf(const std::u16string& path) override;

  // Listings open now (for tests: 0 once every listing is closed).
  size_t OpenListings() const { return m_open.load(); }

 private:
  friend class PosixListing;
  std::atomic<size_t> m_open{0};
};
