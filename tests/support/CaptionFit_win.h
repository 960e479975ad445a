// Whether a control shows its whole caption: the text measured in the
// control's own font against the room the control leaves for it. Translated
// captions are longer than the English ones the templates were laid out for.
#pragma once

#include <windows.h>

#include <string>

namespace testing_win {

// The caption's width in pixels in the control's font, on one line.
inline int CaptionWidth(HWND control) {
  const int length = GetWindowTextLengthW(control);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), length + 1)));
  const HDC dc = GetDC(control);
  const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  RECT rect{};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, DT_CALCRECT | DT_SINGLELINE);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return rect.right - rect.left;
}

// The width a caption may take: a push button's face inside its frame and
// focus rectangle, a check box's beside its box, a group box's between its
// frame corners, a label's whole width.
inline int CaptionRoom(HWND control) {
  RECT client{};
  GetClientRect(control, &client);
  const int width = client.right - client.left;
  wchar_t className[32] = {};
  GetClassNameW(control, className, 32);
  if (lstrcmpiW(className, L"Button") != 0) return width;
  const LONG type = GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK;
  switch (type) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
    case BS_3STATE:
    case BS_AUTO3STATE:
      return width - GetSystemMetrics(SM_CXMENUCHECK) - 2 * GetSystemMetrics(SM_CXEDGE);
    case BS_GROUPBOX:
      return width - 4 * GetSystemMetrics(SM_CXEDGE) - 8;
    default:
      return width - 4 * GetSystemMetrics(SM_CXEDGE);
  }
}

inline bool CaptionFits(HWND control) { return CaptionWidth(control) <= CaptionRoom(control); }

}  // namespace testing_win
