// In-memory directory search for fault injection in tests.
#include "tests/support/MemoryDirectorySearch.h"

#include <new>
#include <utility>

#include "core/Platform.h"

namespace {
// Plays a file system from maps in memory: the Add methods store folders, entries and links, Open
// turns a path into a MemoryListing, and Next steps through it. Opens and identity lookups by path
// go through Resolve, which follows links. Faults set on a Folder surface in Open or Next. The
// maps have no lock, so they must be filled before threads start to open folders; the counters are
// atomic, and the last error is kept per thread so that parallel opens do not overwrite each
// other's code.
thread_local int t_lastError = 0;
}  // namespace

std::u16string PlatformPath(std::u16string_view slashed) {
  std::u16string path(slashed);
  for (char16_t& c : path)
    if (c == u'/') c = platform::kPathSeparator;
  return path;
}

class MemoryListing final : public DirectoryListing {
 public:
  MemoryListing(MemoryDirectorySearch& search, const MemoryDirectorySearch::Folder& folder)
      : m_search(search), m_folder(folder) {
    const size_t open = ++m_search.m_open;
    size_t most = m_search.m_most.load();
    // A failed exchange reloads `most`, so the loop ends once this count is stored or another
    // thread has stored one at least as high: with 3 open and 2 stored, a rival's 4 stops it.
    while (open > most && !m_search.m_most.compare_exchange_weak(most, open)) {
    }
  }
  ~MemoryListing() override { --m_search.m_open; }

  Step Next(DirectoryEntry& entry) override {
    // Checked before the end, so a breakAfter equal to the full length gives kError instead of
    // kEnd. With dots listed, 3 yields ".", ".." and one entry, then the error.
    if (m_folder.breakAfter >= 0 && m_position >= static_cast<size_t>(m_folder.breakAfter)) return Step::kError;
    const size_t dots = m_folder.listDots ? 2 : 0;
    if (m_position >= dots + m_folder.entries.size()) return Step::kEnd;
    if (m_position < dots) {
      entry.name = m_position == 0 ? std::u16string_view(u".") : std::u16string_view(u"..");
      entry.isDirectory = true;
      entry.size = 0;
      entry.changed = 0;
      entry.error = 0;
      entry.mayLeadBack = false;
      entry.isLink = false;
      entry.allocated = 0;
      entry.links = 1;
      entry.id = FolderId{};
    } else {
      const auto& stored = m_folder.entries[m_position - dots];
      entry.name = stored.name;
      entry.isDirectory = stored.isDirectory;
      entry.size = stored.size;
      entry.changed = stored.changed;
      entry.error = stored.error;
      entry.mayLeadBack = stored.mayLeadBack;
      entry.isLink = stored.isLink;
      entry.allocated = stored.allocated;
      entry.links = stored.links;
      entry.id = stored.fileId != 0 ? FolderId{1, stored.fileId, true} : FolderId{};
    }
    ++m_position;
    return Step::kEntry;
  }

  FolderId Identity() override {
    ++m_search.m_identityLookups;
    return m_search.AsTold(m_folder.id);
  }
  int64_t Changed() const override { return m_folder.changed; }
  int LastError() const override { return m_folder.error; }

  // Whether the first step yields an entry, as the open of a real search must.
  bool HasFirstEntry() const {
    const bool any = m_folder.listDots || !m_folder.entries.empty();
    // A breakAfter of 0 fails the very first step, so such a folder counts as having no entry and
    // Open returns null.
    return any && m_folder.breakAfter != 0;
  }

 private:
  MemoryDirectorySearch& m_search;
  const MemoryDirectorySearch::Folder& m_folder;
  size_t m_position = 0;
};

// Recursion makes missing parents first. With "/" as the separator, "/a/b" first makes "/a", which
// gets the entry "b"; "/a" itself has its only separator at 0 and so gets no parent. An existing
// folder is returned as it is, without a second entry in its parent.
MemoryDirectorySearch::Folder& MemoryDirectorySearch::AddFolder(const std::u16string& path) {
  auto found = m_folders.find(path);
  if (found != m_folders.end()) return found->second;
  const size_t cut = path.rfind(platform::kPathSeparator);
  if (cut != std::u16string::npos && cut > 0 && cut + 1 < path.size()) {
    Folder& parent = AddFolder(path.substr(0, cut));
    parent.entries.push_back(Entry{path.substr(cut + 1), true, 0});
  }
  Folder& folder = m_folders[path];
  folder.id = FolderId{1, m_nextId++, true};
  return folder;
}

void MemoryDirectorySearch::AddFile(const std::u16string& folder, std::u16string name, uint64_t size) {
  AddFolder(folder).entries.push_back(Entry{std::move(name), false, size});
}

void MemoryDirectorySearch::AddFile(const std::u16string& folder, std::u16string name, uint64_t size,
                                    uint64_t allocated, uint64_t fileId, uint32_t links) {
  Entry file{std::move(name), false, size};
  file.allocated = allocated;
  file.fileId = fileId;
  file.links = links;
  AddFolder(folder).entries.push_back(std::move(file));
}

void MemoryDirectorySearch::AddLink(const std::u16string& folder, const std::u16string& name, std::u16string target) {
  Entry link{name, true, 0, 0, true};
  link.isLink = true;
  AddFolder(folder).entries.push_back(std::move(link));
  m_links[folder + platform::kPathSeparator + name] = std::move(target);
}

// Follows links in the path, the longest matching link first, until a stored
// folder is named (or nothing is).
const MemoryDirectorySearch::Folder* MemoryDirectorySearch::Resolve(std::u16string path) const {
  // The bound ends links that lead in a circle; the path then counts as not found.
  for (int hops = 0; hops < 64; ++hops) {
    const auto folder = m_folders.find(path);
    if (folder != m_folders.end()) return &folder->second;
    const std::pair<const std::u16string, std::u16string>* best = nullptr;
    for (const auto& link : m_links) {
      const std::u16string& from = link.first;
      // The separator check keeps a link "/a/b" from matching "/a/bc".
      const bool prefix = path.size() >= from.size() && path.compare(0, from.size(), from) == 0 &&
                          (path.size() == from.size() || path[from.size()] == platform::kPathSeparator);
      if (prefix && (!best || from.size() > best->first.size())) best = &link;
    }
    if (!best) return nullptr;
    // With a link "/l" to "/t", "/l/x" becomes "/t/x" and is looked up again.
    path = best->second + path.substr(best->first.size());
  }
  return nullptr;
}

void MemoryDirectorySearch::GateFolder(std::u16string path) { m_gated = std::move(path); }

void MemoryDirectorySearch::WaitAtGate() {
  std::unique_lock lock(m_gateMutex);
  m_gateChanged.wait(lock, [this] { return m_bAtGate; });
}

// Nothing closes the gate again, so later opens of the folder pass at once.
void MemoryDirectorySearch::OpenGate() {
  const std::lock_guard lock(m_gateMutex);
  m_bGateOpen = true;
  m_gateChanged.notify_all();
}

std::unique_ptr<DirectoryListing> MemoryDirectorySearch::Open(const std::u16string& path) {
  // Compared as spelled, before links are followed: a path that reaches the gated folder through a
  // link does not wait.
  if (!m_gated.empty() && path == m_gated) {
    std::unique_lock lock(m_gateMutex);
    m_bAtGate = true;
    m_gateChanged.notify_all();
    m_gateChanged.wait(lock, [this] { return m_bGateOpen; });
  }
  const Folder* folder = Resolve(path);
  t_lastError = folder ? folder->error : 2;  // ENOENT and ERROR_FILE_NOT_FOUND alike
  if (folder && folder->outOfMemory) throw std::bad_alloc();
  if (!folder || folder->unopenable) return nullptr;
  auto listing = std::make_unique<MemoryListing>(*this, *folder);
  // The code set above stays for LastError here, and dropping the listing takes it off m_open
  // again; m_opens counts successes only.
  if (!listing->HasFirstEntry()) return nullptr;
  t_lastError = 0;
  ++m_opens;
  return listing;
}

int MemoryDirectorySearch::LastError() const { return t_lastError; }

FolderId MemoryDirectorySearch::IdentityOf(const std::u16string& path) {
  ++m_identityLookups;
  const Folder* folder = Resolve(path);
  return folder ? AsTold(folder->id) : FolderId{};
}

// Only ids marked volumeUnread are looked up and counted. The stored id is returned directly, not
// through AsTold, which could strip the volume again.
FolderId MemoryDirectorySearch::WithVolume(const FolderId& id, const std::u16string& path) {
  if (!id.volumeUnread) return id;
  ++m_volumeLookups;
  const Folder* folder = Resolve(path);
  return folder ? folder->id : FolderId{};
}

FolderId MemoryDirectorySearch::AsTold(FolderId id) const {
  if (leaveVolumesUnread && id.known) {
    id.volume = 0;
    id.volumeUnread = true;
  }
  return id;
}
