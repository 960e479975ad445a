// An in-memory directory search with faults injected per folder: a folder that
// cannot be opened, one that lists nothing at all, a listing that breaks off,
// links that lead to another folder, a folder whose open waits at a gate. For
// tests of the scan.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <unordered_map>
#include <string>
#include <string_view>
#include <vector>

#include "scan/DirectorySearch.h"

// `slashed` with every "/" turned into the platform's separator, as the scan spells paths.
std::u16string PlatformPath(std::u16string_view slashed);
// The short form the scan's tests write their expected paths with.
inline std::u16string P(std::u16string_view slashed) { return PlatformPath(slashed); }

class MemoryDirectorySearch final : public DirectorySearch {
 public:
  struct Entry {
    std::u16string name;
    bool isDirectory = false;
    uint64_t size = 0;
    int error = 0;  // not 0: the entry is listed but its size cannot be read (this code)
    bool mayLeadBack = false;  // a link: the scan asks its identity
    int64_t changed = 0;       // DirectoryEntry::changed
    bool isLink = false;       // DirectoryEntry::isLink (AddLink sets it with mayLeadBack)
    // Files, for disk usage: the bytes on the disk, the names the file has and
    // which file it is (its id on volume 1; 0 for none).
    uint64_t allocated = 0;
    uint32_t links = 1;
    uint64_t fileId = 0;
  };
  struct Folder {
    std::vector<Entry> entries;  // in listing order, "." and ".." not included
    bool listDots = true;        // list "." and ".." first, as a real folder does
    bool unopenable = false;     // the open fails
    int breakAfter = -1;         // the listing fails after this many entries ("." and ".." included); -1: never
    FolderId id;                 // unique per folder unless changed
    int error = 0;               // the code LastError gives when the open fails or the listing breaks off
    int64_t changed = 0;         // the folder's own time, as its open tells it (DirectoryListing::Changed)
    bool outOfMemory = false;    // the open throws std::bad_alloc, as an allocation that fails would
  };

  // The folder `path`, made (with a subfolder entry in its parent folder, when
  // the path has one, made in turn) if it does not exist yet. Paths use the
  // platform's separator, as the scan builds them.
  Folder& AddFolder(const std::u16string& path);
  void AddFile(const std::u16string& folder, std::u16string name, uint64_t size);
  // A file with disk usage: `allocated` bytes on the disk, file `fileId` with `links` names.
  void AddFile(const std::u16string& folder, std::u16string name, uint64_t size, uint64_t allocated, uint64_t fileId,
               uint32_t links);
  // A subfolder entry `name` in `folder` whose listing is the folder `target`
  // (a junction or folder link); paths below it lead into `target` too.
  void AddLink(const std::u16string& folder, const std::u16string& name, std::u16string target);

  // Thread-safe as the scan needs: folders are added before a scan, never during one.
  std::unique_ptr<DirectoryListing> Open(const std::u16string& path) override;
  int LastError() const override;
  FolderId IdentityOf(const std::u16string& path) override;
  FolderId WithVolume(const FolderId& id, const std::u16string& path) override;

  // A gate before the folder `path` (platform separators): each Open of it waits
  // until OpenGate. WaitAtGate returns once a scan waits there. Set before a scan.
  void GateFolder(std::u16string path);
  void WaitAtGate();
  void OpenGate();

  // Identities then come without their volume, as the Win32 search gives them:
  // the scan must ask WithVolume before it may call two folders the same.
  bool leaveVolumesUnread = false;

  size_t OpenListings() const { return m_open; }     // listings not yet closed
  size_t MostOpenListings() const { return m_most; }  // most listings open at one time
  size_t Opens() const { return m_opens; }            // successful opens so far
  // Identities asked so far: of an open listing, and by path.
  size_t IdentityLookups() const { return m_identityLookups; }
  size_t VolumeLookups() const { return m_volumeLookups; }  // WithVolume calls so far

 private:
  friend class MemoryListing;
  const Folder* Resolve(std::u16string path) const;
  FolderId AsTold(FolderId id) const;

  std::unordered_map<std::u16string, Folder> m_folders;  // elements keep their address
  std::map<std::u16string, std::u16string> m_links;  // link path -> target path
  uint64_t m_nextId = 1;
  std::atomic<size_t> m_open{0};
  std::atomic<size_t> m_most{0};
  std::atomic<size_t> m_opens{0};
  std::atomic<size_t> m_identityLookups{0};
  std::atomic<size_t> m_volumeLookups{0};
  std::u16string m_gated;
  std::mutex m_gateMutex;
  std::condition_variable m_gateChanged;
  bool m_bAtGate = false;
  bool m_bGateOpen = false;
};
