// One scanned folder of the in-memory tree, and the scan that fills it.
//
// Contract with the readers (the main dialog, the list, the reports, the
// command-line front end): only ResetForScan and Scan write a node; between
// scans every reader only reads. A node keeps its own name and its parent,
// never its full path: a reader asks for that with Path() (or, walking down
// from a folder whose path it holds, with AppendChildPath), so the tree's
// memory grows with the number of folders and their names, not with depth².
// Call sequence of one scan:
//   node.ResetForScan(path);   // frees the subtree, resets sizes, counts and the mark
//   try { node.Scan(ignoreErrors); } catch (int) { /* the scan gave up: value 1 */ }
// or, with options (threads, a stop flag, progress, a problem callback):
//   const ScanOutcome outcome = node.Scan(options);
//   switch (outcome.end) {
//     case ScanOutcome::End::kComplete: /* node holds the result */ break;
//     case ScanOutcome::End::kGaveUp:   /* outcome.failure: path, kind, system error */ break;
//     case ScanOutcome::End::kStopped:  /* options.stop was set */ break;
//   }
// A scan that gives up or is stopped leaves the node as ResetForScan did, only
// marked: no children, sizes and counts 0. The scan may run on several
// threads; it returns or throws once all have ended. Besides the int 1 of the
// first form, only what the system throws (memory ran out) leaves a scan.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "scan/FolderChildren.h"
#include "scan/FolderFiles.h"

class DirectorySearch;
class ScanProgress;

// Something a scan met and could not read, told as it is met; the node that
// met it keeps it too (FolderNode::problem). `osError` is the system's code:
// errno on POSIX, GetLastError on Windows; 0 when the system gave none.
struct ScanProblem {
  enum class Kind {
    kFolder,   // `path` could not be opened, or listed no entry at all
    kListing,  // the listing of `path` broke off
    kEntry,    // the file `path` is listed but its size could not be read
    kLoop,     // `path` is a folder above itself (a link or mount): kept, not entered; nothing is unreadable
  };
  Kind kind;
  std::u16string path;
  int osError = 0;
  std::u16string leadsTo = {};  // kLoop: the folder above that `path` leads back to
};

// Why a problem made its folder red, in the words the window uses.
enum class ProblemReason {
  kAccessDenied,  // permissions
  kLoop,          // a folder that leads back up the tree
  kVanished,      // removed, or no longer a folder, during the scan
  kPathTooLong,
  kOther,  // the system's own error text tells it
};
// From the kind and the platform's error code (scan/ProblemReason_*.cpp).
ProblemReason ReasonOf(const ScanProblem& problem);

struct ScanOptions {
  bool ignoreErrors = false;  // mark what cannot be read and go on, instead of giving up
  // A subfolder on another volume than the scanned folder (a mount point) is
  // kept with size 0 and not entered; that is no error.
  bool oneFileSystem = false;
  // Also count the bytes every file and folder takes on the disk (ownDiskSize,
  // totalDiskSize), a file with several names (hard links) once (see
  // FolderNode::ownDiskSize). Off, the scan and its results are exactly as without it.
  bool diskUsage = false;
  // A link to a folder (a junction, folder link or mounted folder on Windows;
  // a symbolic link to a folder on POSIX, when followed) is entered like any
  // folder, so what it leads to counts again; with this, it is kept as a child
  // with its own size (0) and the mark FolderNode::isLink, and not entered.
  // A POSIX search lists a symbolic link as a file of its own size unless it
  // was asked to follow them (DirectorySearch::FollowFolderLinks).
  bool skipFolderLinks = false;
  // Each folder also keeps its own files (FolderNode::files): name, size, size
  // on disk where counted, last change. Everything else the scan fills is the
  // same with it as without it.
  bool keepFiles = false;
  // May be empty. Called from the scan's threads, one call at a time. Without
  // ignoreErrors only the failure that stops the scan is told (and the loops
  // met before it).
  std::function<void(const ScanProblem&)> onProblem;
  // Threads that list folders: 0 for the automatic count (8 on POSIX; on
  // Windows the number of processors, at least 4, at most 8);
  // 1 walks the tree on the calling thread alone.
  unsigned threads = 0;
  // Set from any thread to end the scan early: it is then kStopped, the node
  // left as after a failure.
  const std::atomic<bool>* stop = nullptr;
  ScanProgress* progress = nullptr;  // may be null
};

// How a scan with options ended.
struct ScanOutcome {
  enum class End {
    kComplete,  // the node holds the whole result (with ignoreErrors, unread parts marked)
    kGaveUp,    // a failure ended it: the scanned folder could not be read, or anything without ignoreErrors
    kStopped,   // options.stop was set before the scan had read everything
  };
  End end = End::kComplete;
  // With kGaveUp, the failure that ended the scan, as onProblem was told it
  // (its last call); empty otherwise.
  ScanProblem failure{};
};

struct FolderNode {
  // The folder's own name, the key of this node in its parent's children. The
  // scanned folder's (a node without parent) is its path as given; so is that
  // of a node rescanned on a folder that is not one of its parent's subfolders
  // (nameIsPath).
  std::u16string name;
  uint64_t ownSize = 0;      // bytes of the files directly in this folder
  uint64_t totalSize = 0;    // bytes of all files in and below this folder
  // With ScanOptions::diskUsage, else 0: bytes on the disk of this folder itself
  // and its files, and of everything in and below it. A file with several names
  // (hard links) counts once, in the first folder that holds it in one fixed
  // order (each folder before its subfolders, subfolders by name), whatever the
  // threads; below a link to a folder (or a mount) that was entered, its files
  // count again, on the disk as by length.
  uint64_t ownDiskSize = 0;
  uint64_t totalDiskSize = 0;
  // Seconds since 1970-01-01 UTC of the newest change (modification time) of
  // anything in or below this folder: its files and links, its subfolders, and
  // the folder itself, as far as the listings tell it at no cost (see
  // DirectoryEntry::changed); 0 when none is known. A folder's own time counts
  // even when it is not entered (a loop, another volume).
  int64_t newestChange = 0;
  uint32_t folderCount = 0;  // folders below this folder
  uint32_t fileCount = 0;    // files below this folder
  FolderChildren children;   // by child name
  // With ScanOptions::keepFiles, the files directly in this folder in listing
  // order (one of them per name listed twice), else empty; a file whose size
  // could not be read is kept with size 0.
  FolderFiles files;
  FolderNode* parent = nullptr;  // null for the root
  bool hasError = false;         // something in or below this folder was unreadable
  bool nameIsPath = false;       // `name` is the whole path, though the node has a parent
  bool isLink = false;           // listed as a link to a folder (entered or not: ScanOptions::skipFolderLinks)
  // A sum of sizes in or below this folder passed 2^64 - 1 and stopped there:
  // its sizes are at least what they read.
  bool saturated = false;
  // What this folder itself met, the first in its listing's order: its open, its
  // listing, a file's size, or that it leads back up the tree; null when it
  // met nothing (its ancestors only carry hasError: see FirstProblem). After
  // a scan that gave up, the failure that ended it. Costs memory only where
  // something failed.
  std::unique_ptr<ScanProblem> problem;

  FolderNode() = default;
  FolderNode(const FolderNode&) = delete;
  FolderNode& operator=(const FolderNode&) = delete;
  ~FolderNode();

  // The full path: the names from the scanned folder down to this one, joined
  // as AppendName does. Built on each call, in time linear in its length.
  std::u16string Path() const;

  // Destroys the whole subtree below this node; this node's own fields stay.
  void ClearChildren();

  // Starting a scan: ClearChildren, the node's path becomes `folder`, sizes,
  // counts and times 0, marks and problem cleared (isLink stays: it is what
  // the parent listed). The parent link stays, so a node inside the tree is
  // rescanned in place; when `folder` is one of its parent's subfolders the
  // node takes that name, otherwise it keeps the whole path as its name. It
  // stays filed under its name in its parent's children, replacing a sibling
  // that had the same path.
  void ResetForScan(std::u16string folder);

  // The first problem kept in or below this folder, looking at each folder
  // before its subfolders and at subfolders in the order of their paths (code
  // units), only along marked ones: the same answer for any thread count.
  // Null when none is kept (nothing is marked, or the scan of this node was stopped).
  const ScanProblem* FirstProblem() const;

  // Fills this node and its subtree with the platform's own directory search;
  // returns totalSize. Throws the int 1 when it gives up.
  uint64_t Scan(bool ignoreErrors);
  // Fills this node and its subtree; tells how the scan ended. The second form
  // reads the disk through `search` (another platform's, or a test's faults).
  // A node without a name is left as it is, and the scan is complete.
  ScanOutcome Scan(const ScanOptions& options);
  ScanOutcome Scan(const ScanOptions& options, DirectorySearch& search);
};

// Extends a folder's path by the name of one of its subfolders: one separator
// between them, none after a path that already ends in one (a drive root
// "E:\" or "/").
void AppendName(std::u16string& path, std::u16string_view name);

// Turns `path`, the path of `child`'s parent, into the path of `child`.
void AppendChildPath(std::u16string& path, const FolderNode& child);
