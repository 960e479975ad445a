// Where a modal dialog opens when it does not place itself: centred on its owner,
// inside the work area of the owner's monitor.
#pragma once

#include <windows.h>

namespace win {

// `window` centred on `target`, then moved (never resized) to lie inside
// `workArea` as far as it fits, its top-left corner first.
RECT CenteredWithin(const RECT& window, const RECT& target, const RECT& workArea);

// Centres `dialog` on its owner, or on the work area of the owner's monitor when
// the owner is hidden or minimised; a window without an owner stays where it is.
void CenterOnOwner(HWND dialog);

// While it lives, the first window `owner` gets as owner on this thread is
// centred on it after its initialisation: for the system's own dialogs (save, print),
// which place themselves at the owner's corner and take no template of ours.
// A thread hook; one at a time per thread.
class CCenterNextOwnedWindow {
 public:
  explicit CCenterNextOwnedWindow(HWND owner);
  ~CCenterNextOwnedWindow();
  CCenterNextOwnedWindow(const CCenterNextOwnedWindow&) = delete;
  CCenterNextOwnedWindow& operator=(const CCenterNextOwnedWindow&) = delete;

 private:
  static LRESULT CALLBACK OnMessageDone(int code, WPARAM wParam, LPARAM lParam);
  HWND m_owner;
  HHOOK m_hook = nullptr;
  bool m_done = false;
};

}  // namespace win
