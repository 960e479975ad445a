// The depth-first scan that fills a node and its subtree through a directory search.
//
// The walk is the recursive one the tree's contract describes, run on an
// explicit stack of frames, one per folder being listed, so that the depth of
// a tree never touches the thread's stack. A frame that ends hands its outcome
// (returned, or "threw 1") to the frame below it exactly as a recursive call
// would return or throw, so sizes, counts, marks and what stays in the tree
// after an abort are the recursive walk's.
#include <utility>
#include <vector>

#include "core/Platform.h"
#include "scan/DirectorySearch.h"
#include "scan/FolderNode.h"
#include "scan/ScanProgress.h"

namespace {

struct Frame {
  FolderNode* node;
  std::unique_ptr<FolderNode> owned;  // the child being scanned; null for the node Scan was called on
  std::unique_ptr<DirectoryListing> listing;
  FolderId id;
};

enum class Outcome { kReturned, kThrew };

bool IsDotOrDotDot(std::u16string_view name) { return name == u"." || name == u".."; }

// The parent's path, one separator and the name; no second separator after a
// path that already ends in one (a drive root "E:\" or "/").
std::u16string ChildPath(const std::u16string& parentPath, std::u16string_view name) {
  const bool hasSeparator = !parentPath.empty() && parentPath.back() == platform::kPathSeparator;
  std::u16string childPath;
  childPath.reserve(parentPath.size() + (hasSeparator ? 0 : 1) + name.size());
  childPath = parentPath;
  if (!hasSeparator) childPath += platform::kPathSeparator;
  childPath += name;
  return childPath;
}

// A folder reached again below itself (a junction, bind mount or folder link
// pointing up the tree) would be walked without end.
bool IsOwnAncestor(const std::vector<Frame>& stack, const FolderId& id) {
  for (const Frame& frame : stack) {
    if (frame.id.SameFolder(id)) return true;
  }
  return false;
}

class Walk {
 public:
  Walk(const ScanOptions& options, DirectorySearch& search)
      : m_ignoreErrors(options.ignoreErrors),
        m_oneFileSystem(options.oneFileSystem),
        m_onProblem(options.onProblem),
        m_stop(options.stop),
        m_progress(options.progress),
        m_search(search) {}

  uint64_t Run(FolderNode& top) {
    auto listing = m_search.Open(top.path, nullptr, {});
    if (!listing) {
      top.hasError = true;
      Tell(ScanProblem::Kind::kFolder, top.path, m_search.LastError());
      throw 1;
    }
    top.ownSize = 0;
    top.totalSize = 0;
    const FolderId id = listing->Identity();
    m_stack.push_back(Frame{&top, nullptr, std::move(listing), id});

    DirectoryEntry entry;
    for (;;) {
      Frame& frame = m_stack.back();
      FolderNode& node = *frame.node;
      Outcome outcome = Outcome::kReturned;
      if (m_stop && m_stop->load(std::memory_order_relaxed)) throw 1;
      switch (frame.listing->Next(entry)) {
        case DirectoryListing::Step::kEntry:
          if (IsDotOrDotDot(entry.name)) continue;
          if (!entry.isDirectory && entry.error != 0) {
            // Listed, but its size cannot be read: a read failure of this
            // folder, as a listing that breaks off is. It counts as a file
            // without bytes, since what it holds is unknown.
            ++node.fileCount;
            node.hasError = true;
            Tell(ScanProblem::Kind::kEntry, ChildPath(node.path, entry.name), entry.error);
            if (!m_ignoreErrors) {
              outcome = Outcome::kThrew;
              break;
            }
            continue;
          }
          if (!entry.isDirectory) {
            node.ownSize += entry.size;
            node.totalSize += entry.size;
            ++node.fileCount;
            continue;
          }
          if (Enter(node, entry.name)) continue;
          outcome = Outcome::kThrew;  // the subfolder's scan failed at its start: its frame ends at once
          break;
        case DirectoryListing::Step::kEnd:
          break;
        case DirectoryListing::Step::kError:
          node.hasError = true;
          Tell(ScanProblem::Kind::kListing, node.path, frame.listing->LastError());
          if (!m_ignoreErrors) outcome = Outcome::kThrew;
          break;
      }
      if (Leave(outcome)) return top.totalSize;
    }
  }

 private:
  // A subfolder entry: counts it, makes its node and starts its scan. False
  // when the scan of the subfolder fails at its start; its frame is then the
  // innermost one, without a listing. A folder met again below itself is kept
  // as a marked leaf and the listing goes on.
  bool Enter(FolderNode& node, std::u16string_view name) {
    ++node.folderCount;
    auto child = std::make_unique<FolderNode>();
    child->path = ChildPath(node.path, name);
    child->parent = &node;
    FolderNode* raw = child.get();
    if (m_progress) m_progress->Reading(raw->path);
    auto listing = m_search.Open(raw->path, m_stack.back().listing.get(), name);
    FolderId id;
    if (listing) {
      id = listing->Identity();
      if (IsOwnAncestor(m_stack, id)) {
        // A folder that is its own ancestor is kept, marked and not entered
        // again, whatever the error setting: nothing in it is unreadable, and
        // a scan of a tree with such a link must still end with a result.
        listing.reset();
        raw->hasError = true;
        Tell(ScanProblem::Kind::kLoop, raw->path, 0);
        node.hasError = true;
        node.children.insert_or_assign(raw->path, std::move(child));
        return true;
      }
      if (m_oneFileSystem && OnAnotherVolume(id)) {
        listing.reset();
        node.children.insert_or_assign(raw->path, std::move(child));
        return true;
      }
    }
    const bool opened = listing != nullptr;
    if (!opened) {
      raw->hasError = true;
      Tell(ScanProblem::Kind::kFolder, raw->path, m_search.LastError());
    }
    m_stack.push_back(Frame{raw, std::move(child), std::move(listing), id});
    return opened;
  }

  // Ends the innermost frame with `outcome` and hands it to the frame below,
  // which may end in turn (an abort travels down the stack). True when the
  // node Scan was called on has returned; throws 1 when it has thrown.
  bool Leave(Outcome outcome) {
    for (;;) {
      Frame done = std::move(m_stack.back());
      m_stack.pop_back();
      if (m_progress) m_progress->FolderListed(0, done.node->ownSize);
      done.listing.reset();
      if (m_stack.empty()) {
        if (outcome == Outcome::kThrew) throw 1;
        return true;
      }
      FolderNode& parent = *m_stack.back().node;
      const FolderNode& child = *done.node;
      // Whatever the child gathered counts once, whether it returned (with or
      // without a mark below it) or threw.
      parent.totalSize += child.totalSize;
      parent.folderCount += child.folderCount;
      parent.fileCount += child.fileCount;
      if (child.hasError) parent.hasError = true;
      if (outcome == Outcome::kThrew && !m_ignoreErrors) continue;  // `done` frees the child
      parent.children.insert_or_assign(child.path, std::move(done.owned));
      return false;
    }
  }

  // Only when both volumes are known: a folder the platform cannot place is entered.
  bool OnAnotherVolume(const FolderId& id) const {
    const FolderId& top = m_stack.front().id;
    return top.known && id.known && top.volume != id.volume;
  }

  void Tell(ScanProblem::Kind kind, const std::u16string& path, int osError) const {
    if (m_onProblem) m_onProblem(ScanProblem{kind, path, osError});
  }

  const bool m_ignoreErrors;
  const bool m_oneFileSystem;
  const std::function<void(const ScanProblem&)>& m_onProblem;
  const std::atomic<bool>* m_stop;
  ScanProgress* m_progress;
  DirectorySearch& m_search;
  std::vector<Frame> m_stack;
};

}  // namespace

uint64_t FolderNode::Scan(bool ignoreErrors, DirectorySearch& search) {
  ScanOptions options;
  options.ignoreErrors = ignoreErrors;
  return Scan(options, search);
}

uint64_t FolderNode::Scan(const ScanOptions& options, DirectorySearch& search) {
  if (path.empty()) return 0;
  try {
    return Walk(options, search).Run(*this);
  } catch (int) {
    ResetForScan(std::move(path));
    hasError = true;
    throw;
  }
}
