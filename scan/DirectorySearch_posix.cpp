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
// - a subfolder is opened relative to its parent's descriptor with
//   O_NOFOLLOW: a folder swapped for a link between its listing and its open
//   is never followed out of the tree, and no path is looked up again from the
//   top, however deep. What was opened must be what was listed (same device
//   and inode, or the top of a mount: another device or mount id); anything
//   else (a link, a file, another folder moved in) is told as a vanished
//   folder. The one stat of the open folder that this check costs is also
//   the identity the scan compares where a loop is possible;
// - an ended listing keeps its descriptor until its subfolders are open (the
//   scan holds it), at most kMostKeptDescriptors at a time; beyond that, the
//   folder is reopened by path for each subfolder and must still be the folder
//   listed. A chain of any depth keeps two open per thread;
// - the entries are read with getdents64 into one large buffer per thread,
//   lent to the listing being read: a thread reads one listing at a time;
// - names are turned into UTF-16 only for folders and for entries in error,
//   and for files when the search is asked to name them (NameFiles);
// - asked to follow links (FollowFolderLinks), a symbolic link is stat'ed
//   again through it: a link to a folder is listed as that folder (isLink,
//   may lead back) and opened through the link; the identity check still
//   refuses a folder swapped for a link.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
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
constexpr size_t kListingBuffer = 32 * 1024;

thread_local int t_lastError = 0;

// The listing buffer of one thread, lent to one listing at a time.
struct ThreadBuffer {
  std::unique_ptr<char[]> bytes;
  bool lent = false;
};
thread_local ThreadBuffer t_buffer;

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

bool IsDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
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

FolderId IdentityOf(const struct statx& st) {
  if (!(st.stx_mask & STATX_INO) || st.stx_ino == 0) return FolderId{};
  return FolderId{static_cast<uint64_t>(makedev(st.stx_dev_major, st.stx_dev_minor)), st.stx_ino, true};
}

// An open folder: its identity and the mount it is on (0 when the system does not tell).
struct OpenFolderFacts {
  FolderId id;
  uint64_t mount = 0;
  uint64_t allocated = 0;  // bytes of the folder itself on the disk
  int64_t changed = 0;     // its modification time, seconds since 1970
};

// Bytes on the disk: the blocks of 512 bytes the system counts.
uint64_t AllocatedOf(const struct statx& st) { return (st.stx_mask & STATX_BLOCKS) ? st.stx_blocks * 512 : 0; }

// The modification time, which the stat fills anyway: asking for it costs nothing.
int64_t ChangedOf(const struct statx& st) { return (st.stx_mask & STATX_MTIME) ? st.stx_mtime.tv_sec : 0; }

OpenFolderFacts FactsOf(int fd) {
  struct statx st;
  if (statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_MNT_ID | STATX_BLOCKS | STATX_MTIME, &st) != 0) return {};
  return OpenFolderFacts{IdentityOf(st), (st.stx_mask & STATX_MNT_ID) ? st.stx_mnt_id : 0, AllocatedOf(st),
                         ChangedOf(st)};
}

// The last name of a path the scan built: after the last separator.
std::u16string_view LastName(const std::u16string& path) {
  const size_t cut = path.rfind(u'/');
  return cut == std::u16string::npos ? std::u16string_view(path) : std::u16string_view(path).substr(cut + 1);
}

// The folder above `path` as the scan spelled it: without the last name and
// without the separator before it, unless that is all that is left ("/").
std::u16string ParentPath(const std::u16string& path) {
  size_t cut = path.rfind(u'/');
  if (cut == std::u16string::npos) return u".";
  while (cut > 0 && path[cut - 1] == u'/') --cut;
  return cut == 0 ? std::u16string(u"/") : path.substr(0, cut);
}

}  // namespace

class PosixListing final : public DirectoryListing {
 public:
  PosixListing(PosixDirectorySearch& search, int fd) : m_search(search), m_fd(fd), m_facts(FactsOf(fd)) {
    ++m_search.m_open;
  }
  ~PosixListing() override {
    ReturnBuffer();
    CloseDescriptor();
    if (m_keeps) --m_search.m_kept;
    --m_search.m_open;
  }

  // Reads the first batch; false when the folder lists nothing or cannot be
  // read at all (LastError() tells why, 0 for nothing listed).
  bool Start() {
    if (!t_buffer.lent) {
      if (!t_buffer.bytes) t_buffer.bytes = std::make_unique_for_overwrite<char[]>(kListingBuffer);
      t_buffer.lent = true;
      m_borrowed = true;
      m_buffer = t_buffer.bytes.get();
    } else {
      m_own = std::make_unique_for_overwrite<char[]>(kListingBuffer);
      m_buffer = m_own.get();
    }
    return Fill() && m_used > 0;
  }

  Step Next(DirectoryEntry& entry) override {
    if (m_offset >= m_used) {
      if (!Fill()) {
        Ended();
        return Step::kError;
      }
      if (m_used == 0) {
        Ended();
        return Step::kEnd;
      }
    }
    const auto* d = reinterpret_cast<const LinuxDirent64*>(m_buffer + m_offset);
    m_offset += d->d_reclen;
    entry.isDirectory = d->d_type == DT_DIR;
    entry.size = 0;
    entry.allocated = 0;
    entry.links = 1;
    entry.changed = 0;
    entry.error = 0;
    entry.mayLeadBack = false;  // the open tells (LeadsElsewhere)
    entry.isLink = false;
    entry.id = FolderId{m_facts.id.volume, d->d_ino, m_facts.id.known && d->d_ino != 0};
    if (!entry.isDirectory) {
      struct statx st;
      const unsigned asked = m_search.CountsDiskUsage()
                                 ? STATX_TYPE | STATX_SIZE | STATX_INO | STATX_MTIME | STATX_BLOCKS | STATX_NLINK
                                 : STATX_TYPE | STATX_SIZE | STATX_INO | STATX_MTIME;
      if (statx(m_fd, d->d_name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, asked, &st) == 0) {
        struct statx target;
        if (S_ISLNK(st.stx_mode) && m_search.FollowsFolderLinks() &&
            statx(m_fd, d->d_name, AT_NO_AUTOMOUNT, asked, &target) == 0) {
          // Followed: a link to a folder is that folder, one to a file counts
          // as the file; a link that leads nowhere stays a file of its own.
          st = target;
          entry.isLink = S_ISDIR(st.stx_mode);
          entry.mayLeadBack = entry.isLink;
        }
        entry.isDirectory = S_ISDIR(st.stx_mode);
        entry.changed = ChangedOf(st);
        if (entry.isDirectory) {
          entry.id = IdentityOf(st);
        } else {
          entry.size = st.stx_size;
          if (m_search.CountsDiskUsage()) {
            entry.allocated = AllocatedOf(st);
            entry.links = (st.stx_mask & STATX_NLINK) ? st.stx_nlink : 1;
            entry.id = IdentityOf(st);
          }
        }
      } else if (errno != ENOENT) {
        entry.error = errno;
      }
      // An entry that vanished between the listing and the stat stays a file of size 0.
    }
    if (entry.isDirectory || entry.error != 0 || m_search.NamesFiles()) {
      AssignName(m_name, d->d_name);
      entry.name = m_name;
      if (entry.isDirectory && !IsDotOrDotDot(d->d_name)) m_listsFolders = true;
    } else {
      entry.name = {};
    }
    return Step::kEntry;
  }

  FolderId Identity() override { return m_facts.id; }
  uint64_t Allocated() const override { return m_facts.allocated; }
  int64_t Changed() const override { return m_facts.changed; }
  int LastError() const override { return m_error; }
  bool LeadsElsewhere() const override { return m_leadsElsewhere; }

  // The listing of the subfolder `name`, relative to this folder, if it is
  // still the folder listed as `listed`.
  std::unique_ptr<DirectoryListing> OpenBelow(const std::u16string& path, const FolderId& listed) {
    int parentFd = m_fd;
    if (parentFd < 0) {
      parentFd = Reopen(ParentPath(path));
      if (parentFd < 0) return nullptr;
    }
    const std::string name = text::ToUtf8(LastName(path));
    int fd = openat(parentFd, name.c_str(), kOpenFolderFlags | O_NOFOLLOW);
    int openError = errno;
    bool followed = false;
    if (fd < 0 && (openError == ELOOP || openError == ENOTDIR) && m_search.FollowsFolderLinks()) {
      // A link, entered as asked: what it leads to is compared with the
      // folders above like a mount's top (the scan asks; it may lead back).
      fd = openat(parentFd, name.c_str(), kOpenFolderFlags);
      openError = errno;
      followed = fd >= 0;
    }
    if (parentFd != m_fd) {
      close(parentFd);
      --m_search.m_descriptors;
    }
    if (fd < 0) {
      // A link or a file where the folder was: it is no longer there.
      t_lastError = openError == ELOOP || openError == ENOTDIR ? ENOENT : openError;
      return nullptr;
    }
    auto listing = m_search.Adopt(fd);
    const OpenFolderFacts& below = listing->m_facts;
    const bool otherMount = m_facts.mount != 0 && below.mount != 0 && m_facts.mount != below.mount;
    const bool otherDevice = below.id.volume != m_facts.id.volume;
    if (otherMount || otherDevice || (followed && !listed.known)) {
      listing->m_leadsElsewhere = true;
    } else if (listed.known && !listed.SameFolder(below.id)) {
      // Another folder was moved in its place. Without mount ids (an old
      // kernel) a bind mount of the same file system looks the same: taken
      // for one, since a folder the scan cannot enter would be a false error.
      if (m_facts.mount != 0 && below.mount != 0) {
        t_lastError = ENOENT;
        return nullptr;
      }
      listing->m_leadsElsewhere = true;
    }
    if (!listing->Start()) {
      t_lastError = listing->LastError();
      return nullptr;
    }
    return listing;
  }

 private:
  // This folder opened again by its path, if it is still this folder.
  int Reopen(const std::u16string& path) {
    const int fd = OpenFolder(text::ToUtf8(path));
    if (fd < 0) {
      t_lastError = errno;
      return -1;
    }
    m_search.DescriptorOpened();
    if (!FactsOf(fd).id.SameFolder(m_facts.id)) {
      close(fd);
      --m_search.m_descriptors;
      t_lastError = ENOENT;
      return -1;
    }
    return fd;
  }

  bool Fill() {
    m_offset = 0;
    m_used = 0;
    const long read = syscall(SYS_getdents64, m_fd, m_buffer, kListingBuffer);
    if (read < 0) {
      m_error = errno;
      return false;
    }
    m_used = static_cast<size_t>(read);
    return true;
  }

  // After the last entry: the buffer goes back to the thread, and the
  // descriptor stays only for subfolders to open, within the bound.
  void Ended() {
    ReturnBuffer();
    if (m_keeps) return;
    if (m_listsFolders) {
      if (m_search.m_kept.fetch_add(1) < PosixDirectorySearch::kMostKeptDescriptors) {
        m_keeps = true;
        return;
      }
      --m_search.m_kept;
    }
    CloseDescriptor();
  }

  void ReturnBuffer() {
    if (m_borrowed) t_buffer.lent = false;
    m_borrowed = false;
    m_own.reset();
    m_buffer = nullptr;
  }

  void CloseDescriptor() {
    if (m_fd < 0) return;
    close(m_fd);
    m_fd = -1;
    --m_search.m_descriptors;
  }

  PosixDirectorySearch& m_search;
  int m_fd;
  const OpenFolderFacts m_facts;
  // The thread's buffer or, when another listing of this thread has it, an own one.
  // Left uninitialised: the kernel writes what is read, and only that is read.
  char* m_buffer = nullptr;
  bool m_borrowed = false;
  std::unique_ptr<char[]> m_own;
  size_t m_offset = 0;
  size_t m_used = 0;
  int m_error = 0;  // errno of the failure that ended the listing (or its start)
  bool m_listsFolders = false;
  bool m_keeps = false;  // counted in the search's kept descriptors
  bool m_leadsElsewhere = false;
  std::u16string m_name;
};

void PosixDirectorySearch::DescriptorOpened() {
  const size_t now = ++m_descriptors;
  size_t most = m_mostDescriptors.load();
  while (now > most && !m_mostDescriptors.compare_exchange_weak(most, now)) {
  }
}

std::unique_ptr<PosixListing> PosixDirectorySearch::Adopt(int fd) {
  DescriptorOpened();
  try {
    return std::make_unique<PosixListing>(*this, fd);
  } catch (...) {
    close(fd);
    --m_descriptors;
    throw;
  }
}

std::unique_ptr<DirectoryListing> PosixDirectorySearch::Open(const std::u16string& path) {
  t_lastError = 0;
  const int fd = OpenFolder(text::ToUtf8(path));
  if (fd < 0) {
    t_lastError = errno;
    return nullptr;
  }
  auto listing = Adopt(fd);
  if (!listing->Start()) {
    t_lastError = listing->LastError();
    return nullptr;
  }
  return listing;
}

std::unique_ptr<DirectoryListing> PosixDirectorySearch::OpenSubfolder(DirectoryListing& parent,
                                                                      const std::u16string& path,
                                                                      const FolderId& listed) {
  auto* ours = dynamic_cast<PosixListing*>(&parent);
  if (ours == nullptr) return Open(path);  // a listing some other search wraps
  t_lastError = 0;
  return ours->OpenBelow(path, listed);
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
