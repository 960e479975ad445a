// POSIX directory search: listings over open folder descriptors.
//
// Why it looks the way it does:
// - the entry's type from readdir (d_type) tells folders without a stat; only
//   files (and entries of unknown type) are stat'ed, relative to the open folder
//   and without following links, so a symbolic link counts as a file. A stat
//   that fails for any reason but the entry having vanished (a folder whose
//   names can be listed but not searched) is the entry's error: its size is
//   unknown, and counting it as 0 would pass a wrong total for a right one;
// - a subfolder is opened with openat on its parent's descriptor, never by its
//   full path, so depth is not bounded by PATH_MAX;
// - each level of the walk keeps its listing open while its subfolders are
//   scanned. The first levels stream from the disk; deeper ones read their
//   folder whole at once and let go of the descriptor while a subfolder is
//   open, reopening it (relative to the nearest open ancestor, identity
//   checked) only when another subfolder needs it. One descriptor per level
//   would otherwise hit the usual limit of 1024 long before a deep tree ends.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "core/Text.h"
#include "scan/PosixDirectorySearch.h"

namespace {

constexpr int kOpenFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// UTF-8 bytes to UTF-16 in a buffer that is reused from entry to entry.
void AssignName(std::u16string& out, const char* bytes) {
  const size_t length = std::strlen(bytes);
  bool ascii = true;
  for (size_t i = 0; i < length && ascii; ++i) ascii = static_cast<unsigned char>(bytes[i]) < 0x80;
  if (!ascii) {
    out = text::FromUtf8(std::string_view(bytes, length));
    return;
  }
  out.resize(length);
  for (size_t i = 0; i < length; ++i) out[i] = static_cast<char16_t>(bytes[i]);
}

// The folder the user named: by its path, or component by component when the
// path is too long for one call.
int OpenTopFolder(const std::string& path) {
  int fd = open(path.c_str(), kOpenFolderFlags);
  if (fd >= 0 || errno != ENAMETOOLONG) return fd;
  fd = open(path[0] == '/' ? "/" : ".", kOpenFolderFlags);
  size_t start = 0;
  while (fd >= 0 && start < path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) {
      const std::string component = path.substr(start, end - start);
      const int next = openat(fd, component.c_str(), kOpenFolderFlags);
      close(fd);
      fd = next;
    }
    start = end + 1;
  }
  return fd;
}

FolderId IdentityOf(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0 || st.st_ino == 0) return FolderId{};  // an inode of 0 tells nothing
  return FolderId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), true};
}

}  // namespace

class PosixListing final : public DirectoryListing {
 public:
  PosixListing(PosixDirectorySearch& search, PosixListing* parent, std::string name, FolderId id)
      : m_search(search), m_parent(parent), m_name(std::move(name)), m_id(id) {}

  ~PosixListing() override {
    if (m_dir) {
      closedir(m_dir);
      --m_search.m_streams;
      --m_search.m_descriptors;
    }
    DropDescriptor();
  }

  // Takes `fd` over and reads the first entry; false when the folder lists
  // nothing or cannot be read at all (LastError() tells why, 0 for nothing listed).
  bool Start(int fd) {
    if (m_search.m_streams < m_search.m_maxStreams) {
      m_dir = fdopendir(fd);
      if (!m_dir) {
        m_error = errno;
        close(fd);
        return false;
      }
      ++m_search.m_streams;
      ++m_search.m_descriptors;
      m_pending = true;
      return ReadOne(m_dir, m_current, m_error) == Step::kEntry;
    }
    // Deep level: read the folder whole, keep one descriptor for opening subfolders.
    m_fd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (m_fd >= 0) ++m_search.m_descriptors;
    DIR* dir = fdopendir(fd);
    if (!dir) {
      m_error = errno;
      close(fd);
      return false;
    }
    Raw raw;
    while ((m_end = ReadOne(dir, raw, m_error)) == Step::kEntry) m_stored.push_back(raw);
    closedir(dir);
    return !m_stored.empty();
  }

  Step Next(DirectoryEntry& entry) override {
    if (m_dir) {
      if (m_pending) {
        m_pending = false;
      } else {
        const Step step = ReadOne(m_dir, m_current, m_error);
        if (step != Step::kEntry) return step;
      }
      return Fill(m_current, entry);
    }
    if (m_nextStored == m_stored.size()) return m_end;
    return Fill(m_stored[m_nextStored++], entry);
  }

  FolderId Identity() const override { return m_id; }
  int LastError() const override { return m_error; }

  // A descriptor of this folder for opening a subfolder, or -1 with errno set.
  int Descriptor() {
    if (m_dir) return dirfd(m_dir);
    if (m_fd >= 0) return m_fd;
    std::vector<PosixListing*> chain;  // from this folder up to below the nearest ancestor with a descriptor
    PosixListing* holder = this;
    while (holder && !holder->m_dir && holder->m_fd < 0) {
      chain.push_back(holder);
      holder = holder->m_parent;
    }
    if (!holder) {
      errno = ENOENT;
      return -1;
    }
    int fd = holder->Descriptor();
    bool owned = false;
    for (auto it = chain.rbegin(); it != chain.rend() && fd >= 0; ++it) {
      const int next = openat(fd, (*it)->m_name.c_str(), kOpenFolderFlags | O_NOFOLLOW);
      if (owned) close(fd);
      fd = next;
      owned = true;
    }
    if (fd < 0) return -1;
    if (m_id.known && !IdentityOf(fd).SameFolder(m_id)) {
      close(fd);  // the folder was moved or replaced meanwhile: the one listed is gone from here
      errno = ENOENT;
      return -1;
    }
    m_fd = fd;
    ++m_search.m_descriptors;
    return m_fd;
  }

  // After a subfolder has been opened: a deep level needs no descriptor until the next one.
  void SubfolderOpened() {
    if (!m_dir) DropDescriptor();
  }

 private:
  struct Raw {
    std::string name;
    bool isDirectory = false;
    uint64_t size = 0;
    int error = 0;
  };

  // One entry from `dir`: its type from the listing, or lstat-like when the
  // listing does not tell; a file's size relative to the open folder. A
  // failed readdir leaves its errno in `listingError`.
  static Step ReadOne(DIR* dir, Raw& raw, int& listingError) {
    errno = 0;
    const dirent* d = readdir(dir);
    if (!d) {
      if (errno == 0) return Step::kEnd;
      listingError = errno;
      return Step::kError;
    }
    raw.name.assign(d->d_name);
    raw.isDirectory = d->d_type == DT_DIR;
    raw.size = 0;
    raw.error = 0;
    if (!raw.isDirectory) {
      struct stat st;
      if (fstatat(dirfd(dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        raw.isDirectory = S_ISDIR(st.st_mode);
        if (!raw.isDirectory) raw.size = static_cast<uint64_t>(st.st_size);
      } else if (errno != ENOENT) {
        raw.error = errno;
      }
      // An entry that vanished between readdir and fstatat stays a file of size 0.
    }
    return Step::kEntry;
  }

  Step Fill(const Raw& raw, DirectoryEntry& entry) {
    AssignName(m_nameBuffer, raw.name.c_str());
    entry.name = m_nameBuffer;
    entry.isDirectory = raw.isDirectory;
    entry.size = raw.size;
    entry.error = raw.error;
    return Step::kEntry;
  }

  void DropDescriptor() {
    if (m_fd < 0) return;
    close(m_fd);
    m_fd = -1;
    --m_search.m_descriptors;
  }

  PosixDirectorySearch& m_search;
  PosixListing* m_parent;
  std::string m_name;  // relative to the parent (UTF-8 bytes as on disk)
  FolderId m_id;
  // Streaming level.
  DIR* m_dir = nullptr;
  Raw m_current;
  bool m_pending = false;
  // Deep level.
  int m_fd = -1;
  std::vector<Raw> m_stored;
  size_t m_nextStored = 0;
  Step m_end = Step::kEnd;
  int m_error = 0;  // errno of the failure that ended the listing (or its start)
  std::u16string m_nameBuffer;
};

PosixDirectorySearch::PosixDirectorySearch(size_t maxStreams) : m_maxStreams(maxStreams < 1 ? 1 : maxStreams) {}

std::unique_ptr<DirectoryListing> PosixDirectorySearch::Open(const std::u16string& path, DirectoryListing* parent,
                                                             std::u16string_view name) {
  auto* parentListing = static_cast<PosixListing*>(parent);
  std::string ownName;
  int fd = -1;
  m_lastError = 0;
  if (parentListing) {
    const int parentFd = parentListing->Descriptor();
    if (parentFd < 0) {
      m_lastError = errno;
      return nullptr;
    }
    ownName = text::ToUtf8(name);
    fd = openat(parentFd, ownName.c_str(), kOpenFolderFlags | O_NOFOLLOW);
    if (fd < 0) {
      m_lastError = errno;
      return nullptr;
    }
    parentListing->SubfolderOpened();
  } else {
    ownName = text::ToUtf8(path);
    fd = OpenTopFolder(ownName);
    if (fd < 0) {
      m_lastError = errno;
      return nullptr;
    }
  }
  const FolderId id = IdentityOf(fd);
  auto listing = std::make_unique<PosixListing>(*this, parentListing, std::move(ownName), id);
  if (!listing->Start(fd)) {
    m_lastError = listing->LastError();
    return nullptr;
  }
  return listing;
}

std::unique_ptr<DirectorySearch> MakePlatformDirectorySearch() { return std::make_unique<PosixDirectorySearch>(); }
