// Answers the modal windows a test's own thread opens (save and print dialogs,
// message boxes) from a helper thread, the way a person at the screen would.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace testing_win {

// A visible top-level dialog of thread `threadId` that is not in `skip`, or
// null when none appears within timeoutMs.
HWND WaitForDialog(DWORD threadId, const std::vector<HWND>& skip = {}, DWORD timeoutMs = 30000);

// Waits until `hwnd` is gone; false on timeout.
bool WaitUntilGone(HWND hwnd, DWORD timeoutMs = 30000);

// Every child window (all levels) with its class, id and text.
struct ChildInfo {
  HWND hwnd;
  std::wstring className;
  int id;
  std::wstring text;
};
std::vector<ChildInfo> Children(HWND parent);

std::wstring TextOf(HWND hwnd);
// The texts of all static controls of a dialog, joined by "\n" (a message box's message).
std::wstring StaticTexts(HWND dialog);

// Presses a dialog's button by id without waiting for what the press opens.
void PressButton(HWND dialog, int id);

// Runs `answer` on a helper thread while the test thread blocks in a modal
// dialog; `answer` gets the test thread's id. Once `answer` is done, any
// further dialog of the test thread is an unexpected one: it is closed with
// Cancel and its texts kept, so that a test fails instead of hanging.
class Answerer {
 public:
  // `resident`: dialogs of the thread that were open before (a main window),
  // never taken for unexpected ones.
  explicit Answerer(std::function<void(DWORD threadId)> answer, std::vector<HWND> resident = {});
  ~Answerer();
  Answerer(const Answerer&) = delete;
  Answerer& operator=(const Answerer&) = delete;

  // Ends the helper thread and returns the texts of the unexpected dialogs.
  std::vector<std::wstring> Finish();

 private:
  std::atomic<bool> m_bDone{false};
  std::vector<std::wstring> m_strays;
  std::thread m_thread;
};

}  // namespace testing_win
