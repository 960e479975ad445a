// Safe replacement on POSIX: O_EXCL for a name of our own, fsync before
// rename(2), which replaces the old name in one step.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/Text.h"
#include "textfile/FileReplace.h"
#include "textfile/UnfinishedTemporary.h"

namespace filereplace {
namespace {

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// After a rename the folder's own entry must reach the disk too, or a crash
// can bring the old name back. Nothing to tell the user when it fails: the
// rename itself was done.
void SyncFolder(const std::string& folder) {
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// The temporary file being written, for RemoveUnfinishedTemporary: a path in
// static storage, read by a signal handler only while s_unfinishedSet holds.
char s_unfinished[PATH_MAX + 64];
std::atomic<bool> s_unfinishedSet{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void ForgetUnfinished(const std::string& path) {
  if (s_unfinishedSet.load() && path == s_unfinished) s_unfinishedSet.store(false);
}

// Blocks the signals a program may end on, so that a file made and its
// path kept happen as one step for a handler on this thread.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&held, number);
    pthread_sigmask(SIG_BLOCK, &held, &m_before);
  }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &m_before, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t m_before;
};

}  // namespace

void RemoveUnfinishedTemporary() noexcept {
  if (s_unfinishedSet.load()) unlink(s_unfinished);
}

ReplacePlan PlanReplace(const std::u16string& path) {
  ReplacePlan plan{ReplacePlan::Way::kInPlace, path};
  if (path.empty()) return plan;
  const std::string bytes = text::ToUtf8(path);
  struct stat info {};
  if (lstat(bytes.c_str(), &info) != 0) {
    if (errno == ENOENT && bytes.back() != '/') plan.way = ReplacePlan::Way::kReplace;  // a new file
    return plan;
  }
  struct stat led = info;
  if (!S_ISLNK(info.st_mode) || stat(bytes.c_str(), &led) == 0) {
    plan.seen = true;
    plan.device = static_cast<uint64_t>(led.st_dev);
    plan.inode = static_cast<uint64_t>(led.st_ino);
  }
  if (S_ISLNK(info.st_mode)) {
    // /dev/stdout and the like name a stream the process holds open already:
    // a file put in place of the one behind it would not be that stream.
    if (bytes.rfind("/dev/", 0) == 0 || bytes.rfind("/proc/", 0) == 0) return plan;
    // Renaming over the link would put a file where the link was; the file it
    // leads to is the one the user means.
    const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(bytes.c_str(), nullptr), &std::free);
    if (!resolved || stat(resolved.get(), &info) != 0) return plan;
    plan.target = text::FromUtf8(resolved.get());
  }
  plan.exists = S_ISREG(info.st_mode);
  // A new file would be the writer's: only the owner's own file may become
  // one. Another user's file is written where it is, when the open allows it,
  // as a shell's ">" would; it keeps its owner and mode.
  if (S_ISREG(info.st_mode) && info.st_uid == geteuid()) plan.way = ReplacePlan::Way::kReplace;
  return plan;
}

Temporary CreateTemporaryBeside(const std::u16string& target, int& osError) {
  const std::string targetBytes = text::ToUtf8(target);
  const std::string folder = FolderOf(targetBytes);
  static unsigned s_counter = 0;
  const auto seed = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[64];
    std::snprintf(name, sizeof name, ".tallyra-report-%d-%llx.tmp", static_cast<int>(getpid()),
                  (seed + ++s_counter) & 0xFFFFFFFFull);
    const std::string path = folder + name;
    // 0666 and the umask, as a file the open would create; an existing file's
    // group and permissions are taken over below (its owner is the writer).
    int fd = -1;
    int openError = 0;
    {
      const SignalsHeld held;
      fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      openError = errno;
      if (fd >= 0 && path.size() < sizeof s_unfinished) {
        std::memcpy(s_unfinished, path.c_str(), path.size() + 1);
        s_unfinishedSet.store(true);
      }
    }
    if (fd < 0) {
      if (openError == EEXIST) continue;
      osError = openError;
      return {};
    }
    struct stat old {};
    if (stat(targetBytes.c_str(), &old) == 0) {
      // A group the writer is not in stays the writer's own.
      if (fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
      }
      fchmod(fd, old.st_mode & 07777);
    }
    // The file is written through this very descriptor: in a folder others
    // may write, the name may lead elsewhere by the time it is opened again.
    struct stat made {};
    std::FILE* stream = fstat(fd, &made) == 0 ? fdopen(fd, "w") : nullptr;
    if (stream == nullptr) {
      osError = errno;
      close(fd);
      RemoveFile(text::FromUtf8(path));
      return {};
    }
    return {text::FromUtf8(path), stream, static_cast<uint64_t>(made.st_dev), static_cast<uint64_t>(made.st_ino)};
  }
  osError = EEXIST;
  return {};
}

std::FILE* OpenInPlace(const std::u16string& path, const ReplacePlan& plan, int& osError) {
  const std::string bytes = text::ToUtf8(path);
  // What the plan saw is opened without being emptied, and emptied only once
  // it is known to be that file: a name swapped for a link to another file
  // since it was looked at must not empty that file. A name it did not see
  // (none, or a link that led nowhere) is made as a shell's ">" makes it.
  const int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | (plan.seen ? 0 : O_CREAT | O_TRUNC);
  const int fd = open(bytes.c_str(), flags, 0666);
  if (fd < 0) {
    osError = errno;
    struct stat info {};
    // "missing/" is refused as a folder's name before the system looks for
    // it; what is wrong is that it does not exist.
    if (osError == EISDIR && stat(bytes.c_str(), &info) != 0) osError = errno;
    return nullptr;
  }
  struct stat opened {};
  int failure = 0;
  if (fstat(fd, &opened) != 0) {
    failure = errno;
  } else if (plan.seen && (static_cast<uint64_t>(opened.st_dev) != plan.device ||
                           static_cast<uint64_t>(opened.st_ino) != plan.inode)) {
    failure = EAGAIN;
  } else if (S_ISREG(opened.st_mode) && plan.seen && ftruncate(fd, 0) != 0) {
    failure = errno;
  }
  std::FILE* stream = failure == 0 ? fdopen(fd, "w") : nullptr;
  if (stream == nullptr) {
    osError = failure != 0 ? failure : errno;
    close(fd);
  }
  return stream;
}

bool FolderTakesNoNewFiles(int osError) { return osError == EACCES || osError == EPERM; }

bool MoveOver(const Temporary& temporary, const ReplacePlan& plan, int& osError) {
  const std::string targetBytes = text::ToUtf8(plan.target);
  const std::string temporaryBytes = text::ToUtf8(temporary.path);
  // A name swapped since the file was made (a link put in its place) is not
  // put in place of the target.
  struct stat named {};
  if (lstat(temporaryBytes.c_str(), &named) != 0) {
    osError = errno;
    return false;
  }
  if (static_cast<uint64_t>(named.st_dev) != temporary.device || static_cast<uint64_t>(named.st_ino) != temporary.inode) {
    osError = EAGAIN;
    return false;
  }
  if (rename(temporaryBytes.c_str(), targetBytes.c_str()) != 0) {
    osError = errno;
    return false;
  }
  ForgetUnfinished(temporaryBytes);
  SyncFolder(FolderOf(targetBytes));
  return true;
}

void RemoveFile(const std::u16string& path) {
  const std::string bytes = text::ToUtf8(path);
  unlink(bytes.c_str());
  ForgetUnfinished(bytes);  // after the unlink: a handler in between finds nothing left to remove
}

}  // namespace filereplace
