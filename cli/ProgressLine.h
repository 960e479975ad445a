// The line on standard error that tells how far a scan has come, redrawn at
// most ten times a second while it runs and erased when it ends. Lines the
// program prints meanwhile go through Print, so that none is drawn over.
#pragma once

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "scan/ScanProgress.h"

namespace cli {

class ProgressLine {
 public:
  // Draws only when `enabled` (standard error is a terminal).
  ProgressLine(ScanProgress& progress, bool enabled);
  ~ProgressLine();  // erases the line
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Prints `message` (whole lines) to standard error, above the progress line.
  void Print(const std::string& message);

 private:
  void Run();
  void Erase();  // with m_mutex held

  ScanProgress& m_progress;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_done = false;
  bool m_drawn = false;
  std::thread m_thread;
};

// The text of the line for `seen`, fewer than `width` columns as a terminal
// draws them (wcwidth: two for a CJK character, none for a combining one; the
// folder's start is cut first). For tests.
std::string FormatProgress(const ScanProgress::Snapshot& seen, size_t width);

}  // namespace cli
