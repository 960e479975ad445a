// Turning an exception at a procedure's edge into the user's message and the message's answer.
#include "win/Boundary.h"

#include <cassert>
#include <cwchar>
#include <exception>
#include <new>
#include <utility>

#include "core/WideText.h"

namespace win {
namespace {

// The fault path allocates nothing: it may run because memory ran out.
constexpr size_t kTextChars = 1024;

FaultReporter g_pfnReporter = nullptr;  // null: the default
std::u16string g_strCaption;            // empty: the system's own caption

// A box of the boundary is open on this thread.
thread_local bool t_bTelling = false;

class CTellingScope {
 public:
  CTellingScope() noexcept { t_bTelling = true; }
  ~CTellingScope() { t_bTelling = false; }
  CTellingScope(const CTellingScope&) = delete;
  CTellingScope& operator=(const CTellingScope&) = delete;
};

// The window a box should be modal to: the failing window's top-level window.
HWND BoxOwner(HWND hwnd) noexcept {
  if (!hwnd || !IsWindow(hwnd)) return nullptr;
  HWND root = GetAncestor(hwnd, GA_ROOT);
  return root ? root : hwnd;
}

// An exception's narrow text as UTF-8, or in the ANSI code page when it is not.
void Widen(const char* text, wchar_t* out, size_t chars) noexcept {
  out[0] = L'\0';
  if (!text) return;
  const int n = static_cast<int>(chars);
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, out, n) > 0) return;
  if (MultiByteToWideChar(CP_ACP, 0, text, -1, out, n) > 0) return;
  // Too long for the buffer: keep what fits.
  out[chars - 1] = L'\0';
}

void TellOutOfMemory(HWND hwnd) noexcept {
  OutputDebugStringW(L"Out of memory in a window procedure\n");
  if (t_bTelling) return;
  CTellingScope telling;
  MessageBoxW(BoxOwner(hwnd), L"Not enough memory to complete the operation.", nullptr, MB_OK | MB_ICONSTOP);
}

void DefaultReport(const Fault& fault) {
  wchar_t text[kTextChars + 64];
  swprintf(text, sizeof(text) / sizeof(text[0]), L"An internal error happened:\n\n%.*ls\n\n(window message 0x%04X)",
           static_cast<int>(fault.what.size()), fault.what.data(), fault.message);
  OutputDebugStringW(text);
  OutputDebugStringW(L"\n");
#ifndef NDEBUG
  assert(!"an exception reached a window procedure");
#else
  if (t_bTelling) return;
  CTellingScope telling;
  MessageBoxW(BoxOwner(fault.hwnd), text, g_strCaption.empty() ? nullptr : W(g_strCaption), MB_OK | MB_ICONSTOP);
#endif
}

LRESULT FailedAnswer(HWND hwnd, UINT message) noexcept {
  switch (message) {
    case WM_NCCREATE:
      return FALSE;
    case WM_CREATE:
      return -1;
    case WM_PAINT:
      if (hwnd) ValidateRect(hwnd, nullptr);
      return 0;
    default:
      return 0;
  }
}

}  // namespace

FaultReporter SetFaultReporter(FaultReporter reporter) noexcept { return std::exchange(g_pfnReporter, reporter); }

void SetFaultCaption(const std::u16string& caption) { g_strCaption = caption; }

LRESULT AnswerException(HWND hwnd, UINT message) noexcept {
  const LRESULT answer = FailedAnswer(hwnd, message);
  wchar_t what[kTextChars];
  try {
    throw;
  } catch (const std::bad_alloc&) {
    TellOutOfMemory(hwnd);
    return answer;
  } catch (const std::exception& e) {
    Widen(e.what(), what, kTextChars);
  } catch (...) {
    wcscpy(what, L"an exception that is not a std::exception");
  }
  const Fault fault{hwnd, message, what};
  try {
    if (g_pfnReporter) {
      g_pfnReporter(fault);
    } else {
      DefaultReport(fault);
    }
  } catch (...) {
    // A reporter that fails has nobody left to tell.
    OutputDebugStringW(L"The fault reporter failed\n");
  }
  return answer;
}

}  // namespace win
