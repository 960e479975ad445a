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
  m_pJob = std::make_unique<CScanJob>(
      node, request.ignoreErrors,
      [this, number] {
        if (m_onEnded) m_onEnded(number);
      },
      request.diskUsage, request.skipFolderLinks);
  return number;
}

void CScanSession::Stop() {
  if (m_pJob) m_pJob->Stop();
}

ScanProgress::Snapshot CScanSession::Progress() { return m_pJob ? m_pJob->Progress() : ScanProgress::Snapshot{}; }

CScanSession::Result CScanSession::Finish() {
  const std::unique_ptr<CScanJob> job = std::move(m_pJob);
  if (!job) return {};
  return {job->Wait().end, job->IgnoresErrors()};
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
