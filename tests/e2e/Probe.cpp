// tallyra-probe: waits for Tallyra's main window to end its scan, prints the
// rows and the totals line (UTF-8), and optionally closes the window. Exit
// status 0 when the scan ended, 1 without a window, 2 when the scan was still
// running at the timeout. With --answers it sends the window a message every
// 20 ms while it scans and tells the slowest answer on standard error.
// Usage: tallyra-probe [--timeout=SECONDS] [--close] [--answers]
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/Resource.h"
#include "core/Text.h"
#include "tests/e2e/WindowDriver.h"

namespace {

double Milliseconds() {
  LARGE_INTEGER frequency, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// As driver::WaitForScanEnd, asking the window for an answer every 20 ms meanwhile.
bool WaitAnswering(HWND window, DWORD timeoutMs) {
  double slowest = 0;
  unsigned asked = 0;
  bool ended = false;
  const DWORD start = GetTickCount();
  while (IsWindow(window) && GetTickCount() - start < timeoutMs) {
    if (!driver::IsScanning(window)) {
      ended = true;
      break;
    }
    const double sent = Milliseconds();
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result);
    const double took = Milliseconds() - sent;
    if (took > slowest) slowest = took;
    ++asked;
    Sleep(20);
  }
  std::fprintf(stderr, "tallyra-probe: slowest answer during the scan %.1f ms (asked %u times)\n", slowest, asked);
  return ended;
}

}  // namespace

int main(int argc, char** argv) {
  DWORD timeoutMs = 60000;
  bool close = false;
  bool answers = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--timeout=", 10) == 0) timeoutMs = static_cast<DWORD>(std::atoi(argv[i] + 10)) * 1000;
    if (std::strcmp(argv[i], "--close") == 0) close = true;
    if (std::strcmp(argv[i], "--answers") == 0) answers = true;
  }
  HWND window = driver::FindMainWindow(0, timeoutMs);
  if (!window) {
    std::fprintf(stderr, "tallyra-probe: no Tallyra window\n");
    return 1;
  }
  const bool ended = answers ? WaitAnswering(window, timeoutMs) : driver::WaitForScanEnd(window, timeoutMs);
  for (const auto& row : driver::ReadRows(GetDlgItem(window, IDC_LIST))) {
    std::printf("%s\t%s\n", text::ToUtf8(row.name).c_str(), text::ToUtf8(row.size).c_str());
  }
  std::printf("%s\n", text::ToUtf8(driver::ReadText(GetDlgItem(window, IDC_TOTAL))).c_str());
  if (close) PostMessageW(window, WM_CLOSE, 0, 0);
  return ended ? 0 : 2;
}
