/*
 * Keeps shell calls in one process-wide list instead of running them, and finds the tips on show
 * by walking a thread's top-level windows and asking each visible tooltip for its text.
 */
#include "tests/app/ShellAndTips_win.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include "core/WideText.h"
#include "win/ToolTipCtrl.h"

void PrintTo(const ShellCall& call, std::ostream* os) {
  *os << "{verb " << static_cast<int>(call.verb) << ", " << testing::PrintToString(std::wstring(W(call.path))) << "}";
}

std::vector<ShellCall>& RecordedShellCalls() {
  // Lives until the process ends, so one test's calls stay for the next unless cleared through the
  // reference.
  static std::vector<ShellCall> calls;
  return calls;
}

void RecordShell(folder_shell::Verb verb, HWND, const std::u16string& path) {
  RecordedShellCalls().push_back({verb, path});
}

namespace {

BOOL CALLBACK CollectVisibleTips(HWND hwnd, LPARAM data) {
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  const std::wstring className = name;
  if (IsWindowVisible(hwnd) && (className == TOOLTIPS_CLASSW || className == L"tooltips_class32_without_shadows")) {
    reinterpret_cast<std::vector<HWND>*>(data)->push_back(hwnd);
  }
  // Going on after a match lets several tips be found; FALSE would end the walk.
  return TRUE;
}

}  // namespace

std::vector<ShownTip> ShownTips(DWORD thread, HWND list) {
  std::vector<HWND> windows;
  EnumThreadWindows(thread, CollectVisibleTips, reinterpret_cast<LPARAM>(&windows));
  std::vector<ShownTip> tips;
  for (HWND window : windows) {
    // Starts empty: a tip window that writes nothing back is still listed, with empty text.
    wchar_t text[1024] = L"";
    TTTOOLINFOW info = CToolTipCtrl::ToolInfo(list, 0);
    info.lpszText = text;
    SendMessageW(window, TTM_GETTEXTW, 1024, reinterpret_cast<LPARAM>(&info));
    tips.push_back({window, U(text)});
  }
  return tips;
}
