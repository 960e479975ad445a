// Extra push buttons in a top-level window's caption, left of the standard
// minimise, maximise and close buttons. The window is subclassed
// (SetWindowSubclass: any window class will do, and subclasses added before
// or after stay in the chain); a click on a button is reported to the window
// with WMU_HITCAPBUTTON. The buttons are painted again after every activation
// change and title change, and go with the window.
#pragma once

#include <windows.h>

// Sent (synchronously) to the window when a button was pressed and released on
// it: wParam the button's identifier (1), lParam 0. The button is still drawn
// pushed in while the window handles it.
inline constexpr UINT WMU_HITCAPBUTTON = WM_USER + 101;

// The most buttons one window can carry.
inline constexpr int kMaxCaptionButtons = 8;

// Adds a button showing `hBitmap` (the caller's; centred, or cropped to the
// face, white taking the button-face colour) left of those already there.
// The first call subclasses the window. FALSE, and nothing changed, for a
// ninth button, a null window, or when the window's record cannot be allocated
// or attached.
BOOL AddCaptionButton(HWND hWnd, HBITMAP hBitmap);
