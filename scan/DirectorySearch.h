// The directory search the scan reads the file system through: open a folder's
// listing, step through its entries, learn how the listing ended.
//
// Semantics follow the Win32 file search: opening yields the first entry or
// fails (a folder that lists no entry at all fails like one that cannot be
// opened); every further step yields an entry, the end, or a read failure.
// On POSIX the directory bit is the entry's own type: a symbolic link is a
// file, never a folder.
//
// A scan opens the folder it was given with Open and every folder below it
// with OpenSubfolder, from the listing that named it; that listing is kept
// (ended) until all its subfolders are open, so a search may open them
// relative to it, never by a path another process could redirect.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Which folder a listing reads, independent of the path it was reached by:
// volume serial + file index on Windows, device + inode on POSIX.
struct FolderId {
  uint64_t volume = 0;
  uint64_t index = 0;
  bool known = false;  // false when the platform could not tell
  // The index is known but the volume was left unread, since reading it costs
  // far more than the index (under Wine a round trip to its mount manager):
  // the scan asks the search for it (WithVolume) only when indexes match.
  bool volumeUnread = false;

  bool SameFolder(const FolderId& other) const {
    return known && other.known && !volumeUnread && !other.volumeUnread && volume == other.volume &&
           index == other.index;
  }
};

// One entry of a listing. `name` stays valid until the next call on the listing.
struct DirectoryEntry {
  // Always given for a folder and for an entry with an error; a search may
  // leave it empty for a file it read without error unless asked to name
  // files (DirectorySearch::NameFiles).
  std::u16string_view name;
  bool isDirectory = false;
  uint64_t size = 0;  // bytes; meaningful for files only
  // Seconds since 1970-01-01 UTC of the entry's last change (its modification
  // time), where the listing tells it at no cost; 0 when it does not. POSIX:
  // the entries it stats (files and links), not those listed as folders;
  // Windows: every entry.
  int64_t changed = 0;
  // Files only, when the search counts disk usage: the bytes the file takes on
  // the disk, and how many names (hard links) it has, `id` telling which file it
  // is; 0 links when the search cannot tell (every such file is told apart by id).
  uint64_t allocated = 0;
  uint32_t links = 1;
  // Not 0 when the entry is listed but its details (type, size) could not be
  // read: the system's error code. Such an entry is a read failure of its folder.
  int error = 0;
  // A folder entry that may lead somewhere else than below its folder: a
  // reparse point on Windows (junction, folder link, mounted folder); on POSIX
  // any folder, since a bind mount looks like every other. The scan compares
  // the identity of such a folder, read from its own listing, with its
  // ancestors'.
  bool mayLeadBack = false;
  // A folder entry that is a link to a folder: a reparse point on Windows (also
  // may lead back); on POSIX a symbolic link to a folder, listed as a folder
  // only by a search that follows them (FollowFolderLinks).
  bool isLink = false;
  // The identity of the folder the entry names, when the listing tells it at
  // no cost (not known otherwise; never trusted for an entry that may lead back).
  // OpenSubfolder checks that the folder it opens is this one.
  FolderId id;
};

class DirectoryListing {
 public:
  enum class Step { kEntry, kEnd, kError };

  DirectoryListing() = default;
  DirectoryListing(const DirectoryListing&) = delete;
  DirectoryListing& operator=(const DirectoryListing&) = delete;
  virtual ~DirectoryListing() = default;  // closes the search

  // The first call yields the entry the open found; later calls the following ones.
  virtual Step Next(DirectoryEntry& entry) = 0;
  // May be looked up on the first call (and kept): the scan asks only where it must.
  virtual FolderId Identity() = 0;
  // When the search counts disk usage: the bytes the folder itself takes on the disk.
  virtual uint64_t Allocated() const { return 0; }
  // The folder's own last change (as DirectoryEntry::changed), when its open
  // tells it at no cost (POSIX); 0 otherwise.
  virtual int64_t Changed() const { return 0; }
  // After a kError step: the system's error code of that failure (0 when unknown).
  virtual int LastError() const { return 0; }
  // True when the folder opened is not plainly the one its parent listed but
  // the top of something mounted there (POSIX): like an entry's mayLeadBack,
  // the scan then compares its identity with its ancestors'.
  virtual bool LeadsElsewhere() const { return false; }
};

class DirectorySearch {
 public:
  DirectorySearch() = default;
  DirectorySearch(const DirectorySearch&) = delete;
  DirectorySearch& operator=(const DirectorySearch&) = delete;
  virtual ~DirectorySearch() = default;

  // Asks the search for each file's disk usage and links (DirectoryEntry::allocated
  // and links, DirectoryListing::Allocated); before the first Open. A search
  // that cannot tell leaves them 0 and 1.
  void CountDiskUsage(bool count) { m_countsDiskUsage = count; }
  bool CountsDiskUsage() const { return m_countsDiskUsage; }
  // Asks a search whose links are files of their own (POSIX) to list a symbolic
  // link to a folder as that folder (isLink, mayLeadBack) and to open it; before
  // the first Open. The Win32 search always lists them as folders.
  void FollowFolderLinks(bool follow) { m_followsFolderLinks = follow; }
  bool FollowsFolderLinks() const { return m_followsFolderLinks; }
  // Asks the search to name every file (DirectoryEntry::name), not only those
  // the scan names; before the first Open.
  void NameFiles(bool name) { m_namesFiles = name; }
  bool NamesFiles() const { return m_namesFiles; }

  // Opens the listing of the folder `path`. Null when the folder cannot be
  // opened or lists no entry at all. Open and IdentityOf may be called from
  // several threads at once; each listing is used by one thread at a time.
  virtual std::unique_ptr<DirectoryListing> Open(const std::u16string& path) = 0;
  // Opens the listing of the subfolder `path` that `parent` (ended, still
  // alive) listed with the identity `listed`. Null, as Open, also when what is
  // there now is no longer that folder (a link or a file put in its place):
  // LastError then tells the folder as vanished. This form opens by path.
  virtual std::unique_ptr<DirectoryListing> OpenSubfolder(DirectoryListing& parent, const std::u16string& path,
                                                          const FolderId& listed) {
    (void)parent;
    (void)listed;
    return Open(path);
  }
  // True when a listing never names one file twice (a POSIX kernel's), so the
  // scan need not look for repeats among the files it names.
  virtual bool ListsNamesOnce() const { return false; }
  // After Open or OpenSubfolder gave null, on the same thread: the system's error code of that
  // failure (0 when unknown, as for a folder that lists no entry at all).
  virtual int LastError() const { return 0; }
  // The identity of the folder `path` (not known when it cannot be told), for a
  // folder whose listing is closed: the scan asks it at most once per folder.
  virtual FolderId IdentityOf(const std::u16string& path) = 0;
  // The identity of the folder `path` whose volume Identity or IdentityOf left
  // unread, completed (not known when the volume cannot be told).
  virtual FolderId WithVolume(const FolderId& id, const std::u16string& path) {
    (void)path;
    return id;
  }

 private:
  bool m_countsDiskUsage = false;
  bool m_followsFolderLinks = false;
  bool m_namesFiles = false;
};

// The directory search of the platform the program runs on. On 32-bit Windows
// it also turns off WOW64 file-system redirection, on whatever thread reads through it.
std::unique_ptr<DirectorySearch> MakePlatformDirectorySearch();
