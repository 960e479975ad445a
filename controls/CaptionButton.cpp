// The caption buttons: geometry from the system metrics, the subclass
// procedure, tracking a press, and painting in the non-client area.
#include "controls/CaptionButton.h"

#include <windowsx.h>

#include "win/Handles.h"

namespace {

constexpr wchar_t kRecordProperty[] = L"CustomCaptionSubclassPtr";
// A press counts this many pixels above and below the drawn button.
constexpr int kHitSlack = 2;

struct CAPTION_BUTTON {
  UINT nID;
  int nSpacing;
  HBITMAP hBitmap;
  BOOL bPressed;
};

struct CAPTION_SUBCLASS_DATA {
  CAPTION_BUTTON aButtons[kMaxCaptionButtons];
  int nCount;
  BOOL bTracking;
  WNDPROC pfnPrevProc;
  int nTracked;
};

LRESULT CALLBACK CaptionSubclassProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

CAPTION_SUBCLASS_DATA* RecordOf(HWND hWnd) {
  return static_cast<CAPTION_SUBCLASS_DATA*>(GetPropW(hWnd, kRecordProperty));
}

bool HasStyle(HWND hWnd, DWORD style) { return (GetWindowLongW(hWnd, GWL_STYLE) & style) != 0; }

bool IsToolWindow(HWND hWnd) { return (GetWindowLongW(hWnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0; }

// Width of the frame and the standard caption buttons, from the window's right edge.
int GetStandardButtonsWidth(HWND hWnd) {
  int width = 0;
  if (IsToolWindow(hWnd)) {
    if (HasStyle(hWnd, WS_SYSMENU)) width += GetSystemMetrics(SM_CXSMSIZE);
  } else {
    const int cx = GetSystemMetrics(SM_CXSIZE);
    if (HasStyle(hWnd, WS_SYSMENU)) width += cx;
    if (HasStyle(hWnd, WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) {
      width += 2 * cx - 2;
    } else if (GetWindowLongW(hWnd, GWL_EXSTYLE) & WS_EX_CONTEXTHELP) {
      width += cx;
    }
  }
  width += GetSystemMetrics(HasStyle(hWnd, WS_THICKFRAME) ? SM_CXFRAME : SM_CXDLGFRAME);
  return width;
}

// Button `index` in screen coordinates, or relative to the window's top-left corner.
RECT GetCaptionButtonRect(HWND hWnd, const CAPTION_SUBCLASS_DATA& data, int index, bool windowRelative) {
  const bool tool = IsToolWindow(hWnd);
  const int cx = GetSystemMetrics(tool ? SM_CXSMSIZE : SM_CXSIZE);
  const int cy = GetSystemMetrics(tool ? SM_CYSMSIZE : SM_CYSIZE);
  int offset = GetStandardButtonsWidth(hWnd);
  for (int i = 0; i <= index; ++i) offset += cx - 2 + data.aButtons[i].nSpacing;

  RECT window{};
  GetWindowRect(hWnd, &window);
  RECT button{};
  button.left = window.right - offset;
  button.right = button.left + cx - 2;
  button.top = window.top + GetSystemMetrics(HasStyle(hWnd, WS_THICKFRAME) ? SM_CYFRAME : SM_CYDLGFRAME) + 2;
  button.bottom = button.top + cy - 4;
  if (windowRelative) OffsetRect(&button, -window.left, -window.top);
  return button;
}

bool IsInHitArea(HWND hWnd, const CAPTION_SUBCLASS_DATA& data, int index, POINT screen) {
  RECT area = GetCaptionButtonRect(hWnd, data, index, false);
  InflateRect(&area, 0, kHitSlack);
  return PtInRect(&area, screen) != FALSE;
}

// The first button whose hit area holds the point, or -1.
int ButtonAt(HWND hWnd, const CAPTION_SUBCLASS_DATA& data, POINT screen) {
  for (int i = 0; i < data.nCount; ++i) {
    if (IsInHitArea(hWnd, data, i, screen)) return i;
  }
  return -1;
}

void RepaintFrame(HWND hWnd) {
  SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
}

// Each axis on its own: centred when the face is larger, else the bitmap's
// centre cropped to the face, so the picture never spills onto the frame.
void DrawCaptionButtonBitmap(HDC dc, HBITMAP hBitmap, const RECT& face) {
  if (!hBitmap) return;
  BITMAP info{};
  if (GetObjectW(hBitmap, sizeof(info), &info) == 0) return;
  const int faceWidth = face.right - face.left;
  const int faceHeight = face.bottom - face.top;
  const int dx = (faceWidth - info.bmWidth) / 2;
  const int dy = (faceHeight - info.bmHeight) / 2;
  const bool wider = faceWidth > info.bmWidth;
  const bool taller = faceHeight > info.bmHeight;
  const int x = wider ? face.left + dx : face.left;
  const int y = taller ? face.top + dy : face.top;
  const int width = wider ? info.bmWidth : faceWidth;
  const int height = taller ? info.bmHeight : faceHeight;
  const int sourceX = wider ? 0 : -dx;
  const int sourceY = taller ? 0 : -dy;

  const CScopedDC memory(CreateCompatibleDC(dc));
  if (!memory) return;
  const CSelectObject select(memory.Get(), hBitmap);
  // A monochrome source takes the destination's background colour for its white pixels.
  const COLORREF previous = SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  BitBlt(dc, x, y, width, height, memory.Get(), sourceX, sourceY, SRCCOPY);
  SetBkColor(dc, previous);
}

// Lets the previous procedure paint the frame without the buttons, then draws them.
LRESULT PaintCaptionButtons(HWND hWnd, const CAPTION_SUBCLASS_DATA& data, HRGN hRgn) {
  // A copy, so the region the system handed in is never changed.
  CScopedRegion update;
  if (hRgn == reinterpret_cast<HRGN>(1) || hRgn == nullptr) {
    RECT window{};
    GetWindowRect(hWnd, &window);
    update.Attach(CreateRectRgnIndirect(&window));
  } else {
    update.Attach(CreateRectRgn(0, 0, 0, 0));
    if (update) CombineRgn(update.Get(), hRgn, nullptr, RGN_COPY);
  }
  if (update) {
    for (int i = 0; i < data.nCount; ++i) {
      const RECT button = GetCaptionButtonRect(hWnd, data, i, false);
      const CScopedRegion buttonRegion(CreateRectRgnIndirect(&button));
      if (buttonRegion) CombineRgn(update.Get(), update.Get(), buttonRegion.Get(), RGN_XOR);
    }
  }
  CallWindowProcW(data.pfnPrevProc, hWnd, WM_NCPAINT,
                  reinterpret_cast<WPARAM>(update ? update.Get() : reinterpret_cast<HRGN>(1)), 0);

  const CWindowDC dc = CWindowDC::Whole(hWnd);
  if (!dc) return 0;
  for (int i = 0; i < data.nCount; ++i) {
    const CAPTION_BUTTON& button = data.aButtons[i];
    RECT frame = GetCaptionButtonRect(hWnd, data, i, true);
    DrawFrameControl(dc.Get(), &frame, DFC_BUTTON, DFCS_BUTTONPUSH | (button.bPressed ? DFCS_PUSHED : 0));
    RECT face = frame;
    InflateRect(&face, -2, -2);
    face.right -= 1;
    face.bottom -= 1;
    if (button.bPressed) OffsetRect(&face, 1, 1);
    DrawCaptionButtonBitmap(dc.Get(), button.hBitmap, face);
  }
  return 0;
}

// The default processing of these messages paints the caption directly, over
// the buttons: it runs with the window taken for invisible, then the whole
// frame is painted again.
LRESULT PassOnThenRepaint(HWND hWnd, const CAPTION_SUBCLASS_DATA& data, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  const LONG style = GetWindowLongW(hWnd, GWL_STYLE);
  SetWindowLongW(hWnd, GWL_STYLE, style & ~static_cast<LONG>(WS_VISIBLE));
  const LRESULT result = CallWindowProcW(data.pfnPrevProc, hWnd, uMsg, wParam, lParam);
  SetWindowLongW(hWnd, GWL_STYLE, style);
  // The window may have gone while the message was handled.
  if (const CAPTION_SUBCLASS_DATA* still = RecordOf(hWnd)) PaintCaptionButtons(hWnd, *still, reinterpret_cast<HRGN>(1));
  return result;
}

POINT ScreenPoint(HWND hWnd, LPARAM lParam) {
  POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ClientToScreen(hWnd, &point);
  return point;
}

LRESULT OnPress(HWND hWnd, CAPTION_SUBCLASS_DATA& data, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  const int index = wParam == HTBORDER ? ButtonAt(hWnd, data, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) : -1;
  if (index < 0) return CallWindowProcW(data.pfnPrevProc, hWnd, uMsg, wParam, lParam);
  data.aButtons[index].bPressed = TRUE;
  data.nTracked = index;
  data.bTracking = TRUE;
  SetCapture(hWnd);
  RepaintFrame(hWnd);
  return 0;
}

LRESULT OnTrack(HWND hWnd, CAPTION_SUBCLASS_DATA& data, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (!data.bTracking) return CallWindowProcW(data.pfnPrevProc, hWnd, uMsg, wParam, lParam);
  CAPTION_BUTTON& button = data.aButtons[data.nTracked];
  const BOOL inside = IsInHitArea(hWnd, data, data.nTracked, ScreenPoint(hWnd, lParam)) ? TRUE : FALSE;
  if (inside != button.bPressed) {
    button.bPressed = inside;
    RepaintFrame(hWnd);
  }
  return 0;
}

LRESULT OnRelease(HWND hWnd, CAPTION_SUBCLASS_DATA& data, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (!data.bTracking) return CallWindowProcW(data.pfnPrevProc, hWnd, uMsg, wParam, lParam);
  const int index = data.nTracked;
  const bool inside = IsInHitArea(hWnd, data, index, ScreenPoint(hWnd, lParam));
  // Tracking ends before the capture goes, so that losing it here is not taken for a cancel.
  data.bTracking = FALSE;
  ReleaseCapture();
  if (inside) SendMessageW(hWnd, WMU_HITCAPBUTTON, data.aButtons[index].nID, 0);
  // The notification's handler may have destroyed the window and its record.
  CAPTION_SUBCLASS_DATA* still = RecordOf(hWnd);
  if (!still) return 0;
  still->aButtons[index].bPressed = FALSE;
  RepaintFrame(hWnd);
  return 0;
}

// Another window took the mouse while a button was held (a message box, a
// switch to another program): the press is cancelled, or the button would
// stay pushed in and swallow the client area's mouse moves.
void OnCaptureLost(HWND hWnd, CAPTION_SUBCLASS_DATA& data, HWND newCapture) {
  if (!data.bTracking || newCapture == hWnd) return;
  data.bTracking = FALSE;
  data.aButtons[data.nTracked].bPressed = FALSE;
  RepaintFrame(hWnd);
}

LRESULT CALLBACK CaptionSubclassProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  CAPTION_SUBCLASS_DATA* data = RecordOf(hWnd);
  if (!data) return DefWindowProcW(hWnd, uMsg, wParam, lParam);
  switch (uMsg) {
    case WM_SETTEXT:
    case WM_NCACTIVATE:
      return PassOnThenRepaint(hWnd, *data, uMsg, wParam, lParam);
    case WM_NCDESTROY: {
      const WNDPROC previous = data->pfnPrevProc;
      RemovePropW(hWnd, kRecordProperty);
      HeapFree(GetProcessHeap(), 0, data);
      return CallWindowProcW(previous, hWnd, uMsg, wParam, lParam);
    }
    case WM_NCHITTEST: {
      const LRESULT hit = CallWindowProcW(data->pfnPrevProc, hWnd, uMsg, wParam, lParam);
      if (hit == HTCAPTION && ButtonAt(hWnd, *data, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) >= 0) {
        return HTBORDER;
      }
      return hit;
    }
    case WM_NCPAINT:
      return PaintCaptionButtons(hWnd, *data, reinterpret_cast<HRGN>(wParam));
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
      return OnPress(hWnd, *data, uMsg, wParam, lParam);
    case WM_MOUSEMOVE:
      return OnTrack(hWnd, *data, uMsg, wParam, lParam);
    case WM_LBUTTONUP:
      return OnRelease(hWnd, *data, uMsg, wParam, lParam);
    case WM_CAPTURECHANGED:
      OnCaptureLost(hWnd, *data, reinterpret_cast<HWND>(lParam));
      return CallWindowProcW(data->pfnPrevProc, hWnd, uMsg, wParam, lParam);
    default:
      return CallWindowProcW(data->pfnPrevProc, hWnd, uMsg, wParam, lParam);
  }
}

}  // namespace

BOOL AddCaptionButton(HWND hWnd, HBITMAP hBitmap) {
  if (!hWnd || !IsWindow(hWnd)) return FALSE;
  CAPTION_SUBCLASS_DATA* data = RecordOf(hWnd);
  if (!data) {
    data = static_cast<CAPTION_SUBCLASS_DATA*>(HeapAlloc(GetProcessHeap(), 0, sizeof(CAPTION_SUBCLASS_DATA)));
    if (!data) return FALSE;
    data->nCount = 0;
    data->bTracking = FALSE;
    data->nTracked = 0;
    if (!SetPropW(hWnd, kRecordProperty, data)) {
      HeapFree(GetProcessHeap(), 0, data);
      return FALSE;
    }
    data->pfnPrevProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CaptionSubclassProc)));
    if (!data->pfnPrevProc) {  // a window of another process, or one being torn down
      RemovePropW(hWnd, kRecordProperty);
      HeapFree(GetProcessHeap(), 0, data);
      return FALSE;
    }
  } else if (data->nCount >= kMaxCaptionButtons) {
    return FALSE;
  }
  data->aButtons[data->nCount] = CAPTION_BUTTON{1, 0, hBitmap, FALSE};
  ++data->nCount;
  RepaintFrame(hWnd);
  return TRUE;
}
