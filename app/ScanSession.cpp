// The main window's scans: start, end, outcome, and what the tree holds after them.
#include "app/ScanSession.h"

#include <utility>

CScanSession::CScanSession(std::function<void(unsigned)> onEnded) : m_onEnded(std::move(onEnded)) {}

CScanSession::~CScanSession() { Abandon(); }

unsigned CScanSession::Start(FolderNode& node, const std::u16string& folder, const ScanRequest& request) {
  Abandon();
  m_folder = folder;
  const unsigned number = ++m_number;
  // A scan without sizes on disk leaves none known (it may have replaced a part of the tree that held them).
  m_pDiskSizesRoot = request.diskUsage ? &node : nullptr;
  m_linksSkipped = request.skipFolderLinks;
  m_rows.reset();
  m_rowSorting = request.rows;
  m_ended.store(false);
  m_pJob = std::make_unique<CScanJob>(
      node, request.ignoreErrors,
      [this, &node, sorting = request.rows, number] {
        ReadRows(node, sorting);
        m_ended.store(true, std::memory_order_release);
        if (m_onEnded) m_onEnded(number);
      },
      request.diskUsage, request.skipFolderLinks);
  return number;
}

void CScanSession::Stop() {
  if (m_pJob) m_pJob->Stop();
}

ScanProgress::Snapshot CScanSession::Progress() { return m_pJob ? m_pJob->Progress() : ScanProgress::Snapshot{}; }

void CScanSession::ReadRows(const FolderNode& node, const RowSorting& sorting) noexcept {
  try {
    m_rows = SortedRows(node, sorting);
  } catch (...) {
    // Out of memory: the window reads them itself, or tells why it cannot.
    m_rows.reset();
  }
}

CScanSession::Result CScanSession::Finish() {
  const std::unique_ptr<CScanJob> job = std::move(m_pJob);
  if (!job) return {};
  const ScanOutcome::End end = job->Wait().end;
  return {end, job->IgnoresErrors(), std::exchange(m_rows, std::nullopt), m_rowSorting};
}

void CScanSession::Abandon() { m_pJob.reset(); }  // stops the scan and waits for its thread

bool CScanSession::DiskSizesKnown(const FolderNode* shown) const {
  for (const FolderNode* node = shown; node != nullptr; node = node->parent) {
    if (node == m_pDiskSizesRoot) return true;
  }
  return false;
}

bool CScanSession::NeedsDiskSizes(const FolderNode& shown, bool columnShown) const {
  return columnShown && !IsScanning() && !shown.name.empty() && !DiskSizesKnown(&shown);
}
