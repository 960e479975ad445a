// A thin wrapper of a tooltip control: creation as a popup owned by a window,
// and the tooltip messages as member functions. The window is the object's own
// (it goes with the object); its messages pass through the object, so a derived
// class can handle what the tooltip does to itself (moving its window, timers).
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "win/Wnd.h"

class CToolTipCtrl : public CWnd {
 public:
  // Creates the tooltip owned by `owner`; `className` null means the system's
  // tooltip class. False when the window was not made.
  bool Create(HWND owner, DWORD style = 0, DWORD exStyle = 0, const wchar_t* className = nullptr);

  // One tool of `window` with identifier `id` over `rect` (client coordinates).
  bool AddTool(HWND window, UINT_PTR id, const RECT& rect, const std::wstring& text, UINT flags = 0);
  // A tool's information naming the tool, with the size every version takes.
  static TTTOOLINFOW ToolInfo(HWND window, UINT_PTR id);
  // Reads and writes a tool's information; `info.hwnd` and `info.uId` name the tool.
  bool GetToolInfo(TTTOOLINFOW& info) const;
  void SetToolInfo(const TTTOOLINFOW& info);
  void UpdateTipText(HWND window, UINT_PTR id, const std::wstring& text);

  void Activate(bool active);
  void RelayEvent(const MSG& message);
  // A tracking tool is shown and hidden by the caller only: no timers pop it.
  void TrackActivate(HWND window, UINT_PTR id, bool active);
  void TrackPosition(POINT screen);
  void Update();
  void Pop();

  void SetDelayTime(DWORD which, int milliseconds);
  RECT GetMargin() const;
  void SetMargin(const RECT& margin);
  void SetFont(HFONT font, bool redraw);

  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
};
