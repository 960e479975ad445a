// The map pane: one DIB section holds the picture and its labels; a paint is one blit
// (and the outline of one tile). A resize lays the map out again.
#include "app/MapPane.h"

#include <windowsx.h>

#include <unordered_map>
#include <utility>

#include "core/WideText.h"

using win::Answer;

namespace {

constexpr wchar_t kClassName[] = L"TallyraMapPane";
constexpr int kBand96 = 5;  // the splitter band's height at 96 DPI

int ScreenDpi() {
  const CWindowDC screen = CWindowDC::Client(nullptr);
  return screen ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : 96;
}

// Black or white, whichever reads better on a 0xRRGGBB surface.
COLORREF TextColourOn(uint32_t rgb) {
  // The weights add up to 1000, so brightness runs from 0 to 255000 and the limit lies near the
  // middle. Pure green gives 149685 and gets black text, pure red 76245 and gets white.
  const unsigned brightness = ((rgb >> 16) & 0xFF) * 299 + ((rgb >> 8) & 0xFF) * 587 + (rgb & 0xFF) * 114;
  return brightness > 128000 ? RGB(0, 0, 0) : RGB(255, 255, 255);
}

}  // namespace

// The events and the band height are set first, because the window can receive messages while it
// is being created. A tooltip that cannot be created does not fail the pane.
bool CMapPane::Create(HWND parent, UINT id, Events events) {
  m_events = std::move(events);
  m_band = MulDiv(kBand96, ScreenDpi(), 96);
  if (!RegisterWindowClass(kClassName, CS_DBLCLKS, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1))) return false;
  const RECT rect{0, 0, 0, 0};
  if (!CreateEx(0, kClassName, L"", WS_CHILD | WS_CLIPSIBLINGS, rect, parent, id)) return false;
  if (m_tip.Create(m_hWnd, TTS_NOPREFIX | TTS_ALWAYSTIP)) {
    TTTOOLINFOW tool = CToolTipCtrl::ToolInfo(m_hWnd, reinterpret_cast<UINT_PTR>(m_hWnd));
    // TTF_SUBCLASS lets the tooltip watch the pane's mouse messages itself; the text callback
    // makes it ask for its text by TTN_GETDISPINFOW, answered in OnWindowMessage.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    m_tip.Send(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    // Path, size and reason go on lines of their own.
    m_tip.Send(TTM_SETMAXTIPWIDTH, 0, MulDiv(600, ScreenDpi(), 96));
  }
  return true;
}

// Tile numbers belong to one layout, so the outline and the tip's tile are forgotten with the old
// folder. The folder pointer is kept, not copied, and Redraw reads through it again at each size
// change.
void CMapPane::Show(const FolderNode* folder, const treemap::Options& options, HFONT labelFont) {
  m_folder = folder;
  m_options = options;
  m_labelFont = labelFont;
  m_outlined = treemap::Tile::kNone;
  m_tipTile = treemap::Tile::kNone;
  m_tip.Pop();
  Redraw();
}

void CMapPane::Outline(uint32_t tile) {
  if (tile == m_outlined) return;
  m_outlined = tile;
  InvalidateRect(m_hWnd, nullptr, FALSE);
}

// Invalidates before anything can return early, so that a pane that turns blank is repainted too.
void CMapPane::Redraw() {
  if (!m_hWnd) return;
  InvalidateRect(m_hWnd, nullptr, FALSE);
  RECT client{};
  GetClientRect(m_hWnd, &client);
  const int width = client.right;
  const int height = client.bottom - BandHeight();
  // Its own visibility: the dialog is not shown yet while it sets up.
  const bool shown = (GetWindowLongPtrW(m_hWnd, GWL_STYLE) & WS_VISIBLE) != 0;
  // The order counts: Draw runs only once the folder is known to be non-null and the size at least
  // one pixel each way.
  if (m_folder == nullptr || !shown || width < 1 || height < 1 ||
      !m_map.Draw(*m_folder, width, height, m_options)) {
    // Nothing to show: the pane is blank, and a later size draws again.
    m_map = treemap::TreeMap();
    return;
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down, as the map's rows are
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  BITMAP held{};
  // The bitmap is kept while its size still fits, so showing another folder at the same size
  // allocates nothing.
  if (!m_dib || GetObjectW(m_dib.Get(), sizeof(held), &held) == 0 || held.bmWidth != width || held.bmHeight != height) {
    // GDI does not delete a bitmap that is selected into a DC, so the old one is selected out
    // before it is released.
    m_dibSelected.Restore();
    m_dib = CScopedBitmap();
    if (!m_memoryDC) m_memoryDC = CScopedDC(CreateCompatibleDC(nullptr));
    void* bits = nullptr;
    m_dib = CScopedBitmap(CreateDIBSection(m_memoryDC.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!m_dib || !m_memoryDC) {
      m_map = treemap::TreeMap();
      return;
    }
    m_dibSelected = CSelectObject(m_memoryDC.Get(), m_dib.Get());
  }
  // GDI may batch drawing calls; those still pending are finished before the pixels are replaced.
  GdiFlush();
  SetDIBits(m_memoryDC.Get(), m_dib.Get(), 0, static_cast<UINT>(height), m_map.Pixels().data(), &info, DIB_RGB_COLORS);
  // Labels go on after the pixels, which would overwrite them, and become part of the picture that
  // OnPaint copies.
  DrawLabels(m_memoryDC.Get());
}

void CMapPane::DrawLabels(HDC dc) {
  if (!m_events.label || m_labelFont == nullptr) return;
  const CSelectObject font(dc, m_labelFont);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SetBkMode(dc, TRANSPARENT);
  // Only the tiles large enough are asked for (a few hundred of many thousand).
  std::unordered_map<uint32_t, std::u16string> labels;
  const auto measure = [&](uint32_t tile) -> treemap::LabelSize {
    // Kept by tile number so that the drawing loop below uses the very text that was measured,
    // without asking the owner again.
    labels[tile] = m_events.label(tile);
    if (labels[tile].empty()) return {1 << 30, 1 << 30};  // fits nowhere: no label
    RECT bounds{0, 0, 0, 0};
    DrawTextW(dc, W(labels[tile]), -1, &bounds, DT_CALCRECT | DT_NOPREFIX | DT_CENTER);
    return {bounds.right, bounds.bottom};
  };
  for (const treemap::LabelSpot& spot : m_map.LabelSpots(2 * metrics.tmHeight, measure)) {
    RECT place{spot.text.left, spot.text.top, spot.text.right, spot.text.bottom};
    SetTextColor(dc, TextColourOn(m_map.Tiles()[spot.tile].colour));
    DrawTextW(dc, W(labels[spot.tile]), -1, &place, DT_CENTER | DT_NOPREFIX | DT_NOCLIP);
  }
}

// Map coordinates start below the band: with a band of 5, y 25 in the pane is y 20 in the map. The
// band and a blank pane give a default hit.
treemap::Hit CMapPane::HitAt(POINT client) const {
  if (!HasMap() || InBand(client)) return {};
  return m_map.HitTest(client.x, client.y - BandHeight());
}

Answer CMapPane::OnWindowMessage(const win::Message& message) {
  // Meaningful only for the client-area mouse messages; the other cases must not use it.
  const POINT point{GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam)};
  switch (message.id) {
    case WM_ERASEBKGND: return Answer::Handled(TRUE);  // the paint covers every pixel
    case WM_PAINT: OnPaint(); return Answer::Handled();
    case WM_SIZE: Redraw(); return Answer::Handled();
    case WM_SHOWWINDOW:
      // This message comes before the window has its visible style, so a direct Redraw would still
      // find it hidden; the posted WM_SIZE is handled afterwards.
      if (message.wParam) PostMessageW(m_hWnd, WM_SIZE, 0, 0);  // drawn once it is visible
      return Answer::NotMine();
    case WM_SETCURSOR: {
      // WM_SETCURSOR carries no position, so the pointer is asked for and converted to client
      // coordinates.
      POINT cursor{};
      GetCursorPos(&cursor);
      ScreenToClient(m_hWnd, &cursor);
      if (LOWORD(message.lParam) != HTCLIENT || !InBand(cursor)) return Answer::NotMine();
      SetCursor(LoadCursorW(nullptr, IDC_SIZENS));
      return Answer::Handled(TRUE);
    }
    case WM_LBUTTONDOWN:
      if (InBand(point)) {
        RECT pane{};
        GetWindowRect(m_hWnd, &pane);
        MapWindowPoints(nullptr, GetParent(m_hWnd), reinterpret_cast<POINT*>(&pane), 2);
        // The bottom is fixed for the whole drag, in the parent's coordinates, because the pane's
        // own top moves as its height changes.
        m_dragBottom = pane.bottom;
        m_dragGrip = point.y;
        m_dragging = true;
        SetCapture(m_hWnd);
      } else if (m_events.click) {
        m_events.click(HitAt(point));
      }
      return Answer::Handled();
    case WM_LBUTTONDBLCLK:
      if (!InBand(point) && m_events.doubleClick) m_events.doubleClick(HitAt(point));
      return Answer::Handled();
    case WM_LBUTTONUP:
      // Releasing the capture sends WM_CAPTURECHANGED, where the drag ends; losing the capture to
      // another window ends it the same way.
      if (m_dragging) ReleaseCapture();
      return Answer::Handled();
    case WM_CAPTURECHANGED: m_dragging = false; return Answer::Handled();
    case WM_RBUTTONUP:
      if (!InBand(point) && m_events.rightClick) {
        POINT screen = point;
        ClientToScreen(m_hWnd, &screen);
        m_events.rightClick(HitAt(point), screen);
      }
      return Answer::Handled();
    case WM_MOUSEMOVE: OnMouseMove(point); return Answer::Handled();
    case WM_MOUSELEAVE:
      // A leave request is used up once it is answered, so the next mouse move must ask again.
      // Forgetting the tile lets the tip be set anew when the mouse returns to the same one.
      m_tracking = false;
      m_tipTile = treemap::Tile::kNone;
      return Answer::Handled();
    case WM_NOTIFY: {
      auto& header = *reinterpret_cast<NMHDR*>(message.lParam);
      if (header.hwndFrom != m_tip.GetSafeHwnd() || header.code != TTN_GETDISPINFOW) return Answer::NotMine();
      auto& info = *reinterpret_cast<NMTTDISPINFOW*>(message.lParam);
      // The tooltip gets a pointer, not a copy, so the text lives in a member rather than in a
      // local.
      info.lpszText = const_cast<wchar_t*>(m_tipText.c_str());
      return Answer::Handled();
    }
    default: return Answer::NotMine();
  }
}

void CMapPane::OnMouseMove(POINT point) {
  // With the bottom at 600, gripped at 2 and the pointer now at 402 in the parent, the height
  // asked for is 600 - (402 - 2) = 200. The pane does not resize itself; that is left to the
  // owner.
  if (m_dragging) {
    POINT inParent = point;
    MapWindowPoints(m_hWnd, GetParent(m_hWnd), &inParent, 1);
    // The band stays under the pointer where it was gripped.
    if (m_events.dragHeight) m_events.dragHeight(m_dragBottom - (inParent.y - m_dragGrip));
    return;
  }
  if (!m_tracking) {
    TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, m_hWnd, 0};
    m_tracking = TrackMouseEvent(&track) != FALSE;
  }
  const treemap::Hit hit = HitAt(point);
  // Moves within one tile end here, so the tip is neither hidden nor its text asked for again.
  if (hit.tile == m_tipTile) return;
  m_tipTile = hit.tile;
  // The tip of another tile: the shown one goes, the new text shows after the usual pause.
  m_tip.Pop();
  m_tipText = m_events.tip && hit.tile != treemap::Tile::kNone ? std::wstring(W(m_events.tip(hit))) : std::wstring();
  // With no text, as over the band, the tooltip is switched off rather than shown empty.
  m_tip.Activate(!m_tipText.empty());
}

// The background is never erased, so the band and then either the picture or a plain fill must
// cover the whole client area.
void CMapPane::OnPaint() {
  const CPaintDC paint(m_hWnd);
  RECT client{};
  GetClientRect(m_hWnd, &client);
  const int band = BandHeight();
  RECT bandRect{0, 0, client.right, band};
  FillRect(paint.Get(), &bandRect, GetSysColorBrush(COLOR_BTNFACE));
  // A groove across the band shows where to grip it.
  RECT groove{0, band / 2 - 1, client.right, band / 2 + 1};
  DrawEdge(paint.Get(), &groove, EDGE_ETCHED, BF_TOP);
  if (!HasMap()) {
    RECT rest{0, band, client.right, client.bottom};
    FillRect(paint.Get(), &rest, GetSysColorBrush(COLOR_BTNFACE));
    return;
  }
  BitBlt(paint.Get(), 0, band, m_map.Width(), m_map.Height(), m_memoryDC.Get(), 0, 0, SRCCOPY);
  // A resize lays out new tiles but keeps the outlined number, so it is checked against the
  // present count before use.
  if (m_outlined < m_map.Tiles().size()) {
    const treemap::Tile& tile = m_map.Tiles()[m_outlined];
    RECT frame{tile.left, tile.top + band, tile.right, tile.bottom + band};
    // Two frames, black inside white, show on any colour.
    FrameRect(paint.Get(), &frame, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    InflateRect(&frame, -1, -1);
    FrameRect(paint.Get(), &frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  }
}
