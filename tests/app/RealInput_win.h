// Real input for the main-window tests: keys and clicks through SendInput, and
// a helper thread that reads an open popup menu and picks from it as a user would.
#pragma once

#include <windows.h>

#include <atomic>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

// Keys pressed in order and released in the reverse order.
void SendKeys(std::initializer_list<WORD> keys);
void RightClickAt(POINT screen);
void LeftClickAt(POINT screen);

// The visible window of `className` on `thread`, or null.
HWND VisibleWindowOfClass(DWORD thread, const wchar_t* className);

struct MenuItemSeen {
  std::wstring text;  // "" for a separator
  bool checked = false;
  bool grayed = false;
};

// From a helper thread: waits for the popup menu the test's thread opens, reads
// its items and where it lies, then picks the `pick`-th item (Down pressed
// pick + 1 times, then Enter; or with the mouse, a click on it), or
// dismisses it with Esc for -1.
class MenuPicker {
 public:
  enum class By { kKeyboard, kMouse };
  explicit MenuPicker(int pick, By by = By::kKeyboard)
      : m_thread([this, pick, by, thread = GetCurrentThreadId()] { Run(thread, pick, by); }) {}
  ~MenuPicker() { Finish(); }
  // The items' texts; empty when no menu opened.
  std::vector<std::wstring> Finish();
  // The items with their marks, once Finish has returned.
  const std::vector<MenuItemSeen>& Items() const { return m_items; }
  // The menu opened and has closed again.
  bool Closed() const { return m_bClosed; }
  RECT m_placed{};

 private:
  void Run(DWORD thread, int pick, By by);
  std::atomic<bool> m_bDone{false};
  std::atomic<bool> m_bClosed{false};
  std::vector<MenuItemSeen> m_items;
  std::thread m_thread;
};
