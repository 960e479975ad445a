// One scan of a folder node on a thread of its own, so that the window that
// started it keeps answering. The job's owner may ask it to stop at any time;
// the scan then leaves the node as one that gave up.
//
// While the job runs, the node and its subtree belong to the scan: the owner
// reads none of it until Wait has returned.
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <thread>

#include "scan/FolderNode.h"
#include "scan/ScanProgress.h"

class CScanJob {
 public:
  // Starts scanning `node`, which ResetForScan has prepared. `onEnd` runs once,
  // on the scan's thread, after the scan has ended; it must not throw and must
  // not wait for the owner's thread. With `diskUsage` the scan also counts sizes on disk.
  // With `skipFolderLinks` links to folders are kept, not entered.
  // Each folder keeps its own files (ScanOptions::keepFiles).
  // `search` (the platform's when null) must outlive the job.
  CScanJob(FolderNode& node, bool ignoreErrors, std::function<void()> onEnd, bool diskUsage = false,
           bool skipFolderLinks = false, DirectorySearch* search = nullptr);
  // Stops the scan and waits for its thread.
  ~CScanJob();
  CScanJob(const CScanJob&) = delete;
  CScanJob& operator=(const CScanJob&) = delete;

  // Asks the scan to end early (its outcome is then kStopped, unless it has
  // ended another way first); returns at once.
  void Stop() noexcept { m_stop.store(true); }
  bool IgnoresErrors() const noexcept { return m_ignoreErrors; }

  // True once the scan has ended (before `onEnd` runs).
  bool Ended() const noexcept { return m_ended.load(std::memory_order_acquire); }

  // What the scan has read so far; any thread, any time.
  ScanProgress::Snapshot Progress() { return m_progress.Read(); }

  // Waits for the scan's thread and tells how the scan ended. Anything the
  // scan threw (memory ran out) is thrown here, on the owner's thread.
  ScanOutcome Wait();

 private:
  void Run(FolderNode& node) noexcept;

  const bool m_ignoreErrors;
  const bool m_diskUsage;
  const bool m_skipFolderLinks;
  DirectorySearch* const m_pSearch;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_ended{false};
  ScanProgress m_progress;
  std::function<void()> m_onEnd;
  ScanOutcome m_outcome;
  std::exception_ptr m_failure;
  std::thread m_thread;  // last: it starts once everything it uses exists
};
