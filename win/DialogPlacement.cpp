// Centring a dialog on its owner within the owner's monitor.
#include "win/DialogPlacement.h"

#include <algorithm>

namespace win {

namespace {

LONG Width(const RECT& rect) { return rect.right - rect.left; }
LONG Height(const RECT& rect) { return rect.bottom - rect.top; }

// The start of a `size` long span centred on [from, to), pushed inside [low, high):
// the far edge first, so that a span longer than the room keeps its start at `low`.
LONG CenteredStart(LONG size, LONG from, LONG to, LONG low, LONG high) {
  const LONG start = from + (to - from - size) / 2;
  return std::max(std::min(start, high - size), low);
}

}  // namespace

RECT CenteredWithin(const RECT& window, const RECT& target, const RECT& workArea) {
  const LONG width = Width(window);
  const LONG height = Height(window);
  const LONG left = CenteredStart(width, target.left, target.right, workArea.left, workArea.right);
  const LONG top = CenteredStart(height, target.top, target.bottom, workArea.top, workArea.bottom);
  return RECT{left, top, left + width, top + height};
}

void CenterOnOwner(HWND dialog) {
  const HWND owner = GetWindow(dialog, GW_OWNER);
  if (owner == nullptr) return;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  if (!GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor)) return;
  RECT target = monitor.rcWork;
  if (IsWindowVisible(owner) && !IsIconic(owner)) GetWindowRect(owner, &target);
  RECT window{};
  if (!GetWindowRect(dialog, &window)) return;
  const RECT placed = CenteredWithin(window, target, monitor.rcWork);
  SetWindowPos(dialog, nullptr, placed.left, placed.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace {

thread_local CCenterNextOwnedWindow* t_centering = nullptr;

}  // namespace

CCenterNextOwnedWindow::CCenterNextOwnedWindow(HWND owner) : m_owner(owner) {
  if (t_centering != nullptr || owner == nullptr) return;
  m_hook = SetWindowsHookExW(WH_CALLWNDPROCRET, &CCenterNextOwnedWindow::OnMessageDone, nullptr, GetCurrentThreadId());
  if (m_hook != nullptr) t_centering = this;
}

CCenterNextOwnedWindow::~CCenterNextOwnedWindow() {
  if (m_hook == nullptr) return;
  UnhookWindowsHookEx(m_hook);
  t_centering = nullptr;
}

LRESULT CALLBACK CCenterNextOwnedWindow::OnMessageDone(int code, WPARAM wParam, LPARAM lParam) {
  CCenterNextOwnedWindow* self = t_centering;
  const auto* message = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
  // After the dialog's own initialisation, which sizes it, and before it shows.
  if (self != nullptr && code == HC_ACTION && !self->m_done && message->message == WM_INITDIALOG &&
      GetWindow(message->hwnd, GW_OWNER) == self->m_owner) {
    self->m_done = true;
    CenterOnOwner(message->hwnd);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace win
