// The caption buttons: geometry from the system metrics, the subclass
// procedure, tracking a press, and painting in the non-client area.
#include "controls/CaptionButton.h"

#include <commctrl.h>

#include "win/Handles.h"
#include "win/Message.h"

namespace {

constexpr UINT_PTR kSubclassId = 0xCAB;
// The record is also a window property, found from the window alone (a second
// button, or whether the window outlived a handler); the subclass has it as its reference data.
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
  int nTracked;
};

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
  DefSubclassProc(hWnd, WM_NCPAINT, reinterpret_cast<WPARAM>(update ? update.Get() : reinterpret_cast<HRGN>(1)), 0);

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

LRESULT CALLBACK CaptionSubclassProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                     DWORD_PTR refData);

// One message to a window with caption buttons, unpacked into typed handlers
// that see the window and its record; the default is the next procedure of the chain.
class CCaptionMessage {
 public:
  CCaptionMessage(HWND hWnd, CAPTION_SUBCLASS_DATA& data, const win::Message& message)
      : m_hWnd(hWnd), m_data(data), m_message(message) {}

  // The answer to send: the handler's, or the previous procedure's.
  LRESULT Reply() {
    const win::Answer answer = Dispatch();
    return answer.GetKind() == win::Answer::Kind::Handled ? answer.Value() : Default();
  }

 private:
  win::Answer Dispatch() {
    using win::Crack;
    switch (m_message.id) {
      case WM_SETTEXT:
      case WM_NCACTIVATE: return PassOnThenRepaint();
      case WM_NCDESTROY: return Crack<WM_NCDESTROY>(m_message, this, &CCaptionMessage::OnNcDestroy);
      case WM_NCHITTEST: return Crack<WM_NCHITTEST>(m_message, this, &CCaptionMessage::OnNcHitTest);
      case WM_NCPAINT: return Crack<WM_NCPAINT>(m_message, this, &CCaptionMessage::OnNcPaint);
      case WM_NCLBUTTONDOWN: return Crack<WM_NCLBUTTONDOWN>(m_message, this, &CCaptionMessage::OnPress);
      case WM_NCLBUTTONDBLCLK: return Crack<WM_NCLBUTTONDBLCLK>(m_message, this, &CCaptionMessage::OnPress);
      case WM_MOUSEMOVE: return Crack<WM_MOUSEMOVE>(m_message, this, &CCaptionMessage::OnTrack);
      case WM_LBUTTONUP: return Crack<WM_LBUTTONUP>(m_message, this, &CCaptionMessage::OnRelease);
      case WM_CAPTURECHANGED: return Crack<WM_CAPTURECHANGED>(m_message, this, &CCaptionMessage::OnCaptureLost);
      default: return win::Answer::NotMine();
    }
  }

  LRESULT Default() const { return DefSubclassProc(m_hWnd, m_message.id, m_message.wParam, m_message.lParam); }

  // The default processing of these messages paints the caption directly, over
  // the buttons: it runs with the window taken for invisible, then the whole
  // frame is painted again.
  win::Answer PassOnThenRepaint() {
    const LONG style = GetWindowLongW(m_hWnd, GWL_STYLE);
    SetWindowLongW(m_hWnd, GWL_STYLE, style & ~static_cast<LONG>(WS_VISIBLE));
    const LRESULT result = Default();
    SetWindowLongW(m_hWnd, GWL_STYLE, style);
    // The window may have gone while the message was handled.
    if (const CAPTION_SUBCLASS_DATA* still = RecordOf(m_hWnd)) {
      PaintCaptionButtons(m_hWnd, *still, reinterpret_cast<HRGN>(1));
    }
    return win::Answer::Handled(result);
  }

  // The rest of the chain sees the message first; then the record goes with the subclass.
  win::Answer OnNcDestroy() {
    const LRESULT result = Default();
    RemoveWindowSubclass(m_hWnd, CaptionSubclassProc, kSubclassId);
    RemovePropW(m_hWnd, kRecordProperty);
    HeapFree(GetProcessHeap(), 0, &m_data);
    return win::Answer::Handled(result);
  }

  win::Answer OnNcHitTest(POINT screen) {
    const LRESULT hit = Default();
    return win::Answer::Handled(hit == HTCAPTION && ButtonAt(m_hWnd, m_data, screen) >= 0 ? HTBORDER : hit);
  }

  win::Answer OnNcPaint(HRGN update) { return win::Answer::Handled(PaintCaptionButtons(m_hWnd, m_data, update)); }

  win::Answer OnPress(UINT hitTest, POINT screen) {
    const int index = hitTest == HTBORDER ? ButtonAt(m_hWnd, m_data, screen) : -1;
    if (index < 0) return win::Answer::NotMine();
    m_data.aButtons[index].bPressed = TRUE;
    m_data.nTracked = index;
    m_data.bTracking = TRUE;
    SetCapture(m_hWnd);
    RepaintFrame(m_hWnd);
    return win::Answer::Handled();
  }

  win::Answer OnTrack(UINT, POINT point) {
    if (!m_data.bTracking) return win::Answer::NotMine();
    CAPTION_BUTTON& button = m_data.aButtons[m_data.nTracked];
    const BOOL inside = IsInHitArea(m_hWnd, m_data, m_data.nTracked, ScreenPoint(point)) ? TRUE : FALSE;
    if (inside != button.bPressed) {
      button.bPressed = inside;
      RepaintFrame(m_hWnd);
    }
    return win::Answer::Handled();
  }

  win::Answer OnRelease(UINT, POINT point) {
    if (!m_data.bTracking) return win::Answer::NotMine();
    const int index = m_data.nTracked;
    const bool inside = IsInHitArea(m_hWnd, m_data, index, ScreenPoint(point));
    // Tracking ends before the capture goes, so that losing it here is not taken for a cancel.
    m_data.bTracking = FALSE;
    ReleaseCapture();
    if (inside) SendMessageW(m_hWnd, WMU_HITCAPBUTTON, m_data.aButtons[index].nID, 0);
    // The notification's handler may have destroyed the window and its record.
    CAPTION_SUBCLASS_DATA* still = RecordOf(m_hWnd);
    if (!still) return win::Answer::Handled();
    still->aButtons[index].bPressed = FALSE;
    RepaintFrame(m_hWnd);
    return win::Answer::Handled();
  }

  // Another window took the mouse while a button was held (a message box, a
  // switch to another program): the press is cancelled, or the button would
  // stay pushed in and swallow the client area's mouse moves.
  win::Answer OnCaptureLost(HWND newCapture) {
    if (m_data.bTracking && newCapture != m_hWnd) {
      m_data.bTracking = FALSE;
      m_data.aButtons[m_data.nTracked].bPressed = FALSE;
      RepaintFrame(m_hWnd);
    }
    return win::Answer::HandledAlsoDefault();
  }

  POINT ScreenPoint(POINT client) const {
    ClientToScreen(m_hWnd, &client);
    return client;
  }

  HWND m_hWnd;
  CAPTION_SUBCLASS_DATA& m_data;
  const win::Message m_message;
};

LRESULT CALLBACK CaptionSubclassProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                     DWORD_PTR refData) {
  auto* data = reinterpret_cast<CAPTION_SUBCLASS_DATA*>(refData);
  return CCaptionMessage(hWnd, *data, {uMsg, wParam, lParam}).Reply();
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
    // Fails for a window of another thread or process.
    if (!SetWindowSubclass(hWnd, CaptionSubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(data))) {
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
