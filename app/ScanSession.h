// The main window's scans, one at a time: starting one on its own thread
// (CScanJob), its progress, Stop, its end, its outcome, and what the tree
// then holds for the window (sizes on disk, links kept as links). The window
// shows what the user sees of it; this class knows no window.
//
// While a scan runs, the scanned node and its subtree are the scan's: nothing
// reads them until Finish (or Abandon) has returned.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ScanJob.h"
#include "model/Rows.h"
#include "scan/FolderNode.h"
#include "scan/ScanProgress.h"

struct ScanRequest {
  bool ignoreErrors = false;
  bool diskUsage = false;        // also count sizes on disk (their column is shown)
  bool skipFolderLinks = false;  // keep links to folders without entering them
  // The order of the scanned folder's rows, which are read on the scan's thread
  // once the scan has ended (a hundred thousand rows are no pause of the window).
  RowSorting rows;
};

class CScanSession {
 public:
  // `onEnded` runs on the scan's thread once a scan has ended, with the number
  // Start gave it; it must not throw nor wait for the owner's thread.
  explicit CScanSession(std::function<void(unsigned)> onEnded);
  // Abandons a scan under way.
  ~CScanSession();
  CScanSession(const CScanSession&) = delete;
  CScanSession& operator=(const CScanSession&) = delete;

  // Scans `node` (ResetForScan done) as `folder`, the path the user gave;
  // returns the scan's number. A scan still under way is abandoned first.
  unsigned Start(FolderNode& node, const std::u16string& folder, const ScanRequest& request);
  bool IsScanning() const { return m_pJob != nullptr; }
  // The scan under way has ended and its rows are read: Finish returns without waiting.
  bool Ended() const { return m_pJob != nullptr && m_ended.load(std::memory_order_acquire); }
  // An end call's number names the scan under way (not one abandoned or finished before).
  bool IsCurrent(unsigned number) const { return IsScanning() && number == m_number; }
  void Stop();
  ScanProgress::Snapshot Progress();
  // The folder the last scan was started for.
  const std::u16string& Folder() const { return m_folder; }

  struct Result {
    ScanOutcome::End end = ScanOutcome::End::kComplete;
    bool ignoresErrors = false;
    // The scanned folder's rows in the requested order; none when reading them failed.
    std::optional<std::vector<ListRow>> rows;
    RowSorting rowSorting;  // the order they were read in (the window's may have changed since)
  };
  // Waits for the scan's thread and tells how it ended; afterwards no scan is
  // under way. Anything the scan threw is thrown here.
  Result Finish();
  // Stops the scan under way, if any, and waits for its thread; the tree stays as the scan left it.
  void Abandon();

  // The last scan kept links to folders without entering them.
  bool LinksSkipped() const { return m_linksSkipped; }
  // `shown` lies in the subtree of the last scan that counted sizes on disk.
  bool DiskSizesKnown(const FolderNode* shown) const;
  // With the column of sizes on disk shown over `shown`, whose sizes on disk the
  // tree does not hold, the folder must be scanned again (none is under way,
  // and it was scanned once: the first scan counts them anyway).
  bool NeedsDiskSizes(const FolderNode& shown, bool columnShown) const;

 private:
  // On the scan's thread, once it has ended.
  void ReadRows(const FolderNode& node, const RowSorting& sorting) noexcept;

  std::function<void(unsigned)> m_onEnded;
  unsigned m_number = 0;  // tells a late end call from the present scan's
  std::u16string m_folder;
  bool m_linksSkipped = false;
  // The node whose subtree the last scan with sizes on disk filled; null for none.
  const FolderNode* m_pDiskSizesRoot = nullptr;
  // Written on the scan's thread before m_ended, read here after its thread is joined.
  std::optional<std::vector<ListRow>> m_rows;
  RowSorting m_rowSorting;
  std::atomic<bool> m_ended{false};
  // Last: it stops before anything its end call reads goes.
  std::unique_ptr<CScanJob> m_pJob;
};
