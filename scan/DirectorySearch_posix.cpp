// POSIX directory search: listings over open folder descriptors.
//
// Why it looks the way it does:
// - the entry's type from the listing (d_type) tells folders without a stat;
//   only files (and entries of unknown type) are stat'ed, relative to the open
//   folder, without following links and asking for the type and size alone,
//   so a symbolic link counts as a file. A stat that fails for any reason but
//   the entry having vanished (a folder whose names can be listed but not
//   searched) is the entry's error: its size is unknown, and counting it as 0
//   would pass a wrong total for a right one;
// - the entries are read with getdents64 into one large buffer per listing,
//   fewer calls than readdir's smaller one;
// - a folder is opened by its full path: the scan reads a folder whole before
//   it opens any subfolder, on any of its threads, so no listing waits on
//   another and one descriptor per thread is open at a time. A path beyond
//   PATH_MAX is opened in pieces, each relative to the last.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "core/Text.h"
#include "scan/PosixDirectorySearch.h"

namespace {

constexpr int kOpenFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
constexpr size_t kListingBuffer = 64 * 1024;

thread_local int t_lastError = 0;

// The layout getdents64 fills; glibc has no declaration of it before 2.30.
struct LinuxDirent64 {
  uint64_t d_ino;
  int64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[1];
};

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

// By the path in one call, or in pieces shorter than PATH_MAX when it is longer.
int OpenFolder(const std::string& path) {
  int fd = open(path.c_str(), kOpenFolderFlags);
  if (fd >= 0 || errno != ENAMETOOLONG) return fd;
  size_t start = 0;
  fd = AT_FDCWD;
  if (path[0] == '/') {
    fd = open("/", kOpenFolderFlags);
    start = 1;
  }
  while (fd >= 0 || fd == AT_FDCWD) {
    if (start >= path.size()) return fd;
    size_t end = path.size();
    if (end - start >= PATH_MAX) {
      end = path.rfind('/', start + PATH_MAX - 1);
      if (end == std::string::npos || end <= start) {
        if (fd >= 0) close(fd);
        errno = ENAMETOOLONG;  // one name longer than PATH_MAX
        return -1;
      }
    }
    const std::string piece = path.substr(start, end - start);
    const int next = openat(fd, piece.c_str(), kOpenFolderFlags);
    if (fd >= 0) close(fd);
    if (next < 0) return -1;
    fd = next;
    start = end + 1;
  }
  return -1;
}

FolderId IdentityOf(const struct stat& st) {
  if (st.st_ino == 0) return FolderId{};  // an inode of 0 tells nothing
  return FolderId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), true};
}

}  // namespace

class PosixListing final : public DirectoryListing {
 public:
  PosixListing(PosixDirectorySearch& search, int fd)
      : m_search(search), m_fd(fd), m_buffer(std::make_unique_for_overwrite<char[]>(kListingBuffer)) {
    ++m_search.m_open;
  }
  ~PosixListing() override {
    close(m_fd);
    --m_search.m_open;
  }

  // Reads the first batch; false when the folder lists nothing or cannot be
  // read at all (LastError() tells why, 0 for nothing listed).
  bool Start() { return Fill() && m_used > 0; }

  Step Next(DirectoryEntry& entry) override {
    if (m_offset >= m_used) {
      if (!Fill()) return Step::kError;
      if (m_used == 0) return Step::kEnd;
    }
    const auto* d = reinterpret_cast<const LinuxDirent64*>(m_buffer.get() + m_offset);
    m_offset += d->d_reclen;
    AssignName(m_name, d->d_name);
    entry.name = m_name;
    entry.isDirectory = d->d_type == DT_DIR;
    entry.size = 0;
    entry.error = 0;
    entry.mayLeadBack = entry.isDirectory;
    if (!entry.isDirectory) {
      struct statx st;
      if (statx(m_fd, d->d_name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE | STATX_SIZE, &st) == 0) {
        entry.isDirectory = S_ISDIR(st.stx_mode);
        entry.mayLeadBack = entry.isDirectory;
        if (!entry.isDirectory) entry.size = st.stx_size;
      } else if (errno != ENOENT) {
        entry.error = errno;
      }
      // An entry that vanished between the listing and the stat stays a file of size 0.
    }
    return Step::kEntry;
  }

  FolderId Identity() override {
    if (!m_idLooked) {
      struct stat st;
      if (fstat(m_fd, &st) == 0) m_id = IdentityOf(st);
      m_idLooked = true;
    }
    return m_id;
  }
  int LastError() const override { return m_error; }

 private:
  bool Fill() {
    m_offset = 0;
    m_used = 0;
    const long read = syscall(SYS_getdents64, m_fd, m_buffer.get(), kListingBuffer);
    if (read < 0) {
      m_error = errno;
      return false;
    }
    m_used = static_cast<size_t>(read);
    return true;
  }

  PosixDirectorySearch& m_search;
  int m_fd;
  // Left uninitialised: the kernel writes what is read, and only that is read.
  std::unique_ptr<char[]> m_buffer;
  size_t m_offset = 0;
  size_t m_used = 0;
  int m_error = 0;  // errno of the failure that ended the listing (or its start)
  FolderId m_id;
  bool m_idLooked = false;
  std::u16string m_name;
};

std::unique_ptr<DirectoryListing> PosixDirectorySearch::Open(const std::u16string& path) {
  t_lastError = 0;
  const int fd = OpenFolder(text::ToUtf8(path));
  if (fd < 0) {
    t_lastError = errno;
    return nullptr;
  }
  std::unique_ptr<PosixListing> listing;
  try {
    listing = std::make_unique<PosixListing>(*this, fd);
  } catch (...) {
    close(fd);
    throw;
  }
  if (!listing->Start()) {
    t_lastError = listing->LastError();
    return nullptr;
  }
  return listing;
}

int PosixDirectorySearch::LastError() const { return t_lastError; }

FolderId PosixDirectorySearch::IdentityOf(const std::u16string& path) {
  struct stat st;
  const std::string bytes = text::ToUtf8(path);
  if (stat(bytes.c_str(), &st) == 0) return ::IdentityOf(st);
  const int fd = OpenFolder(bytes);  // beyond PATH_MAX
  if (fd < 0) return FolderId{};
  const bool ok = fstat(fd, &st) == 0;
  close(fd);
  return ok ? ::IdentityOf(st) : FolderId{};
}

std::unique_ptr<DirectorySearch> MakePlatformDirectorySearch() { return std::make_unique<PosixDirectorySearch>(); }
