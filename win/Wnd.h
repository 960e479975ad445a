// The window base: one C++ object per window, found from the window's handle from
// its first message on, one virtual message handler, and notification reflection.
//
// A window meets its object in one of three ways:
//   - CreateEx with a class from RegisterWindowClass: the object is bound at the
//     window's first message (WM_NCCREATE, or WM_GETMINMAXINFO before it) and sees
//     every message;
//   - a dialog (CDialog): bound at the dialog procedure's first message, which comes
//     before WM_INITDIALOG (WM_SETFONT, WM_MEASUREITEM of an owner-drawn control);
//   - an existing window, usually a dialog's control, subclassed (SubclassWindow,
//     SubclassDlgItem, or CreateEx with any other class): the object sees the
//     control's messages before the control's own procedure does.
// The binding ends at WM_NCDESTROY, or when the object goes first: a window the
// object made (CreateEx, a modeless dialog) is then destroyed with it, without
// the object seeing that; a subclassed window gets its own procedure back and lives on.
//
// A message reaches the object in this order:
//   1. a message a child sends its parent (or owner) about itself (WM_COMMAND
//      from a control, WM_NOTIFY, WM_DRAWITEM, WM_MEASUREITEM, WM_CTLCOLOR*) is
//      first offered to the child's object, OnReflect, whose Reflect answer decides
//      whether the parent sees it at all; what a window passes on from its own
//      children (a list view forwarding its header's notifications) is not offered
//      again further up;
//   2. every message to OnWindowMessage, the window's table of typed handlers
//      (win/Message.h), whose Answer says what happens next: Handled answers it;
//      HandledAlsoDefault and NotMine send it on (a dialog first offers a
//      NotMine IDOK or IDCANCEL to OnOK or OnCancel);
//   3. what the object leaves goes on to the default processing: the control's
//      own procedure, DefWindowProc, or the dialog manager.
// No C++ exception leaves a procedure of this layer (win/Boundary.h): a handler
// that throws is reported there and its message gets the answer Boundary.h names;
// WM_DESTROY and WM_NCDESTROY still reach the default processing, so that the
// window's own teardown happens. A window and its object belong to the thread
// that made the window; an object is not destroyed inside its own handlers.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "win/Message.h"

// A child's answer to a message its parent offers it (OnReflect): the three
// answers of win::Answer, where the parent is the next in line.
enum class Reflect {
  NotMine,            // the parent handles the message as usual
  Handled,            // the child's result is the answer; the parent never sees the message
  HandledAlsoParent,  // the child acted on it; the parent then handles it as usual and answers
};

class CWnd {
 public:
  CWnd() = default;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;
  // Ends the binding: unsubclasses a subclassed window; destroys a window the object made.
  virtual ~CWnd();

  HWND GetSafeHwnd() const { return m_hWnd; }
  // The object bound to a window, or null.
  static CWnd* FromHandle(HWND hwnd);

  // Registers a window class of the program's module whose windows CreateEx binds
  // to their objects. The name is the caller's; a class already registered under
  // it counts as success.
  static bool RegisterWindowClass(const wchar_t* className, UINT style = CS_HREDRAW | CS_VREDRAW,
                                  HBRUSH background = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));

  // Makes a window the object owns. False when the object has a window already or
  // the window was not created (a handler that fails WM_NCCREATE or WM_CREATE).
  bool CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style, const RECT& rect,
                HWND parent, UINT id);
  bool DestroyWindow();

  // Binds the object to an existing window of this thread: the handle is set, then
  // PreSubclassWindow runs, then the object sees the window's messages. False when
  // the object has a window already, or the window has an object.
  bool SubclassWindow(HWND hwnd);
  bool SubclassDlgItem(int id, HWND parent);
  // Gives a subclassed window its own procedure back; returns it (null when none was subclassed).
  HWND UnsubclassWindow();

  int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
  void ModifyStyle(DWORD remove, DWORD add);

 protected:
  // The window is known (m_hWnd), its messages are not seen yet.
  virtual void PreSubclassWindow() {}

  // The window's message table: a switch over message.id whose cases unpack with
  // win::Crack into typed handlers (see win/Message.h and the order above).
  virtual win::Answer OnWindowMessage(const win::Message& message);
  // A message the parent got from or about this child (see the order above). For a
  // WM_MEASUREITEM the child may not be bound yet: it is found by ControlById.
  virtual Reflect OnReflect(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  // The object of the child control `id` that is not bound yet (WM_MEASUREITEM
  // comes while the child is being created); null when there is none.
  virtual CWnd* ControlById(int id) const;

  // The default processing of a message, from inside a handler of this window:
  // the next procedure of a subclassed control, else the system's DefWindowProc.
  LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT DefaultProc(const win::Message& message) { return DefaultProc(message.id, message.wParam, message.lParam); }

  HWND m_hWnd = nullptr;

 private:
  friend class CDialog;
  class CCreating;

  // Offers a reflected message to the child, then gives it to the table.
  win::Answer Route(const win::Message& message);
  CWnd* ReflectTarget(UINT message, LPARAM lParam) const;
  // The object a procedure met at the first message of a window made by Create/CreateEx.
  static CWnd* Creating();
  void Bind(HWND hwnd);
  void Unbind();

  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                       DWORD_PTR refData);

  bool m_bSubclassed = false;
  bool m_bOwnsWindow = false;
};

// While it lives, the thread's next window of this layer is the given object's
// (see the binding rules above); nested creations restore the outer one.
class CWnd::CCreating {
 public:
  explicit CCreating(CWnd* pWnd);
  ~CCreating();
  CCreating(const CCreating&) = delete;
  CCreating& operator=(const CCreating&) = delete;

 private:
  CWnd* m_pSaved;
};
