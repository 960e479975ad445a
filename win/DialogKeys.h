// Keys of a whole dialog, whichever of its controls has the focus: what an
// accelerator table is to a window with a message loop of its own.
#pragma once

#include <windows.h>

#include <functional>

namespace win {

// While it lives, each key message (WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN,
// WM_SYSKEYUP) that the dialog manager is about to handle for `dialog` or one
// of its controls goes first to `handler`, on this thread; true keeps it from
// the control and the dialog manager. Owned windows (message boxes, other
// dialogs) and menus are left alone. A thread hook (WH_MSGFILTER with
// MSGF_DIALOGBOX, which IsDialogMessage and the modal loop ask); one per thread.
class CDialogKeys {
 public:
  using Handler = std::function<bool(const MSG&)>;
  CDialogKeys() = default;
  ~CDialogKeys();
  CDialogKeys(const CDialogKeys&) = delete;
  CDialogKeys& operator=(const CDialogKeys&) = delete;

  // Starts filtering; false when this thread filters already or the hook is refused.
  bool Start(HWND dialog, Handler handler);
  void Stop();

 private:
  static LRESULT CALLBACK OnMessageFilter(int code, WPARAM wParam, LPARAM lParam);
  HWND m_dialog = nullptr;
  Handler m_handler;
  HHOOK m_hook = nullptr;
};

}  // namespace win
