// The scan that fills a node and its subtree through a directory search.
//
// Workers (the calling thread and the pool's others) take folders to list
// from one shared stack. A worker reads a folder whole: its files add up in
// its node, each subfolder gets a node of its own at once; then the worker
// goes on with the first subfolder itself and puts the others on the stack,
// the first listed on top, so that a single worker walks depth first in
// listing order. An ended listing lives on, shared by its subfolders still to
// be opened, since the search opens them relative to it; the search bounds
// what that keeps open. Only the worker that lists a folder writes its node;
// the sums over each subtree are made in one pass at the end, so the finished
// tree does not depend on which worker listed what, or when.
//
// A folder that is its own ancestor (a link or mount leading up the tree) is
// found by comparing identities with the folders above it, only where the
// listing above or the open says it may lead back: nothing is done per level
// of the chain elsewhere. Identities may cost an open, so an ancestor's is
// looked up at most once, when first compared, unless its listing told it.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/Platform.h"
#include "core/Saturating.h"
#include "scan/DirectorySearch.h"
#include "scan/FolderNode.h"
#include "scan/ScanProgress.h"

namespace {

// A cold cache leaves the threads waiting on the disk more than working, so
// there are more of them than processors on a small machine: natively 8
// whatever the machine (a cold /usr on 2 processors: 0.90 s with 8, 1.19 s
// with 4; warm the same). Under Wine every open goes through one server
// process, and 8 threads cost more than 4 there.
#ifdef _WIN32
constexpr unsigned kFewestAutomaticThreads = 4;
#else
constexpr unsigned kFewestAutomaticThreads = 8;
#endif
constexpr unsigned kMostAutomaticThreads = 8;
constexpr unsigned kMostThreads = 64;
constexpr size_t kEntriesBetweenStopChecks = 256;

bool IsDotOrDotDot(std::u16string_view name) { return name == u"." || name == u".."; }

void KeepNewest(int64_t& newest, int64_t changed) {
  if (changed > newest) newest = changed;
}

size_t Depth(const FolderNode* node) {
  size_t depth = 0;
  for (; node->parent; node = node->parent) ++depth;
  return depth;
}

// The one order in which a file with several names is counted in the first
// folder that holds it: each folder before its subfolders, subfolders by name
// (code units). Walks up from both folders, so it costs their depth, and it
// is asked only where two folders hold the same file.
bool ComesFirst(const FolderNode* a, const FolderNode* b) {
  size_t depthA = Depth(a);
  size_t depthB = Depth(b);
  const bool aIsShallower = depthA < depthB;
  for (; depthA > depthB; --depthA) a = a->parent;
  for (; depthB > depthA; --depthB) b = b->parent;
  if (a == b) return aIsShallower;  // one holds the other
  while (a->parent != b->parent) {
    a = a->parent;
    b = b->parent;
  }
  return a->name < b->name;
}

// Joins the threads when it goes, however the scope ends: a thread still
// joinable when it is destroyed would end the program.
class JoinOnExit {
 public:
  explicit JoinOnExit(std::vector<std::thread>& threads) : m_threads(threads) {}
  ~JoinOnExit() { Join(); }
  JoinOnExit(const JoinOnExit&) = delete;
  JoinOnExit& operator=(const JoinOnExit&) = delete;
  void Join() {
    for (std::thread& thread : m_threads) {
      if (thread.joinable()) thread.join();
    }
  }

 private:
  std::vector<std::thread>& m_threads;
};

// The path of the entry `name` of the folder `parentPath`, for what a scan tells of it.
std::u16string ChildPath(const std::u16string& parentPath, std::u16string_view name) {
  std::u16string childPath = parentPath;
  AppendName(childPath, name);
  return childPath;
}

unsigned ThreadCount(unsigned asked) {
  if (asked != 0) return std::min(asked, kMostThreads);
  const unsigned processors = std::thread::hardware_concurrency();
  return std::clamp(processors, kFewestAutomaticThreads, kMostAutomaticThreads);
}

// A listed folder in the chain of folders above the ones still to list.
class Lineage {
 public:
  Lineage(std::shared_ptr<Lineage> up, const FolderNode& node) : m_up(std::move(up)), m_node(node) {}
  // Lets go of the chain above one link at a time: the links that end with
  // this one would otherwise end each other recursively, as deep as the tree.
  ~Lineage() {
    std::shared_ptr<Lineage> up = std::move(m_up);
    while (up && up.use_count() == 1) {
      std::shared_ptr<Lineage> next = std::move(up->m_up);
      up = std::move(next);
    }
  }
  Lineage(const Lineage&) = delete;
  Lineage& operator=(const Lineage&) = delete;

  Lineage* Up() const { return m_up.get(); }
  std::u16string Path() const { return m_node.Path(); }

  // The identity as the listing told it, when it did (known or not); only by
  // the worker that listed the folder, before any other can see this lineage.
  void Settle(FolderId id) {
    m_id = id;
    m_settled.store(true, std::memory_order_release);
  }
  // Otherwise looked up by path, once, by whoever asks first. That happens
  // only where a loop is possible, so one lock for all lookups is no contention,
  // and the common path is one load.
  FolderId Id(DirectorySearch& search, std::mutex& lookups) {
    if (m_settled.load(std::memory_order_acquire)) return m_id;
    const std::lock_guard<std::mutex> lock(lookups);
    if (!m_settled.load(std::memory_order_relaxed)) {
      m_id = search.IdentityOf(m_node.Path());
      m_settled.store(true, std::memory_order_release);
    }
    return m_id;
  }
  // With its volume, when the search left it unread: only once an index has
  // matched, so at most once per folder, under the same lock.
  FolderId IdWithVolume(DirectorySearch& search, std::mutex& lookups) {
    const FolderId id = Id(search, lookups);
    if (!id.volumeUnread) return id;
    const std::lock_guard<std::mutex> lock(lookups);
    if (!m_withVolume) m_withVolume = search.WithVolume(id, m_node.Path());
    return *m_withVolume;
  }

 private:
  std::shared_ptr<Lineage> m_up;
  const FolderNode& m_node;
  std::atomic<bool> m_settled{false};
  FolderId m_id;
  std::optional<FolderId> m_withVolume;  // under the lookups' lock
};

// A folder to list: its node (already in its parent's children) and what its
// parent's listing said of it. The parent's listing stays alive until its
// last subfolder is open: the search opens them relative to it.
struct Pending {
  FolderNode* node = nullptr;
  std::shared_ptr<Lineage> parent;               // null for the node Scan was called on
  std::shared_ptr<DirectoryListing> parentListing;  // likewise
  FolderId entryId;
  bool mayLeadBack = false;
  // The top, or the nearest folder above entered through a link or mount:
  // files are told apart by their ids only within one such domain.
  FolderNode* domain = nullptr;
  // The folder's full path while it is listed. The tree keeps none: the first
  // subfolder, which the same worker lists next, gets it extended by its name;
  // a folder left on the stack has it built from its node when it is taken, so
  // waiting folders hold no path.
  std::u16string path = {};
};

// A file whose disk usage is settled after the walk: one with several names,
// or on Windows any (the listing gives no link count).
struct LinkedFile {
  FolderNode* folder;
  const FolderNode* domain;
  FolderId id;
  uint64_t allocated;
  size_t fileIndex;  // among the folder's kept files (ScanOptions::keepFiles)
};

// What one worker keeps for itself while it lists folders.
struct Worker {
  std::vector<LinkedFile> linked;  // files whose disk usage is settled after the walk
  // The names of the files listed so far in the folder being listed, where the
  // search names files and may name one twice (the Win32 one; the POSIX one,
  // whose kernel lists each name once, says so: ListsNamesOnce).
  std::unordered_set<std::u16string> fileNames;
  FolderFiles::Builder keptFiles;  // the files of the folder being listed, with ScanOptions::keepFiles

  bool ListedFirst(std::u16string_view name) { return fileNames.emplace(name).second; }
  // Before each folder. Clearing costs the buckets, so a set a huge folder grew is let go of.
  void ForgetFileNames() {
    if (fileNames.empty()) return;
    if (fileNames.bucket_count() > 1024) {
      fileNames = {};
    } else {
      fileNames.clear();
    }
  }
};

class Walk {
 public:
  Walk(const ScanOptions& options, DirectorySearch& search)
      : m_ignoreErrors(options.ignoreErrors),
        m_oneFileSystem(options.oneFileSystem),
        m_onProblem(options.onProblem),
        m_stop(options.stop),
        m_progress(options.progress),
        m_threads(ThreadCount(options.threads)),
        m_diskUsage(options.diskUsage),
        m_skipFolderLinks(options.skipFolderLinks),
        m_keepFiles(options.keepFiles),
        m_search(search) {
    m_search.CountDiskUsage(m_diskUsage);
    m_search.NameFiles(m_keepFiles);
    m_namesOnce = m_search.ListsNamesOnce();
  }

  // Fills `top` and its subtree and tells how it ended (the caller clears
  // what was read unless complete); throws what a worker threw (out of memory).
  ScanOutcome Run(FolderNode& top) {
    top.ownSize = 0;
    top.totalSize = 0;
    top.ownDiskSize = 0;
    top.totalDiskSize = 0;
    top.newestChange = 0;
    top.saturated = false;
    m_pending.push_back(Pending{&top, nullptr, nullptr, FolderId{}, false, &top});
    // Each worker sets aside the files it met whose disk usage is settled after
    // the walk in a list of its own: no lock per file.
    m_workers.resize(m_threads);
    std::vector<std::thread> others;
    JoinOnExit joinOthers(others);
    try {
      others.reserve(m_threads - 1);
      for (unsigned i = 1; i < m_threads; ++i) others.emplace_back([this, i] { Work(m_workers[i]); });
    } catch (...) {
      // No thread, or no room for one more: fewer threads, same result.
    }
    Work(m_workers[0]);
    joinOthers.Join();
    m_pending.clear();  // after a stop: listings kept for folders never opened
    if (m_failure) std::rethrow_exception(m_failure);
    ScanOutcome outcome;
    if (m_endingProblem) {
      outcome.end = ScanOutcome::End::kGaveUp;
      outcome.failure = std::move(*m_endingProblem);
    } else if (m_gaveUp.load()) {
      outcome.end = ScanOutcome::End::kStopped;
    } else {
      CountLinkedFilesOnce();
      SumUp(top);
    }
    return outcome;
  }

 private:
  // Whatever a worker throws (out of memory, anywhere in its loop) ends the
  // scan, and the caller gets it once every worker has ended.
  void Work(Worker& worker) noexcept {
    try {
      WorkOn(worker);
    } catch (...) {
      const std::lock_guard<std::mutex> lock(m_mutex);
      if (!m_failure) m_failure = std::current_exception();
      m_gaveUp.store(true);
      m_wake.notify_all();
    }
  }

  // A worker keeps the first subfolder of what it listed and goes on with it
  // (depth first, no lock, no other thread woken); the others go on the stack,
  // and one idle worker is woken for each.
  void WorkOn(Worker& worker) {
    std::vector<Pending> found;
    Pending item;
    bool holding = false;
    for (;;) {
      if (!holding) {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_idle;
        m_wake.wait(lock, [this] { return !m_pending.empty() || m_busy == 0 || m_gaveUp.load(); });
        --m_idle;
        if (m_pending.empty() || m_gaveUp.load()) {
          m_wake.notify_all();
          return;
        }
        item = std::move(m_pending.back());
        m_pending.pop_back();
        ++m_busy;
      }
      found.clear();
      if (!Stopping()) List(item, found, worker);
      holding = !found.empty() && !m_gaveUp.load();
      if (holding) item = std::move(found.front());
      if (holding && found.size() == 1) continue;  // nothing to share
      std::lock_guard<std::mutex> lock(m_mutex);
      if (!holding) --m_busy;
      if (m_gaveUp.load()) {
        m_wake.notify_all();
        continue;
      }
      // The first listed on top: one worker alone keeps the listing order.
      size_t pushed = 0;
      for (size_t i = found.size(); i-- > 1;) {
        m_pending.push_back(std::move(found[i]));
        ++pushed;
      }
      if (!holding && m_busy == 0) {
        m_wake.notify_all();  // nothing left anywhere: the others end
      } else {
        for (size_t i = 0; i < pushed && i < m_idle; ++i) m_wake.notify_one();
      }
    }
  }

  // Lists one folder into its node; its subfolders go to `found`, files whose
  // disk usage is settled after the walk to the worker's list.
  void List(Pending& item, std::vector<Pending>& found, Worker& worker) {
    FolderNode& node = *item.node;
    const bool isTop = !item.parent;
    if (item.path.empty()) item.path = node.Path();
    const std::u16string& path = item.path;
    if (m_progress) m_progress->Reading(path);
    std::unique_ptr<DirectoryListing> opened =
        isTop ? m_search.Open(path) : m_search.OpenSubfolder(*item.parentListing, path, item.entryId);
    item.parentListing.reset();  // the last subfolder open lets the parent's listing go
    if (!opened) {
      Fail(node, ScanProblem::Kind::kFolder, path, m_search.LastError(), isTop);
      return;
    }
    KeepNewest(node.newestChange, opened->Changed());
    const bool mayLeadBack = item.mayLeadBack || opened->LeadsElsewhere();
    const FolderId id = mayLeadBack ? opened->Identity() : item.entryId;
    if (mayLeadBack && !isTop) {
      if (const Lineage* ancestor = OwnAncestor(*item.parent, id, path)) {
        // Kept, marked and not entered again, whatever the error setting:
        // nothing in it is unreadable, and a scan of a tree with such a link
        // must still end with a result.
        node.hasError = true;
        node.problem =
            std::make_unique<ScanProblem>(ScanProblem{ScanProblem::Kind::kLoop, path, 0, ancestor->Path()});
        Tell(*node.problem);
        return;
      }
      if (m_oneFileSystem && OnAnotherVolume(id, path)) return;  // kept with size 0, not entered; no error
    }
    if (m_diskUsage && AddSaturating(node.ownDiskSize, opened->Allocated())) node.saturated = true;
    worker.ForgetFileNames();
    worker.keptFiles.Take();  // what a listing that broke off early left
    FolderNode* const domain = mayLeadBack ? &node : item.domain;

    // Made when a first subfolder is found: a folder without any needs neither.
    std::shared_ptr<Lineage> lineage;
    std::shared_ptr<DirectoryListing> shared;
    DirectoryListing& listing = *opened;
    uint64_t files = 0;
    uint64_t filesTold = 0;  // to the progress, part way through
    uint64_t bytesTold = 0;
    DirectoryEntry entry;
    for (size_t read = 1;; ++read) {
      if (read % kEntriesBetweenStopChecks == 0) {
        if (Stopping()) return;
        if (m_progress) {
          m_progress->FilesRead(files - filesTold, node.ownSize - bytesTold);
          filesTold = files;
          bytesTold = node.ownSize;
        }
      }
      const DirectoryListing::Step step = listing.Next(entry);
      if (step == DirectoryListing::Step::kEnd) break;
      if (step == DirectoryListing::Step::kError) {
        Fail(node, ScanProblem::Kind::kListing, path, listing.LastError(), false);
        break;
      }
      if (!entry.isDirectory) {
        // A name listed twice is one file.
        if (!m_namesOnce && !entry.name.empty() && !worker.ListedFirst(entry.name)) continue;
        ++node.fileCount;
        ++files;
        KeepNewest(node.newestChange, entry.changed);
        size_t kept = 0;
        if (m_keepFiles) kept = worker.keptFiles.Add(entry.name, entry.error != 0 ? 0 : entry.size, 0, entry.changed);
        if (entry.error != 0) {
          // Listed, but its size cannot be read: a read failure of this folder,
          // as a listing that breaks off is. It counts as a file without
          // bytes, since what it holds is unknown.
          if (!Fail(node, ScanProblem::Kind::kEntry, ChildPath(path, entry.name), entry.error, false)) return;
          continue;
        }
        if (AddSaturating(node.ownSize, entry.size)) node.saturated = true;
        if (m_diskUsage) CountOnDisk(node, *domain, entry, kept, worker);
        continue;
      }
      if (IsDotOrDotDot(entry.name)) {
        // "." is the folder itself: the scanned one's own time on Windows.
        if (entry.name.size() == 1) KeepNewest(node.newestChange, entry.changed);
        continue;
      }
      auto child = std::make_unique<FolderNode>();
      child->name = entry.name;
      child->parent = &node;
      child->newestChange = entry.changed;  // the folder's own time, as its parent lists it
      child->isLink = entry.isLink;
      FolderNode* raw = node.children.Insert(std::move(child));
      if (raw == nullptr) continue;  // a name listed twice is one folder
      ++node.folderCount;
      if (entry.isLink && m_skipFolderLinks) continue;  // kept with size 0, not entered
      if (!lineage) {
        lineage = std::make_shared<Lineage>(std::move(item.parent), node);
        if (mayLeadBack || id.known) lineage->Settle(id);
        if (isTop) m_top = lineage.get();  // seen by the others through the stack's lock
        shared = std::move(opened);
      }
      found.push_back(
          Pending{raw, lineage, shared, entry.mayLeadBack ? FolderId{} : entry.id, entry.mayLeadBack, domain});
    }
    if (m_keepFiles) node.files = worker.keptFiles.Take();
    if (m_progress) m_progress->FolderListed(files - filesTold, node.ownSize - bytesTold);
    if (!found.empty()) {
      found.front().path = std::move(item.path);
      AppendName(found.front().path, found.front().node->name);
    }
  }

  // A file with several names is set aside: which of its folders counts it is
  // settled after the walk, the same whatever worker met it first.
  // A kept file (`kept`, its index) gets its size on disk where it counts.
  void CountOnDisk(FolderNode& node, const FolderNode& domain, const DirectoryEntry& file, size_t kept,
                   Worker& worker) {
    if (file.links == 1 || !file.id.known) {
      if (AddSaturating(node.ownDiskSize, file.allocated)) node.saturated = true;
      if (m_keepFiles) worker.keptFiles.SetAllocated(kept, file.allocated);
      return;
    }
    worker.linked.push_back(LinkedFile{&node, &domain, file.id, file.allocated, kept});
  }

  // Each file set aside counts once per domain, in the folder that ComesFirst
  // among those that hold it, so the per-folder figures do not depend on the
  // threads or the timing. The workers' lists are sorted together by file;
  // only folders that share a file are compared.
  void CountLinkedFilesOnce() {
    size_t count = 0;
    for (const Worker& worker : m_workers) count += worker.linked.size();
    if (count == 0) return;
    std::vector<LinkedFile> files = std::move(m_workers.front().linked);
    files.reserve(count);
    for (Worker& worker : m_workers) {
      files.insert(files.end(), worker.linked.begin(), worker.linked.end());
      worker.linked = {};
    }
    const auto key = [](const LinkedFile& file) {
      return std::tuple(reinterpret_cast<uintptr_t>(file.domain), file.id.volume, file.id.index);
    };
    std::sort(files.begin(), files.end(), [&](const LinkedFile& a, const LinkedFile& b) { return key(a) < key(b); });
    for (size_t at = 0; at < files.size();) {
      const LinkedFile* first = &files[at];
      size_t next = at + 1;
      for (; next < files.size() && key(files[next]) == key(files[at]); ++next) {
        if (ComesFirst(files[next].folder, first->folder)) first = &files[next];
      }
      if (AddSaturating(first->folder->ownDiskSize, first->allocated)) first->folder->saturated = true;
      if (m_keepFiles) first->folder->files.SetAllocated(first->fileIndex, first->allocated);
      at = next;
    }
  }

  // The folder above that is the folder `id`, if any. Walks the chain up:
  // only for a folder that may lead back, so the walk is no cost per level of
  // a deep tree. Volumes left unread are read only where the indexes match.
  const Lineage* OwnAncestor(Lineage& parent, FolderId id, const std::u16string& path) {
    for (Lineage* above = &parent; above; above = above->Up()) {
      const FolderId theirs = above->Id(m_search, m_lookups);
      if (!theirs.known || !id.known || theirs.index != id.index) continue;
      if (id.volumeUnread) id = m_search.WithVolume(id, path);
      if (above->IdWithVolume(m_search, m_lookups).SameFolder(id)) return above;
    }
    return nullptr;
  }

  // Only when both volumes are known: a folder the platform cannot place is entered.
  bool OnAnotherVolume(FolderId id, const std::u16string& path) {
    const FolderId top = m_top->IdWithVolume(m_search, m_lookups);
    if (id.volumeUnread) id = m_search.WithVolume(id, path);
    return top.known && id.known && top.volume != id.volume;
  }

  bool Stopping() {
    if (m_gaveUp.load(std::memory_order_relaxed)) return true;
    if (!m_stop || !m_stop->load(std::memory_order_relaxed)) return false;
    GiveUp();
    return true;
  }

  void GiveUp() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_gaveUp.store(true);
    m_wake.notify_all();
  }

  // Marks the node that met a failure, which keeps the first one it met, and
  // tells it; false when the scan gives up for it (always when the node Scan
  // was called on cannot be read).
  bool Fail(FolderNode& node, ScanProblem::Kind kind, const std::u16string& path, int osError, bool isTop) {
    node.hasError = true;
    ScanProblem problem{kind, path, osError};
    if (!node.problem) node.problem = std::make_unique<ScanProblem>(problem);
    const bool givesUp = isTop || !m_ignoreErrors;
    {
      std::lock_guard<std::mutex> lock(m_tellMutex);
      if (m_gaveUp.load()) return false;  // only the failure that stopped the scan is told
      if (m_onProblem) m_onProblem(problem);
      if (givesUp) {
        // Told, so this ended the scan, even when a stop comes at the same moment.
        m_endingProblem = std::move(problem);
        m_gaveUp.store(true);
      }
    }
    if (givesUp) GiveUp();
    return !givesUp;
  }

  void Tell(const ScanProblem& problem) {
    std::lock_guard<std::mutex> lock(m_tellMutex);
    if (!m_gaveUp.load() && m_onProblem) m_onProblem(problem);
  }

  // Sizes, counts and marks of every subtree into its top, without recursion.
  static void SumUp(FolderNode& top) {
    using Iterator = decltype(top.children)::iterator;
    std::vector<std::pair<FolderNode*, Iterator>> stack;
    top.totalSize = top.ownSize;
    top.totalDiskSize = top.ownDiskSize;
    stack.emplace_back(&top, top.children.begin());
    while (!stack.empty()) {
      auto& [node, next] = stack.back();
      if (next != node->children.end()) {
        FolderNode* child = (next++)->second.get();
        child->totalSize = child->ownSize;
        child->totalDiskSize = child->ownDiskSize;
        stack.emplace_back(child, child->children.begin());
        continue;
      }
      const FolderNode* done = node;
      stack.pop_back();
      if (stack.empty()) break;
      FolderNode& parent = *stack.back().first;
      if (AddSaturating(parent.totalSize, done->totalSize)) parent.saturated = true;
      if (AddSaturating(parent.totalDiskSize, done->totalDiskSize)) parent.saturated = true;
      if (done->saturated) parent.saturated = true;
      parent.folderCount += done->folderCount;
      parent.fileCount += done->fileCount;
      KeepNewest(parent.newestChange, done->newestChange);
      if (done->hasError) parent.hasError = true;
    }
  }

  const bool m_ignoreErrors;
  const bool m_oneFileSystem;
  const std::function<void(const ScanProblem&)>& m_onProblem;
  const std::atomic<bool>* const m_stop;
  ScanProgress* const m_progress;
  const unsigned m_threads;
  const bool m_diskUsage;
  const bool m_skipFolderLinks;
  const bool m_keepFiles;
  DirectorySearch& m_search;
  bool m_namesOnce = false;  // the search never names a file twice in one listing

  std::mutex m_mutex;  // the stack, the count of busy workers, the failure
  std::condition_variable m_wake;
  std::vector<Pending> m_pending;
  unsigned m_busy = 0;  // workers listing a folder or holding one to list
  unsigned m_idle = 0;  // workers waiting for the stack
  std::exception_ptr m_failure;
  std::atomic<bool> m_gaveUp{false};
  std::mutex m_tellMutex;  // one call of onProblem at a time, and the problem that ended the scan
  std::optional<ScanProblem> m_endingProblem;
  Lineage* m_top = nullptr;
  std::mutex m_lookups;  // identities looked up by path
  std::vector<Worker> m_workers;  // one per thread
};

}  // namespace

ScanOutcome FolderNode::Scan(const ScanOptions& options, DirectorySearch& search) {
  if (name.empty()) return ScanOutcome{};
  const auto keepNothing = [this] {
    ResetForScan(Path());
    hasError = true;
  };
  try {
    ScanOutcome outcome = Walk(options, search).Run(*this);
    if (outcome.end != ScanOutcome::End::kComplete) keepNothing();
    if (outcome.end == ScanOutcome::End::kGaveUp) problem = std::make_unique<ScanProblem>(outcome.failure);
    return outcome;
  } catch (...) {
    keepNothing();
    throw;
  }
}
