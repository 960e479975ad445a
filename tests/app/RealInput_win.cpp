// Keys, clicks and popup-menu picks as real input.
#include "tests/app/RealInput_win.h"

#include <iterator>

namespace {

// The click events carry no position and land wherever the cursor is, so the cursor is moved
// first. Press and release go in one SendInput call, which keeps other input from getting between
// them.
void ClickAt(POINT screen, DWORD down, DWORD up) {
  SetCursorPos(screen.x, screen.y);
  INPUT clicks[2]{};
  clicks[0].type = clicks[1].type = INPUT_MOUSE;
  clicks[0].mi.dwFlags = down;
  clicks[1].mi.dwFlags = up;
  SendInput(2, clicks, sizeof(INPUT));
}

struct ClassSearch {
  const wchar_t* className;
  HWND found;
};

BOOL CALLBACK FindVisibleOfClass(HWND hwnd, LPARAM data) {
  auto& search = *reinterpret_cast<ClassSearch*>(data);
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  if (IsWindowVisible(hwnd) && std::wstring(name) == search.className) {
    search.found = hwnd;
    // FALSE ends the enumeration at the first match. EnumThreadWindows then returns FALSE too, so
    // its caller looks at `found` and not at that result.
    return FALSE;
  }
  return TRUE;
}

}  // namespace

void SendKeys(std::initializer_list<WORD> keys) {
  std::vector<INPUT> input;
  for (const WORD key : keys) {
    INPUT down{};
    down.type = INPUT_KEYBOARD;
    down.ki.wVk = key;
    input.push_back(down);
  }
  // Released backwards, so a modifier is held around the key it belongs to: Shift, F10 goes Shift
  // down, F10 down, F10 up, Shift up.
  for (auto key = std::rbegin(keys); key != std::rend(keys); ++key) {
    INPUT up{};
    up.type = INPUT_KEYBOARD;
    up.ki.wVk = *key;
    up.ki.dwFlags = KEYEVENTF_KEYUP;
    input.push_back(up);
  }
  SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT));
}

void RightClickAt(POINT screen) { ClickAt(screen, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP); }

void LeftClickAt(POINT screen) { ClickAt(screen, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP); }

HWND VisibleWindowOfClass(DWORD thread, const wchar_t* className) {
  ClassSearch search{className, nullptr};
  EnumThreadWindows(thread, FindVisibleOfClass, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::vector<std::wstring> MenuPicker::Finish() {
  // Ends the wait in Run if no menu ever came. The items need no lock, because they are read only
  // after the join; a second call, as from the destructor, finds nothing to join.
  m_bDone = true;
  if (m_thread.joinable()) m_thread.join();
  std::vector<std::wstring> texts;
  for (const MenuItemSeen& item : m_items) texts.push_back(item.text);
  return texts;
}

void MenuPicker::Run(DWORD thread, int pick, By by) {
  HWND menu = nullptr;
  while (!m_bDone && (menu = VisibleWindowOfClass(thread, L"#32768")) == nullptr) Sleep(20);
  // Finish was called before a menu appeared: the items stay empty and Closed stays false.
  if (menu == nullptr) return;
  GetWindowRect(menu, &m_placed);
  DWORD_PTR handle = 0;
  // If the menu does not answer within five seconds, the handle stays 0, the item count is -1 and
  // the loop below reads nothing.
  SendMessageTimeoutW(menu, MN_GETHMENU, 0, 0, SMTO_NORMAL, 5000, &handle);
  const auto hmenu = reinterpret_cast<HMENU>(handle);
  for (int i = 0; i < GetMenuItemCount(hmenu); ++i) {
    wchar_t text[128] = {};
    GetMenuStringW(hmenu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
    const UINT state = GetMenuState(hmenu, static_cast<UINT>(i), MF_BYPOSITION);
    m_items.push_back({text, (state & MF_CHECKED) != 0, (state & MF_GRAYED) != 0});
  }
  // One key at a time: the menu's loop takes each before the next.
  const auto press = [](WORD key) {
    SendKeys({key});
    Sleep(60);
  };
  Sleep(60);
  RECT item{};
  if (pick < 0) {
    press(VK_ESCAPE);
  } else if (by == By::kMouse && GetMenuItemRect(nullptr, hmenu, static_cast<UINT>(pick), &item)) {
    // The rectangle is in screen coordinates, as LeftClickAt needs; the click goes to its centre.
    // Without a rectangle the keyboard branch picks instead.
    LeftClickAt({(item.left + item.right) / 2, (item.top + item.bottom) / 2});
  } else {
    // The first Down selects item 0, so pick 2 takes three presses.
    for (int i = 0; i <= pick; ++i) press(VK_DOWN);
    press(VK_RETURN);
  }
  // A pick the menu missed (a key or click lost on a loaded machine) would leave the
  // test's thread in the menu's loop for good: Esc ends it, and the test fails on what it sees.
  for (const ULONGLONG giveUp = GetTickCount64() + 10000; !m_bDone && IsWindow(menu) && IsWindowVisible(menu);) {
    if (GetTickCount64() > giveUp) press(VK_ESCAPE);
    Sleep(20);
  }
  m_bClosed = true;
}
