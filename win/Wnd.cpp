// Binding windows to objects, the window and subclass procedures, and reflection.
#include "win/Wnd.h"

#include <mutex>
#include <unordered_map>

#include "win/Boundary.h"

namespace {

constexpr UINT_PTR kSubclassId = 1;

// The object bound to each window of the process: one lookup for every kind of
// window, made for every message. Kept here rather than as a window property,
// which under Wine costs a round trip to the window server on each read.
class BoundWindows {
 public:
  CWnd* Find(HWND hwnd) {
    const std::lock_guard lock(m_mutex);
    const auto found = m_objects.find(hwnd);
    return found == m_objects.end() ? nullptr : found->second;
  }
  // False when the window is bound already.
  bool Add(HWND hwnd, CWnd* object) {
    const std::lock_guard lock(m_mutex);
    return m_objects.emplace(hwnd, object).second;
  }
  void Set(HWND hwnd, CWnd* object) {
    const std::lock_guard lock(m_mutex);
    m_objects.insert_or_assign(hwnd, object);
  }
  void Remove(HWND hwnd, const CWnd* object) {
    const std::lock_guard lock(m_mutex);
    const auto found = m_objects.find(hwnd);
    if (found != m_objects.end() && found->second == object) m_objects.erase(found);
  }

 private:
  std::mutex m_mutex;
  std::unordered_map<HWND, CWnd*> m_objects;
};

BoundWindows& Bound() {
  static BoundWindows bound;
  return bound;
}

// The object whose window is being made on this thread and has not met it yet.
thread_local CWnd* t_pCreating = nullptr;

}  // namespace

CWnd::CCreating::CCreating(CWnd* pWnd) : m_pSaved(t_pCreating) { t_pCreating = pWnd; }

CWnd::CCreating::~CCreating() { t_pCreating = m_pSaved; }

CWnd* CWnd::Creating() {
  CWnd* p = t_pCreating;
  return p && !p->m_hWnd ? p : nullptr;
}

CWnd::~CWnd() {
  if (!m_hWnd) return;
  // Unbound first: the derived parts are gone, the window's last messages must not reach them.
  HWND hwnd = m_hWnd;
  const bool owned = m_bOwnsWindow;
  if (m_bSubclassed) {
    UnsubclassWindow();
  } else {
    Unbind();
  }
  if (owned) ::DestroyWindow(hwnd);
}

CWnd* CWnd::FromHandle(HWND hwnd) {
  return hwnd ? Bound().Find(hwnd) : nullptr;
}

void CWnd::Bind(HWND hwnd) {
  Bound().Set(hwnd, this);
  m_hWnd = hwnd;
  if (t_pCreating == this) t_pCreating = nullptr;
}

void CWnd::Unbind() {
  if (m_hWnd) Bound().Remove(m_hWnd, this);
  m_hWnd = nullptr;
  m_bOwnsWindow = false;
}

bool CWnd::RegisterWindowClass(const wchar_t* className, UINT style, HBRUSH background) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = style;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = background;
  wc.lpszClassName = className;
  return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool CWnd::CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style,
                    const RECT& rect, HWND parent, UINT id) {
  if (m_hWnd) return false;
  HWND hwnd = nullptr;
  {
    CCreating creating(this);
    hwnd = CreateWindowExW(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                           rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                           GetModuleHandleW(nullptr), nullptr);
  }
  if (!hwnd) {
    if (m_hWnd) Unbind();  // met at the first message, then refused by a handler
    return false;
  }
  // A class of another procedure never met the object: subclass it now.
  if (!m_hWnd && !SubclassWindow(hwnd)) {
    ::DestroyWindow(hwnd);
    return false;
  }
  m_bOwnsWindow = true;
  return true;
}

bool CWnd::DestroyWindow() { return m_hWnd && ::DestroyWindow(m_hWnd); }

bool CWnd::SubclassWindow(HWND hwnd) {
  if (m_hWnd || !IsWindow(hwnd) || FromHandle(hwnd)) return false;
  if (GetWindowThreadProcessId(hwnd, nullptr) != GetCurrentThreadId()) return false;
  m_hWnd = hwnd;
  try {
    PreSubclassWindow();
  } catch (...) {
    m_hWnd = nullptr;
    throw;
  }
  if (!Bound().Add(hwnd, this)) {
    m_hWnd = nullptr;
    return false;
  }
  if (!SetWindowSubclass(hwnd, SubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this))) {
    Bound().Remove(hwnd, this);
    m_hWnd = nullptr;
    return false;
  }
  m_bSubclassed = true;
  return true;
}

bool CWnd::SubclassDlgItem(int id, HWND parent) { return SubclassWindow(::GetDlgItem(parent, id)); }

HWND CWnd::UnsubclassWindow() {
  if (!m_bSubclassed) return nullptr;
  HWND hwnd = m_hWnd;
  RemoveWindowSubclass(hwnd, SubclassProc, kSubclassId);
  m_bSubclassed = false;
  Unbind();
  return hwnd;
}

void CWnd::ModifyStyle(DWORD remove, DWORD add) {
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_STYLE));
  SetWindowLongPtrW(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>((style & ~remove) | add));
}

win::Answer CWnd::OnWindowMessage(const win::Message&) { return win::Answer::NotMine(); }

Reflect CWnd::OnReflect(UINT, WPARAM, LPARAM, LRESULT&) { return Reflect::NotMine; }

CWnd* CWnd::ControlById(int) const { return nullptr; }

LRESULT CWnd::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_bSubclassed) return DefSubclassProc(m_hWnd, message, wParam, lParam);
  return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

CWnd* CWnd::ReflectTarget(UINT message, LPARAM lParam) const {
  HWND child = nullptr;
  switch (message) {
    case WM_NOTIFY:
      if (lParam) child = reinterpret_cast<const NMHDR*>(lParam)->hwndFrom;
      break;
    case WM_COMMAND:  // 0 for menus and accelerators
      child = reinterpret_cast<HWND>(lParam);
      break;
    case WM_DRAWITEM: {
      const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (draw && draw->CtlType != ODT_MENU) child = draw->hwndItem;
      break;
    }
    case WM_MEASUREITEM: {
      // Sent while the child is being made: its handle may not be known or bound yet.
      const auto* measure = reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam);
      if (!measure || measure->CtlType == ODT_MENU) return nullptr;
      const int id = static_cast<int>(measure->CtlID);
      CWnd* bound = FromHandle(::GetDlgItem(m_hWnd, id));
      return bound ? bound : ControlById(id);
    }
    default:
      if (!win::IsCtlColorMessage(message)) return nullptr;
      child = reinterpret_cast<HWND>(lParam);
      break;
  }
  // Only from the sender to its own parent (or owner): a list view passes its
  // header's notifications on to its parent, and the header's object must not
  // be offered them a second time there.
  if (!child || child == m_hWnd || ::GetParent(child) != m_hWnd) return nullptr;
  return FromHandle(child);
}

win::Answer CWnd::Route(const win::Message& message) {
  if (CWnd* child = ReflectTarget(message.id, message.lParam)) {
    LRESULT childResult = 0;
    if (child->OnReflect(message.id, message.wParam, message.lParam, childResult) == Reflect::Handled) {
      return win::Answer::Handled(childResult);
    }
  }
  return OnWindowMessage(message);
}

LRESULT CALLBACK CWnd::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* self = FromHandle(hwnd);
  LRESULT answer = 0;
  try {
    if (!self && (self = Creating()) != nullptr) self->Bind(hwnd);
    const win::Answer routed = self ? self->Route({message, wParam, lParam}) : win::Answer::NotMine();
    answer = routed.GetKind() == win::Answer::Kind::Handled ? routed.Value()
                                                            : ::DefWindowProcW(hwnd, message, wParam, lParam);
  } catch (...) {
    answer = win::AnswerException(hwnd, message);
    // The window's own teardown must happen whatever the handler did.
    if (message == WM_DESTROY || message == WM_NCDESTROY) ::DefWindowProcW(hwnd, message, wParam, lParam);
  }
  if (message == WM_NCDESTROY && self && self->m_hWnd == hwnd) self->Unbind();
  return answer;
}

LRESULT CALLBACK CWnd::SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                    DWORD_PTR refData) {
  auto* self = reinterpret_cast<CWnd*>(refData);
  LRESULT answer = 0;
  try {
    const win::Answer routed = self->Route({message, wParam, lParam});
    answer = routed.GetKind() == win::Answer::Kind::Handled ? routed.Value()
                                                            : DefSubclassProc(hwnd, message, wParam, lParam);
  } catch (...) {
    answer = win::AnswerException(hwnd, message);
    // The control frees what it holds at its teardown: it must see it whatever the handler did.
    if (message == WM_DESTROY || message == WM_NCDESTROY) DefSubclassProc(hwnd, message, wParam, lParam);
  }
  if (message == WM_NCDESTROY && self->m_hWnd == hwnd) self->UnsubclassWindow();
  return answer;
}
