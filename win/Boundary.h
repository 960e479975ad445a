// The exception boundary: no C++ exception crosses a window, dialog or subclass
// procedure (or the program's entry) into the system's code.
//
// Each procedure of the layer runs its handlers inside try and, in catch (...),
// returns AnswerException(hwnd, message):
//   - std::bad_alloc, the one failure any handler can meet: the user is told that
//     memory ran out, and the program goes on;
//   - anything else is a fault of the program. It goes to the fault reporter. The
//     default reporter writes the fault to the debugger (OutputDebugStringW), then
//     in a debug build (NDEBUG not defined) stops at an assertion, and in a release
//     build tells the user in a message box that an internal error happened and
//     what it was, captioned with the text the program set (SetFaultCaption).
// While one of these boxes is open on a thread, a further failure on that thread
// (a message its modal loop dispatches) only goes to the debugger.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace win {

// What a fault report carries. `what` is valid only during the report.
struct Fault {
  HWND hwnd;              // the window whose message failed; null outside a window procedure
  UINT message;           // that message; 0 outside a window procedure
  std::wstring_view what; // the exception's own text, or a note that it carried none
};

using FaultReporter = void (*)(const Fault& fault);

// Replaces the fault reporter and returns the one it replaced; null restores the
// default. The seam through which tests see faults.
FaultReporter SetFaultReporter(FaultReporter reporter) noexcept;

// The caption of the internal-error box; the layer has no name of its own to show.
void SetFaultCaption(const std::u16string& caption);

// Call inside a catch block only. Tells the user (out of memory) or reports the
// fault, and returns what the failed message answers: FALSE to WM_NCCREATE and -1
// to WM_CREATE (the window is not created), 0 to anything else. A failed WM_PAINT
// validates the window first, so that the same failure is not asked for again at once.
LRESULT AnswerException(HWND hwnd, UINT message) noexcept;

}  // namespace win
