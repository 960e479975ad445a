// tallyra-probe: waits for Tallyra's main window to end its scan, prints the
// rows and the totals line (UTF-8), and optionally closes the window. Exit
// status 0 when the scan ended, 1 without a window, 2 when the scan was still
// running at the timeout.
// Usage: tallyra-probe [--timeout=SECONDS] [--close]
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/Resource.h"
#include "core/Text.h"
#include "tests/e2e/WindowDriver.h"

int main(int argc, char** argv) {
  DWORD timeoutMs = 60000;
  bool close = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--timeout=", 10) == 0) timeoutMs = static_cast<DWORD>(std::atoi(argv[i] + 10)) * 1000;
    if (std::strcmp(argv[i], "--close") == 0) close = true;
  }
  HWND window = driver::FindMainWindow(0, timeoutMs);
  if (!window) {
    std::fprintf(stderr, "tallyra-probe: no Tallyra window\n");
    return 1;
  }
  const bool ended = driver::WaitForScanEnd(window, timeoutMs);
  for (const auto& row : driver::ReadRows(GetDlgItem(window, IDC_LIST))) {
    std::printf("%s\t%s\n", text::ToUtf8(row.name).c_str(), text::ToUtf8(row.size).c_str());
  }
  std::printf("%s\n", text::ToUtf8(driver::ReadText(GetDlgItem(window, IDC_TOTAL))).c_str());
  if (close) PostMessageW(window, WM_CLOSE, 0, 0);
  return ended ? 0 : 2;
}
