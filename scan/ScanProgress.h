// What a running scan has read so far, for a window or a terminal to show
// while it runs. The scan's threads write it; any thread may read it.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

class ScanProgress {
 public:
  struct Snapshot {
    uint64_t folders = 0;  // folders listed so far (the scanned one included)
    uint64_t files = 0;
    uint64_t bytes = 0;
    std::u16string folder;  // one folder being read now; empty until the scan has answered a first Read
  };

  // Also asks the scan to name the folder it reads next, which the next Read
  // returns: naming it on every folder would cost the scan a lock each time.
  Snapshot Read() {
    Snapshot snapshot;
    snapshot.folders = m_folders.load(std::memory_order_relaxed);
    snapshot.files = m_files.load(std::memory_order_relaxed);
    snapshot.bytes = m_bytes.load(std::memory_order_relaxed);
    {
      const std::lock_guard<std::mutex> lock(m_mutex);
      snapshot.folder = m_folder;
    }
    m_folderWanted.store(true, std::memory_order_relaxed);
    return snapshot;
  }

  // For the scan: `files` more files of `bytes` bytes read, part way through a
  // long listing, so that the counts move during one huge folder too.
  void FilesRead(uint64_t files, uint64_t bytes) {
    m_files.fetch_add(files, std::memory_order_relaxed);
    m_bytes.fetch_add(bytes, std::memory_order_relaxed);
  }

  // For the scan: a folder has been listed, with `files` files of `bytes` bytes
  // beyond those FilesRead told.
  void FolderListed(uint64_t files, uint64_t bytes) {
    m_folders.fetch_add(1, std::memory_order_relaxed);
    FilesRead(files, bytes);
  }

  // For the scan: a folder is being opened.
  void Reading(const std::u16string& folder) {
    if (!m_folderWanted.load(std::memory_order_relaxed)) return;
    if (!m_folderWanted.exchange(false, std::memory_order_relaxed)) return;
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_folder = folder;
  }

 private:
  std::atomic<uint64_t> m_folders{0};
  std::atomic<uint64_t> m_files{0};
  std::atomic<uint64_t> m_bytes{0};
  std::atomic<bool> m_folderWanted{true};
  std::mutex m_mutex;
  std::u16string m_folder;
};
