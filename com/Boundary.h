// The exception boundary of the COM server: no C++ exception leaves a COM method
// or an export of the DLL into the caller (Explorer, regsvr32, COM itself).
//
//   STDMETHODIMP CX::Method(...) { return com::Guard([&]() -> HRESULT { ... }); }
//
// std::bad_alloc answers E_OUTOFMEMORY. Anything else is a fault of the server:
// it goes to the fault reporter and answers E_UNEXPECTED. The default reporter
// writes the fault to the debugger (OutputDebugStringW) and, in a debug build
// (NDEBUG not defined), stops at an assertion; it never shows anything, since the
// server runs inside another program's process.
#pragma once

#include <windows.h>

#include <string_view>

namespace com {

// Receives the fault's text (the exception's own, or a note that it had none),
// valid only during the call.
using FaultReporter = void (*)(std::wstring_view what);

// Replaces the fault reporter and returns the one it replaced; null restores the
// default. The seam through which tests see faults.
FaultReporter SetFaultReporter(FaultReporter reporter) noexcept;

// Call inside a catch block only: the HRESULT the exception being handled becomes.
HRESULT ExceptionResult() noexcept;

template <class Body>
HRESULT Guard(Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return ExceptionResult();
  }
}

}  // namespace com
