// The floor a scan is measured against: the fewest system calls and the least
// work that add up a tree's file sizes, with no tree kept. N threads over one
// shared stack; each folder opened relative to its parent's descriptor with
// O_NOFOLLOW; getdents64 into one buffer per thread; d_type spares folders a
// stat; one statx per other entry; the first subfolder kept by the thread that
// found it. Prints "BYTES FOLDERS FILES UNREADABLE", the same totals as a scan
// with errors ignored (folders below the top; links and other non-folders are
// files). Usage: limit_walk [--threads=N] FOLDER
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr size_t kBuffer = 64 * 1024;

struct LinuxDirent64 {
  uint64_t d_ino;
  int64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[1];
};

// An open folder whose subfolders are still to be opened: closed by the last.
struct Parent {
  int fd;
  std::atomic<int> waiting{0};
};

struct Item {
  Parent* parent = nullptr;  // null for the top, opened by its path
  std::string name;
};

struct Totals {
  uint64_t bytes = 0, folders = 0, files = 0, unreadable = 0;
};

class Walker {
 public:
  explicit Walker(unsigned threads) : m_threads(threads) {}

  Totals Run(const char* top) {
    m_stack.push_back(Item{nullptr, top});
    std::vector<std::thread> others;
    std::vector<Totals> sums(m_threads);
    for (unsigned i = 1; i < m_threads; ++i) others.emplace_back([this, &sums, i] { Work(sums[i]); });
    Work(sums[0]);
    for (auto& other : others) other.join();
    Totals all;
    for (const Totals& t : sums) {
      all.bytes += t.bytes;
      all.folders += t.folders;
      all.files += t.files;
      all.unreadable += t.unreadable;
    }
    all.folders -= 1;  // the top is not below itself
    return all;
  }

 private:
  static void Release(Parent* parent) {
    if (parent && parent->waiting.fetch_sub(1) == 1) {
      close(parent->fd);
      delete parent;
    }
  }

  void Work(Totals& sums) {
    auto buffer = std::make_unique<char[]>(kBuffer);
    std::vector<Item> found;
    Item item;
    bool holding = false;
    for (;;) {
      if (!holding) {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_idle;
        m_wake.wait(lock, [this] { return !m_stack.empty() || m_busy == 0; });
        --m_idle;
        if (m_stack.empty()) {
          m_wake.notify_all();
          return;
        }
        item = std::move(m_stack.back());
        m_stack.pop_back();
        ++m_busy;
      }
      found.clear();
      List(item, buffer.get(), found, sums);
      holding = !found.empty();
      if (holding) item = std::move(found.front());
      if (holding && found.size() == 1) continue;
      std::lock_guard<std::mutex> lock(m_mutex);
      if (!holding) --m_busy;
      for (size_t i = found.size(); i-- > 1;) m_stack.push_back(std::move(found[i]));
      if (!holding && m_busy == 0) {
        m_wake.notify_all();
      } else {
        for (size_t i = 1; i < found.size() && i <= m_idle; ++i) m_wake.notify_one();
      }
    }
  }

  void List(const Item& item, char* buffer, std::vector<Item>& found, Totals& sums) {
    const int fd = item.parent ? openat(item.parent->fd, item.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                               : open(item.name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Release(item.parent);
    ++sums.folders;
    if (fd < 0) {
      ++sums.unreadable;
      return;
    }
    Parent* self = nullptr;
    for (;;) {
      const long read = syscall(SYS_getdents64, fd, buffer, kBuffer);
      if (read <= 0) {
        if (read < 0) ++sums.unreadable;
        break;
      }
      for (long offset = 0; offset < read;) {
        const auto* d = reinterpret_cast<const LinuxDirent64*>(buffer + offset);
        offset += d->d_reclen;
        const char* name = d->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        bool folder = d->d_type == DT_DIR;
        if (!folder) {
          struct statx st;
          if (statx(fd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE | STATX_SIZE, &st) == 0) {
            folder = S_ISDIR(st.stx_mode);
            if (!folder) sums.bytes += st.stx_size;
          } else if (errno != ENOENT) {
            ++sums.unreadable;
          }
          if (!folder) {
            ++sums.files;
            continue;
          }
        }
        if (!self) self = new Parent{fd};
        self->waiting.fetch_add(1);
        found.push_back(Item{self, name});
      }
    }
    if (!self) close(fd);
  }

  const unsigned m_threads;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::vector<Item> m_stack;
  unsigned m_busy = 0;
  unsigned m_idle = 0;
};

}  // namespace

int main(int argc, char** argv) {
  unsigned threads = 4;
  const char* folder = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--threads=", 10) == 0) {
      threads = static_cast<unsigned>(std::atoi(argv[i] + 10));
    } else {
      folder = argv[i];
    }
  }
  if (!folder || threads < 1 || threads > 64) {
    std::fprintf(stderr, "usage: limit_walk [--threads=N] FOLDER\n");
    return 2;
  }
  const Totals totals = Walker(threads).Run(folder);
  std::printf("%llu %llu %llu %llu\n", static_cast<unsigned long long>(totals.bytes),
              static_cast<unsigned long long>(totals.folders), static_cast<unsigned long long>(totals.files),
              static_cast<unsigned long long>(totals.unreadable));
  return totals.unreadable ? 3 : 0;
}
