// The scan's own thread: runs the scan, keeps its outcome, tells the owner.
#include "app/ScanJob.h"

#include <utility>

CScanJob::CScanJob(FolderNode& node, bool ignoreErrors, std::function<void()> onEnd, bool diskUsage,
                   bool skipFolderLinks, DirectorySearch* search)
    : m_ignoreErrors(ignoreErrors),
      m_diskUsage(diskUsage),
      m_skipFolderLinks(skipFolderLinks),
      m_pSearch(search),
      m_onEnd(std::move(onEnd)),
      m_thread([this, &node] { Run(node); }) {}

CScanJob::~CScanJob() {
  Stop();
  if (m_thread.joinable()) m_thread.join();
}

void CScanJob::Run(FolderNode& node) noexcept {
  try {
    ScanOptions options;
    options.ignoreErrors = m_ignoreErrors;
    options.diskUsage = m_diskUsage;
    options.skipFolderLinks = m_skipFolderLinks;
    // The window's views of a folder's files read them from the tree.
    options.keepFiles = true;
    options.stop = &m_stop;
    options.progress = &m_progress;
    m_outcome = m_pSearch != nullptr ? node.Scan(options, *m_pSearch) : node.Scan(options);
  } catch (...) {
    // Thrown again on the owner's thread, where the window layer tells the user.
    m_failure = std::current_exception();
  }
  m_ended.store(true, std::memory_order_release);
  if (m_onEnd) m_onEnd();
}

ScanOutcome CScanJob::Wait() {
  if (m_thread.joinable()) m_thread.join();
  if (m_failure) std::rethrow_exception(std::exchange(m_failure, nullptr));
  return m_outcome;
}
