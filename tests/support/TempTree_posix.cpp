// TempTree on POSIX: folders made with mkdirat so that chains may outgrow PATH_MAX.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "core/Platform.h"
#include "core/Text.h"
#include "tests/support/TempTree.h"

// The constructor lets mkdtemp pick a unique root, and the other methods build on it through Path,
// throwing when a system call fails. Paths are kept in UTF-16 and turned into UTF-8 for each call.
// The destructor hands the whole tree to the shell for removal.
TempTree::TempTree() {
  char pattern[] = "/tmp/tallyra-scan-XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp");
  m_root = text::FromUtf8(pattern);
}

TempTree::~TempTree() { RemoveTree(); }

// rm walks any depth relative to open folders.
void TempTree::RemoveTree() {
  // Permissions come back first, since rm cannot empty a folder its owner may not write or search.
  // The status tested is that of rm alone.
  const std::string command = "chmod -R u+rwx '" + text::ToUtf8(m_root) + "' 2>/dev/null; rm -rf '" + text::ToUtf8(m_root) + "'";
  if (std::system(command.c_str()) != 0) std::abort();
}

std::u16string TempTree::Path(std::u16string_view relative) const {
  std::u16string path = m_root;
  if (!relative.empty()) path += u'/';
  path += relative;
  return path;
}

void TempTree::Folder(std::u16string_view relative) {
  const std::string path = text::ToUtf8(Path(relative));
  // Makes each prefix in turn: for "a/b" first root/a, then root/a/b. Folders that exist are
  // accepted. The root's length fits the UTF-8 path as well because the root is plain ASCII.
  for (size_t cut = m_root.size() + 1; cut <= path.size(); ++cut) {
    if (cut == path.size() || path[cut] == '/') {
      if (mkdir(path.substr(0, cut).c_str(), 0755) != 0 && errno != EEXIST) throw std::runtime_error("mkdir " + path);
    }
  }
}

void TempTree::File(std::u16string_view relative, uint64_t size) {
  const size_t slash = relative.rfind(u'/');
  if (slash != std::u16string_view::npos) Folder(relative.substr(0, slash));
  const std::string path = text::ToUtf8(Path(relative));
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) throw std::runtime_error("file " + path);
  close(fd);
}

// Set a folder's time after filling it, since adding an entry changes it again.
void TempTree::SetChanged(std::u16string_view relative, int64_t seconds) {
  const std::string path = text::ToUtf8(Path(relative));
  const struct timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
  if (utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) throw std::runtime_error("utimensat " + path);
}

std::u16string TempTree::Chain(std::u16string_view relative, int depth, std::u16string_view name) {
  std::u16string deepest = Path(relative);
  const std::string component = text::ToUtf8(name);
  // Each level is made and opened relative to the folder above, so the kernel sees only one name
  // at a time and the full path grows only in `deepest`.
  int fd = open(text::ToUtf8(deepest).c_str(), O_RDONLY | O_DIRECTORY);
  for (int level = 0; level < depth && fd >= 0; ++level) {
    if (mkdirat(fd, component.c_str(), 0755) != 0) throw std::runtime_error("mkdirat");
    const int next = openat(fd, component.c_str(), O_RDONLY | O_DIRECTORY);
    close(fd);
    fd = next;
    deepest += platform::kPathSeparator;
    deepest += name;
  }
  if (fd < 0) throw std::runtime_error("chain");
  close(fd);
  return deepest;
}
