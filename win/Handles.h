// Scoped owners of Win32 handles, COM references and system-allocated memory:
// each releases what it holds exactly once, when it goes, on every path out.
//
// All are move-only: a handle has one owner. Attach takes over a handle (the one
// held before is released), Detach gives it up unreleased, AddressOf serves
// functions that return a handle through a pointer (it releases the one held
// first). An owner holding nothing is false.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <utility>

// One owned handle. Traits name the handle type, the value that means "none",
// which values hold something, and how a held handle is released.
template <class Traits>
class CHandleOwner {
 public:
  using Handle = typename Traits::Handle;

  CHandleOwner() noexcept = default;
  explicit CHandleOwner(Handle handle) noexcept : m_handle(handle) {}
  ~CHandleOwner() { Attach(Traits::None()); }
  CHandleOwner(CHandleOwner&& other) noexcept : m_handle(other.Detach()) {}
  CHandleOwner& operator=(CHandleOwner&& other) noexcept {
    if (this != &other) Attach(other.Detach());
    return *this;
  }
  CHandleOwner(const CHandleOwner&) = delete;
  CHandleOwner& operator=(const CHandleOwner&) = delete;

  Handle Get() const noexcept { return m_handle; }
  explicit operator bool() const noexcept { return Traits::Holds(m_handle); }

  void Attach(Handle handle) noexcept {
    const Handle old = std::exchange(m_handle, handle);
    if (Traits::Holds(old) && old != handle) Traits::Release(old);
  }
  Handle Detach() noexcept { return std::exchange(m_handle, Traits::None()); }
  Handle* AddressOf() noexcept {
    Attach(Traits::None());
    return &m_handle;
  }

 private:
  Handle m_handle = Traits::None();
};

namespace handle_traits {

// Handles whose "none" is null.
template <class H, auto pfnRelease>
struct NullIsNone {
  using Handle = H;
  static Handle None() noexcept { return nullptr; }
  static bool Holds(Handle h) noexcept { return h != nullptr; }
  static void Release(Handle h) noexcept { pfnRelease(h); }
};

template <class H>
struct Gdi : NullIsNone<H, DeleteObject> {};

// Kernel handles: CreateFile and friends fail with INVALID_HANDLE_VALUE, the
// rest with null; neither is closed.
struct Kernel {
  using Handle = HANDLE;
  static Handle None() noexcept { return nullptr; }
  static bool Holds(Handle h) noexcept { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static void Release(Handle h) noexcept { CloseHandle(h); }
};

struct Find {
  using Handle = HANDLE;
  static Handle None() noexcept { return INVALID_HANDLE_VALUE; }
  static bool Holds(Handle h) noexcept { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static void Release(Handle h) noexcept { FindClose(h); }
};

template <class T>
struct CoTaskMem : NullIsNone<T*, CoTaskMemFree> {};

template <class T>
struct LocalMem {
  using Handle = T*;
  static Handle None() noexcept { return nullptr; }
  static bool Holds(Handle h) noexcept { return h != nullptr; }
  static void Release(Handle h) noexcept { LocalFree(h); }
};

}  // namespace handle_traits

using CScopedFont = CHandleOwner<handle_traits::Gdi<HFONT>>;
using CScopedBrush = CHandleOwner<handle_traits::Gdi<HBRUSH>>;
using CScopedPen = CHandleOwner<handle_traits::Gdi<HPEN>>;
using CScopedBitmap = CHandleOwner<handle_traits::Gdi<HBITMAP>>;
using CScopedRegion = CHandleOwner<handle_traits::Gdi<HRGN>>;
// A device context that is deleted: CreateCompatibleDC, CreateDC, a print dialog's.
using CScopedDC = CHandleOwner<handle_traits::NullIsNone<HDC, DeleteDC>>;
using CScopedHandle = CHandleOwner<handle_traits::Kernel>;
using CScopedFind = CHandleOwner<handle_traits::Find>;
using CScopedKey = CHandleOwner<handle_traits::NullIsNone<HKEY, RegCloseKey>>;
// A dropped-files handle, finished with DragFinish.
using CScopedDrop = CHandleOwner<handle_traits::NullIsNone<HDROP, DragFinish>>;
using CScopedImageList = CHandleOwner<handle_traits::NullIsNone<HIMAGELIST, ImageList_Destroy>>;
// An icon the program created (not one LoadIcon shares from a module).
using CScopedIcon = CHandleOwner<handle_traits::NullIsNone<HICON, DestroyIcon>>;
using CScopedGlobal = CHandleOwner<handle_traits::NullIsNone<HGLOBAL, GlobalFree>>;
// Memory the system hands out from the COM task allocator: item ID lists, strings.
template <class T>
using CCoTaskMem = CHandleOwner<handle_traits::CoTaskMem<T>>;
// Memory the system hands out from the local heap: FormatMessage, CommandLineToArgvW.
template <class T>
using CScopedLocal = CHandleOwner<handle_traits::LocalMem<T>>;

// Selects a GDI object into a device context and selects the previous one back when it goes.
class CSelectObject {
 public:
  CSelectObject() noexcept = default;
  CSelectObject(HDC hdc, HGDIOBJ object) noexcept : m_hDC(hdc), m_hOld(SelectObject(hdc, object)) {}
  ~CSelectObject() { Restore(); }
  CSelectObject(CSelectObject&& other) noexcept
      : m_hDC(std::exchange(other.m_hDC, nullptr)), m_hOld(std::exchange(other.m_hOld, nullptr)) {}
  CSelectObject& operator=(CSelectObject&& other) noexcept {
    if (this != &other) {
      Restore();
      m_hDC = std::exchange(other.m_hDC, nullptr);
      m_hOld = std::exchange(other.m_hOld, nullptr);
    }
    return *this;
  }
  CSelectObject(const CSelectObject&) = delete;
  CSelectObject& operator=(const CSelectObject&) = delete;

  // The object that was selected before; null when the selection failed.
  HGDIOBJ Previous() const noexcept { return m_hOld; }
  void Restore() noexcept {
    if (m_hDC && m_hOld) SelectObject(m_hDC, m_hOld);
    m_hDC = nullptr;
    m_hOld = nullptr;
  }

 private:
  HDC m_hDC = nullptr;
  HGDIOBJ m_hOld = nullptr;
};

// A window's device context from GetDC (client area) or GetWindowDC (whole
// window), given back with ReleaseDC.
class CWindowDC {
 public:
  // The whole window, frame included.
  static CWindowDC Whole(HWND hwnd) noexcept { return CWindowDC(hwnd, GetWindowDC(hwnd)); }
  // The client area (null: the screen).
  static CWindowDC Client(HWND hwnd) noexcept { return CWindowDC(hwnd, GetDC(hwnd)); }
  ~CWindowDC() { Release(); }
  CWindowDC(CWindowDC&& other) noexcept
      : m_hWnd(std::exchange(other.m_hWnd, nullptr)), m_hDC(std::exchange(other.m_hDC, nullptr)) {}
  CWindowDC& operator=(CWindowDC&& other) noexcept {
    if (this != &other) {
      Release();
      m_hWnd = std::exchange(other.m_hWnd, nullptr);
      m_hDC = std::exchange(other.m_hDC, nullptr);
    }
    return *this;
  }
  CWindowDC(const CWindowDC&) = delete;
  CWindowDC& operator=(const CWindowDC&) = delete;

  HDC Get() const noexcept { return m_hDC; }
  explicit operator bool() const noexcept { return m_hDC != nullptr; }

 private:
  CWindowDC(HWND hwnd, HDC hdc) noexcept : m_hWnd(hwnd), m_hDC(hdc) {}
  void Release() noexcept {
    if (m_hDC) ReleaseDC(m_hWnd, m_hDC);
    m_hDC = nullptr;
  }
  HWND m_hWnd = nullptr;
  HDC m_hDC = nullptr;
};

// BeginPaint in the constructor, EndPaint when it goes: one WM_PAINT's device
// context. Bound to the scope of the handler, so it does not move.
class CPaintDC {
 public:
  explicit CPaintDC(HWND hwnd) noexcept : m_hWnd(hwnd), m_hDC(BeginPaint(hwnd, &m_paint)) {}
  ~CPaintDC() {
    if (m_hDC) EndPaint(m_hWnd, &m_paint);
  }
  CPaintDC(const CPaintDC&) = delete;
  CPaintDC& operator=(const CPaintDC&) = delete;

  HDC Get() const noexcept { return m_hDC; }
  const PAINTSTRUCT& Paint() const noexcept { return m_paint; }

 private:
  HWND m_hWnd;
  PAINTSTRUCT m_paint{};
  HDC m_hDC;
};

// One counted reference to a COM object.
template <class T>
class CComPtr {
 public:
  CComPtr() noexcept = default;
  // Takes over a reference the caller holds (no AddRef).
  explicit CComPtr(T* p) noexcept : m_p(p) {}
  ~CComPtr() { Attach(nullptr); }
  CComPtr(CComPtr&& other) noexcept : m_p(other.Detach()) {}
  CComPtr& operator=(CComPtr&& other) noexcept {
    if (this != &other) Attach(other.Detach());
    return *this;
  }
  CComPtr(const CComPtr&) = delete;
  CComPtr& operator=(const CComPtr&) = delete;

  T* Get() const noexcept { return m_p; }
  T* operator->() const noexcept { return m_p; }
  explicit operator bool() const noexcept { return m_p != nullptr; }

  // Takes over a reference (the one held before is released).
  void Attach(T* p) noexcept {
    T* old = std::exchange(m_p, p);
    if (old) old->Release();
  }
  T* Detach() noexcept { return std::exchange(m_p, nullptr); }
  // For functions that hand out a reference through T**: releases the one held first.
  T** AddressOf() noexcept {
    Attach(nullptr);
    return &m_p;
  }

 private:
  T* m_p = nullptr;
};

// COM on the calling thread for the owner's scope: CoUninitialize pairs with a
// CoInitializeEx that succeeded (S_FALSE, already initialised, included) and only then.
class CComInit {
 public:
  explicit CComInit(DWORD coinit = COINIT_APARTMENTTHREADED) noexcept : m_hr(CoInitializeEx(nullptr, coinit)) {}
  ~CComInit() {
    if (SUCCEEDED(m_hr)) CoUninitialize();
  }
  CComInit(const CComInit&) = delete;
  CComInit& operator=(const CComInit&) = delete;

  HRESULT Result() const noexcept { return m_hr; }

 private:
  HRESULT m_hr;
};
