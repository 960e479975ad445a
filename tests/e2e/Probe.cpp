// tallyra-probe: waits for Tallyra's main window to end its scan, prints the
// rows and the totals line (UTF-8), and optionally closes the window. Exit
// status 0 when the scan ended, 1 without a window, 2 when the scan was still
// running at the timeout. With --answers it sends the window a message every
// 20 ms while it scans and tells the slowest answer on standard error, then
// how long after the scan's end the rows were in the list and the slowest
// answer meanwhile. With --sort-each it then clicks each column's header twice
// (ascending, descending) and tells how long each sort kept the window busy.
// With --navigate it then opens the second row's folder by a double click and
// goes Up again, and tells how long each kept the window busy.
// Usage: tallyra-probe [--timeout=SECONDS] [--close] [--answers] [--sort-each] [--navigate]
#include <windows.h>
#include <commctrl.h>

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

// As driver::WaitForScanEnd, asking the window for an answer every 20 ms
// meanwhile. An answer during which the scan ended belongs to what follows the
// end: it is left in `answerAtEnd` (0 for none), with the time it was asked.
bool WaitAnswering(HWND window, DWORD timeoutMs, double& answerAtEnd, double& endedAt) {
  double slowest = 0;
  unsigned asked = 0;
  bool ended = false;
  answerAtEnd = 0;
  const DWORD start = GetTickCount();
  while (IsWindow(window) && GetTickCount() - start < timeoutMs) {
    endedAt = Milliseconds();
    if (!driver::IsScanning(window)) {
      ended = true;
      break;
    }
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result);
    const double took = Milliseconds() - endedAt;
    if (!driver::IsScanning(window)) {
      answerAtEnd = took;
      ended = true;
      break;
    }
    if (took > slowest) slowest = took;
    ++asked;
    Sleep(20);
  }
  std::fprintf(stderr, "tallyra-probe: slowest answer during the scan %.1f ms (asked %u times)\n", slowest, asked);
  return ended;
}

struct RowsShown {
  double after = -1;   // ms from `since` until the list held rows; -1 if it never did
  double slowest = 0;  // the slowest answer meanwhile
};

// Asks for answers until the list holds rows and the window has answered at
// once a few times (the repaint after the rows).
RowsShown WaitForRowsShown(HWND window, double since, double slowestBefore) {
  const HWND list = GetDlgItem(window, IDC_LIST);
  RowsShown seen{-1, slowestBefore};
  int quickAfterShown = 0;
  while (IsWindow(window) && quickAfterShown < 5 && Milliseconds() - since < 600000) {
    const double sent = Milliseconds();
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 600000, &result);
    const double took = Milliseconds() - sent;
    if (took > seen.slowest) seen.slowest = took;
    if (seen.after < 0 && SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) > 0) seen.after = Milliseconds() - since;
    if (seen.after >= 0 && took < 5) ++quickAfterShown;
    Sleep(20);
  }
  return seen;
}

// After the scan's end: until the list holds its rows.
void TimeRowsShown(HWND window, double answerAtEnd, double endedAt) {
  const RowsShown seen = WaitForRowsShown(window, endedAt, answerAtEnd);
  std::fprintf(stderr, "tallyra-probe: rows shown %.1f ms after the scan's end, slowest answer meanwhile %.1f ms\n",
               seen.after, seen.slowest);
}

// Clicks the header of each shown column twice, each click sent so that it
// returns when the window has sorted; tells the time of each.
void TimeHeaderSorts(HWND window) {
  const HWND list = GetDlgItem(window, IDC_LIST);
  const auto header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  RECT headerClient{};
  if (header == nullptr || !GetClientRect(header, &headerClient)) return;
  const int count = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
  int left = 0;
  double slowest = 0;
  for (int c = 0; c < count; ++c) {
    const int width = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c), 0));
    const LPARAM point = MAKELPARAM(left + width / 2, headerClient.bottom / 2);
    left += width;
    for (int click = 0; click < 2; ++click) {
      const double sent = Milliseconds();
      DWORD_PTR result = 0;
      SendMessageTimeoutW(header, WM_LBUTTONDOWN, MK_LBUTTON, point, SMTO_ABORTIFHUNG, 600000, &result);
      SendMessageTimeoutW(header, WM_LBUTTONUP, 0, point, SMTO_ABORTIFHUNG, 600000, &result);
      const double took = Milliseconds() - sent;
      if (took > slowest) slowest = took;
      std::fprintf(stderr, "tallyra-probe: header %d, click %d sorted in %.1f ms\n", c, click + 1, took);
      Sleep(GetDoubleClickTime() + 50);  // two clicks, not a double click
    }
  }
  std::fprintf(stderr, "tallyra-probe: slowest sort %.1f ms\n", slowest);
}

// A double click on the second row (a subfolder in every order but by name
// descending), then Up back to the folder of many rows.
void TimeNavigation(HWND window) {
  const HWND list = GetDlgItem(window, IDC_LIST);
  double sent = Milliseconds();
  driver::DoubleClickRow(list, 1);
  const double into = Milliseconds() - sent;
  const LRESULT rowsInside = SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
  sent = Milliseconds();
  DWORD_PTR result = 0;
  SendMessageTimeoutW(GetDlgItem(window, IDC_UP), BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 600000, &result);
  const double up = Milliseconds() - sent;
  // A large folder's rows may come after the click has returned.
  const RowsShown seen = WaitForRowsShown(window, sent, up);
  std::fprintf(stderr,
               "tallyra-probe: navigation: into a folder of %ld rows %.1f ms, Up %.1f ms, its %ld rows shown %.1f ms "
               "after the click, slowest answer meanwhile %.1f ms\n",
               static_cast<long>(rowsInside), into, up, static_cast<long>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)),
               seen.after, seen.slowest);
}

}  // namespace

int main(int argc, char** argv) {
  DWORD timeoutMs = 60000;
  bool close = false;
  bool answers = false;
  bool sortEach = false;
  bool navigate = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--timeout=", 10) == 0) timeoutMs = static_cast<DWORD>(std::atoi(argv[i] + 10)) * 1000;
    if (std::strcmp(argv[i], "--close") == 0) close = true;
    if (std::strcmp(argv[i], "--answers") == 0) answers = true;
    if (std::strcmp(argv[i], "--sort-each") == 0) sortEach = true;
    if (std::strcmp(argv[i], "--navigate") == 0) navigate = true;
  }
  HWND window = driver::FindMainWindow(0, timeoutMs);
  if (!window) {
    std::fprintf(stderr, "tallyra-probe: no Tallyra window\n");
    return 1;
  }
  double answerAtEnd = 0;
  double endedAt = 0;
  const bool ended =
      answers ? WaitAnswering(window, timeoutMs, answerAtEnd, endedAt) : driver::WaitForScanEnd(window, timeoutMs);
  if (ended && answers) TimeRowsShown(window, answerAtEnd, endedAt);
  if (ended && sortEach) TimeHeaderSorts(window);
  if (ended && navigate) TimeNavigation(window);
  for (const auto& row : driver::ReadRows(GetDlgItem(window, IDC_LIST))) {
    std::printf("%s\t%s\n", text::ToUtf8(row.name).c_str(), text::ToUtf8(row.size).c_str());
  }
  std::printf("%s\n", text::ToUtf8(driver::ReadText(GetDlgItem(window, IDC_TOTAL))).c_str());
  if (close) PostMessageW(window, WM_CLOSE, 0, 0);
  return ended ? 0 : 2;
}
