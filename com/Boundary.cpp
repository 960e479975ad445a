// Exceptions at the COM boundary: out of memory becomes E_OUTOFMEMORY, anything else a reported E_UNEXPECTED.
#include "com/Boundary.h"

#include <cassert>
#include <cwchar>
#include <exception>
#include <new>
#include <utility>

namespace com {
namespace {

// Nothing on the fault path allocates.
constexpr size_t kTextChars = 1024;

FaultReporter g_pfnReporter = nullptr;  // null: the default

void DefaultReport(std::wstring_view what) {
  wchar_t text[kTextChars + 64];
  swprintf(text, sizeof(text) / sizeof(text[0]), L"Internal error in a COM method: %.*ls\n",
           static_cast<int>(what.size()), what.data());
  OutputDebugStringW(text);
  assert(!"an exception reached a COM method");
}

}  // namespace

FaultReporter SetFaultReporter(FaultReporter reporter) noexcept { return std::exchange(g_pfnReporter, reporter); }

HRESULT ExceptionResult() noexcept {
  wchar_t what[kTextChars] = {};
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (const std::exception& e) {
    // UTF-8 if it is, else the ANSI code page; cut to the buffer.
    const char* text = e.what() ? e.what() : "";
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, what, kTextChars) <= 0 &&
        MultiByteToWideChar(CP_ACP, 0, text, -1, what, kTextChars) <= 0) {
      what[kTextChars - 1] = L'\0';
    }
  } catch (...) {
    wcscpy(what, L"an exception that is not a std::exception");
  }
  try {
    if (g_pfnReporter) {
      g_pfnReporter(what);
    } else {
      DefaultReport(what);
    }
  } catch (...) {
    OutputDebugStringW(L"The fault reporter failed\n");
  }
  return E_UNEXPECTED;
}

}  // namespace com
