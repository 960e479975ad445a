// Finding and answering a thread's dialogs from a helper thread.
#include "tests/support/DialogDriver_win.h"

namespace testing_win {
namespace {

// Polls a thread's windows for a visible dialog, reads its texts and answers it with posted
// commands, so that a thread held in a modal loop can be let go from another one. Answerer ties
// this together: its helper thread runs the given callback, then closes stray dialogs until Finish
// sets m_bDone and joins. Only the helper writes m_strays, and Finish reads it after the join, so
// the list needs no lock.
struct Search {
  const std::vector<HWND>* skip;
  HWND found = nullptr;
};

BOOL CALLBACK FindDialog(HWND hwnd, LPARAM lParam) {
  auto* search = reinterpret_cast<Search*>(lParam);
  wchar_t className[64] = {};
  GetClassNameW(hwnd, className, 64);
  if (std::wstring(className) != L"#32770" || !IsWindowVisible(hwnd)) return TRUE;
  for (HWND skipped : *search->skip) {
    if (skipped == hwnd) return TRUE;
  }
  search->found = hwnd;
  return FALSE;
}

BOOL CALLBACK CollectChild(HWND hwnd, LPARAM lParam) {
  auto* children = reinterpret_cast<std::vector<ChildInfo>*>(lParam);
  wchar_t className[64] = {};
  GetClassNameW(hwnd, className, 64);
  children->push_back({hwnd, className, GetDlgCtrlID(hwnd), TextOf(hwnd)});
  return TRUE;
}

}  // namespace

HWND WaitForDialog(DWORD threadId, const std::vector<HWND>& skip, DWORD timeoutMs) {
  const ULONGLONG end = GetTickCount64() + timeoutMs;
  // The loop looks once before it checks the clock, so a timeout of 0 still finds a dialog that is
  // already up.
  do {
    Search search{&skip};
    EnumThreadWindows(threadId, FindDialog, reinterpret_cast<LPARAM>(&search));
    // Give the dialog a moment to finish its WM_INITDIALOG work once it shows.
    if (search.found != nullptr) {
      Sleep(200);
      return search.found;
    }
    Sleep(50);
  } while (GetTickCount64() < end);
  return nullptr;
}

bool WaitUntilGone(HWND hwnd, DWORD timeoutMs) {
  const ULONGLONG end = GetTickCount64() + timeoutMs;
  while (IsWindow(hwnd)) {
    if (GetTickCount64() >= end) return false;
    Sleep(50);
  }
  return true;
}

std::vector<ChildInfo> Children(HWND parent) {
  std::vector<ChildInfo> children;
  EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&children));
  return children;
}

std::wstring TextOf(HWND hwnd) {
  // A send that fails or times out leaves the zeroed buffer, so the result is then empty; longer
  // texts are cut at 1023 characters.
  wchar_t text[1024] = {};
  // Across threads WM_GETTEXT is sent to the owning thread, which is pumping messages in its modal loop.
  SendMessageTimeoutW(hwnd, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, nullptr);
  return text;
}

std::wstring StaticTexts(HWND dialog) {
  std::wstring joined;
  for (const ChildInfo& child : Children(dialog)) {
    if (_wcsicmp(child.className.c_str(), L"Static") != 0 || child.text.empty()) continue;
    if (!joined.empty()) joined += L"\n";
    joined += child.text;
  }
  return joined;
}

// With IDCANCEL (2) wParam is 2, as BN_CLICKED puts 0 in the high word; a dialog without such a
// control still gets the command, with a null handle.
void PressButton(HWND dialog, int id) {
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

Answerer::Answerer(std::function<void(DWORD threadId)> answer, std::vector<HWND> resident)
    : m_thread([this, answer = std::move(answer), resident = std::move(resident), threadId = GetCurrentThreadId()] {
        answer(threadId);
        while (!m_bDone) {
          HWND stray = WaitForDialog(threadId, resident, 100);
          if (stray == nullptr) continue;
          m_strays.push_back(TextOf(stray) + L": " + StaticTexts(stray));
          PressButton(stray, IDCANCEL);
          // Without this wait the next round could find the same dialog again and record it twice.
          WaitUntilGone(stray, 5000);
        }
      }) {}

Answerer::~Answerer() { Finish(); }

std::vector<std::wstring> Answerer::Finish() {
  m_bDone = true;
  if (m_thread.joinable()) m_thread.join();
  return m_strays;
}

}  // namespace testing_win
