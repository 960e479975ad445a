// Messages unpacked once into typed handlers, and the answer every handler gives.
//
// Contract:
//   - A window's message table is the `switch` of its OnWindowMessage (win/Wnd.h)
//     or of its own procedure. Each case unpacks its message once, with
//     win::Crack<WM_X>(message, object, &CClass::OnX) or win::Crack<WM_X>(message,
//     callable), into a handler whose parameters are the message's typed
//     arguments (the table below); the handler never sees WPARAM or LPARAM.
//   - Every handler returns an Answer, which says what it did:
//       Answer::NotMine()           nothing; the next in line handles the message
//                                   (the default processing, or an older handler);
//       Answer::Handled(value)      done; `value` is the answer and the default
//                                   processing never runs;
//       Answer::HandledAlsoDefault() acted on it; the default processing then runs
//                                   as if the window had not seen the message, and
//                                   its answer is the one the sender gets.
//     A handler that must act after the default processing calls it itself
//     (CWnd::DefaultProc) and answers Handled with its result. Reflect (win/Wnd.h)
//     is the same three answers for a message offered to a child, where the parent
//     is the next in line.
//   - A message whose lParam points to a record (WM_NOTIFY, WM_GETMINMAXINFO, ...)
//     with a null lParam is NotMine without calling the handler.
//   - Messages of the program's own (WM_APP, WM_USER ranges) are unpacked by the
//     window that defines them: one number may mean different things to different
//     windows.
//
// Handler parameters by message (points in client coordinates unless named `screen`):
//   WM_COMMAND                  (int id, UINT code, HWND control)   control null for menus
//   WM_NOTIFY                   (NMHDR& header)        NotifyAs<NMLISTVIEW>(header) for the whole record
//   WM_SIZE                     (UINT type, int cx, int cy)
//   WM_MOUSEMOVE, WM_[LRM]BUTTON{DOWN,UP,DBLCLK}   (UINT keys, POINT point)
//   WM_NCMOUSEMOVE, WM_NCLBUTTON{DOWN,UP,DBLCLK}   (UINT hitTest, POINT screen)
//   WM_MOUSEWHEEL               (UINT keys, int delta, POINT screen)
//   WM_NCHITTEST                (POINT screen)
//   WM_CONTEXTMENU              (HWND window, POINT screen)   (-1,-1) from the keyboard
//   WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN   (UINT key, UINT repeat, UINT flags)
//   WM_SETFOCUS, WM_KILLFOCUS   (HWND other)
//   WM_CAPTURECHANGED           (HWND newCapture)
//   WM_HSCROLL, WM_VSCROLL      (UINT code, int position, HWND scrollBar)
//   WM_PAINT, WM_ERASEBKGND     (HDC dc)               WM_PAINT: null unless a sender passes one
//   WM_NCPAINT                  (HRGN update)           1 for the whole frame
//   WM_NCACTIVATE               (bool active)
//   WM_SETTEXT                  (const wchar_t* text)
//   WM_TIMER                    (UINT_PTR id)
//   WM_SYSCOMMAND               (UINT command, POINT screen)   command without the system's low 4 bits
//   WM_GETMINMAXINFO            (MINMAXINFO& info)
//   WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED   (WINDOWPOS& pos)
//   WM_DRAWITEM                 (int id, DRAWITEMSTRUCT& draw)
//   WM_MEASUREITEM              (int id, MEASUREITEMSTRUCT& measure)
//   WM_CTLCOLOR* (IsCtlColorMessage)   (HDC dc, HWND control)   answer: Handled(the brush)
//   WM_DROPFILES                (HDROP drop)
//   WM_CLOSE, WM_DESTROY, WM_NCDESTROY, WM_MOUSELEAVE, WM_SYSCOLORCHANGE,
//   WM_QUERYDRAGICON            ()
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <functional>
#include <type_traits>
#include <utility>

namespace win {

// One message as a window procedure receives it.
struct Message {
  UINT id;
  WPARAM wParam;
  LPARAM lParam;
};

// What a handler did with a message (see the contract above).
class Answer {
 public:
  enum class Kind { NotMine, Handled, HandledAlsoDefault };

  static constexpr Answer NotMine() { return Answer(Kind::NotMine, 0); }
  static constexpr Answer Handled(LRESULT value = 0) { return Answer(Kind::Handled, value); }
  // A handle or pointer as the answer (a brush, an icon).
  template <class T>
    requires std::is_pointer_v<T>
  static Answer Handled(T value) {
    return Answer(Kind::Handled, reinterpret_cast<LRESULT>(value));
  }
  static constexpr Answer HandledAlsoDefault() { return Answer(Kind::HandledAlsoDefault, 0); }

  constexpr Kind GetKind() const { return m_kind; }
  // The answer to send; meaningful for Handled only.
  constexpr LRESULT Value() const { return m_value; }

 private:
  constexpr Answer(Kind kind, LRESULT value) : m_kind(kind), m_value(value) {}
  Kind m_kind;
  LRESULT m_value;
};

// The seven WM_CTLCOLOR* messages, which the system numbers one after another
// from WM_CTLCOLORMSGBOX to WM_CTLCOLORSTATIC: the one place that lists them.
constexpr bool IsCtlColorMessage(UINT id) { return id >= WM_CTLCOLORMSGBOX && id <= WM_CTLCOLORSTATIC; }

// The whole record behind a notification's header (NMLISTVIEW, NMITEMACTIVATE, ...):
// the caller knows the record from the notification's code.
template <class Record>
Record& NotifyAs(NMHDR& header) {
  return reinterpret_cast<Record&>(header);
}

// Unpacks message `Id` into the typed arguments of its handler; specialised
// below for each message of the table above.
template <UINT Id>
struct Cracker;

namespace cracked {

// Signed: a point left of or above the window has negative coordinates.
inline POINT PointOf(LPARAM lParam) {
  return {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

template <class T>
T* RecordOf(LPARAM lParam) {
  return reinterpret_cast<T*>(lParam);
}

// Handlers run through one call, so that a handler that forgets to answer is a compile error.
template <class Handler, class... Args>
Answer Call(Handler& handler, Args&&... args) {
  static_assert(std::is_invocable_r_v<Answer, Handler&, Args...>,
                "a message handler takes the message's typed arguments (win/Message.h) and returns win::Answer");
  return std::invoke(handler, std::forward<Args>(args)...);
}

// Calls the handler with the record lParam points to, or answers NotMine for a null one.
template <class T, class Handler, class... Before>
Answer CallWithRecord(Handler& handler, LPARAM lParam, Before... before) {
  T* record = RecordOf<T>(lParam);
  if (!record) return Answer::NotMine();
  return Call(handler, before..., *record);
}

struct NoArguments {
  template <class H>
  static Answer Call(const Message&, H& h) {
    return cracked::Call(h);
  }
};
// Mouse messages: the keys held (client area) or the hit-test code (frame), and the point.
struct Mouse {
  template <class H>
  static Answer Call(const Message& m, H& h) {
    return cracked::Call(h, static_cast<UINT>(m.wParam), PointOf(m.lParam));
  }
};
struct Key {
  template <class H>
  static Answer Call(const Message& m, H& h) {
    const auto flags = static_cast<UINT>(HIWORD(m.lParam));
    return cracked::Call(h, static_cast<UINT>(m.wParam), static_cast<UINT>(LOWORD(m.lParam)), flags);
  }
};
struct OtherWindow {
  template <class H>
  static Answer Call(const Message& m, H& h) {
    return cracked::Call(h, reinterpret_cast<HWND>(m.wParam));
  }
};
struct Scroll {
  template <class H>
  static Answer Call(const Message& m, H& h) {
    return cracked::Call(h, static_cast<UINT>(LOWORD(m.wParam)), static_cast<int>(HIWORD(m.wParam)),
                         reinterpret_cast<HWND>(m.lParam));
  }
};
struct DeviceContext {
  template <class H>
  static Answer Call(const Message& m, H& h) {
    return cracked::Call(h, reinterpret_cast<HDC>(m.wParam));
  }
};
struct CtlColor {
  template <class H>
  static Answer Call(const Message& m, H& h) {
    return cracked::Call(h, reinterpret_cast<HDC>(m.wParam), reinterpret_cast<HWND>(m.lParam));
  }
};
struct WindowPos {
  template <class H>
  static Answer Call(const Message& m, H& h) {
    return CallWithRecord<WINDOWPOS>(h, m.lParam);
  }
};

}  // namespace cracked

// clang-format off
template <> struct Cracker<WM_COMMAND> {
  template <class H> static Answer Call(const Message& m, H& h) {
    return cracked::Call(h, static_cast<int>(LOWORD(m.wParam)), static_cast<UINT>(HIWORD(m.wParam)),
                         reinterpret_cast<HWND>(m.lParam));
  }
};
template <> struct Cracker<WM_NOTIFY> {
  template <class H> static Answer Call(const Message& m, H& h) { return cracked::CallWithRecord<NMHDR>(h, m.lParam); }
};
template <> struct Cracker<WM_SIZE> {
  template <class H> static Answer Call(const Message& m, H& h) {
    return cracked::Call(h, static_cast<UINT>(m.wParam), static_cast<int>(LOWORD(m.lParam)),
                         static_cast<int>(HIWORD(m.lParam)));
  }
};
template <> struct Cracker<WM_MOUSEMOVE> : cracked::Mouse {};
template <> struct Cracker<WM_LBUTTONDOWN> : cracked::Mouse {};
template <> struct Cracker<WM_LBUTTONUP> : cracked::Mouse {};
template <> struct Cracker<WM_LBUTTONDBLCLK> : cracked::Mouse {};
template <> struct Cracker<WM_RBUTTONDOWN> : cracked::Mouse {};
template <> struct Cracker<WM_RBUTTONUP> : cracked::Mouse {};
template <> struct Cracker<WM_RBUTTONDBLCLK> : cracked::Mouse {};
template <> struct Cracker<WM_MBUTTONDOWN> : cracked::Mouse {};
template <> struct Cracker<WM_MBUTTONUP> : cracked::Mouse {};
template <> struct Cracker<WM_MBUTTONDBLCLK> : cracked::Mouse {};
template <> struct Cracker<WM_NCMOUSEMOVE> : cracked::Mouse {};
template <> struct Cracker<WM_NCLBUTTONDOWN> : cracked::Mouse {};
template <> struct Cracker<WM_NCLBUTTONUP> : cracked::Mouse {};
template <> struct Cracker<WM_NCLBUTTONDBLCLK> : cracked::Mouse {};
template <> struct Cracker<WM_MOUSEWHEEL> {
  template <class H> static Answer Call(const Message& m, H& h) {
    return cracked::Call(h, static_cast<UINT>(GET_KEYSTATE_WPARAM(m.wParam)),
                         static_cast<int>(GET_WHEEL_DELTA_WPARAM(m.wParam)), cracked::PointOf(m.lParam));
  }
};
template <> struct Cracker<WM_NCHITTEST> {
  template <class H> static Answer Call(const Message& m, H& h) { return cracked::Call(h, cracked::PointOf(m.lParam)); }
};
template <> struct Cracker<WM_CONTEXTMENU> {
  template <class H> static Answer Call(const Message& m, H& h) {
    return cracked::Call(h, reinterpret_cast<HWND>(m.wParam), cracked::PointOf(m.lParam));
  }
};
template <> struct Cracker<WM_KEYDOWN> : cracked::Key {};
template <> struct Cracker<WM_KEYUP> : cracked::Key {};
template <> struct Cracker<WM_CHAR> : cracked::Key {};
template <> struct Cracker<WM_SYSKEYDOWN> : cracked::Key {};
template <> struct Cracker<WM_SETFOCUS> : cracked::OtherWindow {};
template <> struct Cracker<WM_KILLFOCUS> : cracked::OtherWindow {};
template <> struct Cracker<WM_CAPTURECHANGED> {
  template <class H> static Answer Call(const Message& m, H& h) {
    return cracked::Call(h, reinterpret_cast<HWND>(m.lParam));
  }
};
template <> struct Cracker<WM_HSCROLL> : cracked::Scroll {};
template <> struct Cracker<WM_VSCROLL> : cracked::Scroll {};
template <> struct Cracker<WM_PAINT> : cracked::DeviceContext {};
template <> struct Cracker<WM_ERASEBKGND> : cracked::DeviceContext {};
template <> struct Cracker<WM_NCPAINT> {
  template <class H> static Answer Call(const Message& m, H& h) {
    return cracked::Call(h, reinterpret_cast<HRGN>(m.wParam));
  }
};
template <> struct Cracker<WM_NCACTIVATE> {
  template <class H> static Answer Call(const Message& m, H& h) { return cracked::Call(h, m.wParam != 0); }
};
template <> struct Cracker<WM_SETTEXT> {
  template <class H> static Answer Call(const Message& m, H& h) {
    return cracked::Call(h, reinterpret_cast<const wchar_t*>(m.lParam));
  }
};
template <> struct Cracker<WM_TIMER> {
  template <class H> static Answer Call(const Message& m, H& h) { return cracked::Call(h, static_cast<UINT_PTR>(m.wParam)); }
};
template <> struct Cracker<WM_SYSCOMMAND> {
  template <class H> static Answer Call(const Message& m, H& h) {
    return cracked::Call(h, static_cast<UINT>(m.wParam & 0xFFF0), cracked::PointOf(m.lParam));
  }
};
template <> struct Cracker<WM_GETMINMAXINFO> {
  template <class H> static Answer Call(const Message& m, H& h) {
    return cracked::CallWithRecord<MINMAXINFO>(h, m.lParam);
  }
};
template <> struct Cracker<WM_WINDOWPOSCHANGING> : cracked::WindowPos {};
template <> struct Cracker<WM_WINDOWPOSCHANGED> : cracked::WindowPos {};
template <> struct Cracker<WM_DRAWITEM> {
  template <class H> static Answer Call(const Message& m, H& h) {
    return cracked::CallWithRecord<DRAWITEMSTRUCT>(h, m.lParam, static_cast<int>(m.wParam));
  }
};
template <> struct Cracker<WM_MEASUREITEM> {
  template <class H> static Answer Call(const Message& m, H& h) {
    return cracked::CallWithRecord<MEASUREITEMSTRUCT>(h, m.lParam, static_cast<int>(m.wParam));
  }
};
template <> struct Cracker<WM_CTLCOLORMSGBOX> : cracked::CtlColor {};
template <> struct Cracker<WM_CTLCOLOREDIT> : cracked::CtlColor {};
template <> struct Cracker<WM_CTLCOLORLISTBOX> : cracked::CtlColor {};
template <> struct Cracker<WM_CTLCOLORBTN> : cracked::CtlColor {};
template <> struct Cracker<WM_CTLCOLORDLG> : cracked::CtlColor {};
template <> struct Cracker<WM_CTLCOLORSCROLLBAR> : cracked::CtlColor {};
template <> struct Cracker<WM_CTLCOLORSTATIC> : cracked::CtlColor {};
template <> struct Cracker<WM_DROPFILES> {
  template <class H> static Answer Call(const Message& m, H& h) { return cracked::Call(h, reinterpret_cast<HDROP>(m.wParam)); }
};
template <> struct Cracker<WM_CLOSE> : cracked::NoArguments {};
template <> struct Cracker<WM_DESTROY> : cracked::NoArguments {};
template <> struct Cracker<WM_NCDESTROY> : cracked::NoArguments {};
template <> struct Cracker<WM_MOUSELEAVE> : cracked::NoArguments {};
template <> struct Cracker<WM_SYSCOLORCHANGE> : cracked::NoArguments {};
template <> struct Cracker<WM_QUERYDRAGICON> : cracked::NoArguments {};
// clang-format on

// Unpacks `message` (whose id must be Id) into `handler`'s typed arguments.
template <UINT Id, class Handler>
Answer Crack(const Message& message, Handler&& handler) {
  return Cracker<Id>::Call(message, handler);
}

// The same for a member handler of `object`: Crack<WM_SIZE>(message, this, &CMyWnd::OnSize).
template <UINT Id, class Object, class Member>
  requires std::is_member_function_pointer_v<Member>
Answer Crack(const Message& message, Object* object, Member member) {
  auto bound = [object, member](auto&&... args) -> std::invoke_result_t<Member, Object*, decltype(args)...> {
    return std::invoke(member, object, std::forward<decltype(args)>(args)...);
  };
  return Cracker<Id>::Call(message, bound);
}

}  // namespace win
