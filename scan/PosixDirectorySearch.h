// The directory search on POSIX systems: the entry's own type from the
// listing, sizes by a stat relative to the open folder, the scanned folder
// opened by its path (component by component beyond PATH_MAX) and every
// folder below it relative to its parent's descriptor, never through a link.
#pragma once

#include <atomic>
#include <cstddef>

#include "scan/DirectorySearch.h"

class PosixListing;

class PosixDirectorySearch final : public DirectorySearch {
 public:
  // Ended listings keep their descriptor for their subfolders' opens, at most
  // this many at a time; the ones beyond reopen their folder by path when a
  // subfolder is opened, and check that it is still the folder they listed.
  static constexpr size_t kMostKeptDescriptors = 256;

  std::unique_ptr<DirectoryListing> Open(const std::u16string& path) override;
  std::unique_ptr<DirectoryListing> OpenSubfolder(DirectoryListing& parent, const std::u16string& path,
                                                  const FolderId& listed) override;
  int LastError() const override;
  bool ListsNamesOnce() const override { return true; }
  FolderId IdentityOf(const std::u16string& path) override;

  // For tests: listings open now (0 once every listing is closed), and the
  // most folder descriptors that were open at one time.
  size_t OpenListings() const { return m_open.load(); }
  size_t MostDescriptors() const { return m_mostDescriptors.load(); }

 private:
  friend class PosixListing;
  void DescriptorOpened();
  std::unique_ptr<PosixListing> Adopt(int fd);  // a listing over `fd`, which it then owns
  std::atomic<size_t> m_open{0};
  std::atomic<size_t> m_kept{0};  // ended listings that keep their descriptor
  std::atomic<size_t> m_descriptors{0};
  std::atomic<size_t> m_mostDescriptors{0};
};
