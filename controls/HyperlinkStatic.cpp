// The link control: painting, the pointer over the text, and the click.
#include "controls/HyperlinkStatic.h"

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include "core/WideText.h"

namespace {

constexpr COLORREF kLinkColour = RGB(0, 0, 255);

CHyperlinkStatic::LinkOpener g_pfnOpenLink = nullptr;

POINT PointOf(LPARAM lParam) { return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

}  // namespace

CHyperlinkStatic::CHyperlinkStatic()
    : m_hHandCursor(LoadCursorW(nullptr, IDC_HAND)), m_hArrowCursor(LoadCursorW(nullptr, IDC_ARROW)) {}

CHyperlinkStatic::~CHyperlinkStatic() = default;

CHyperlinkStatic::LinkOpener CHyperlinkStatic::SetLinkOpener(LinkOpener opener) noexcept {
  const LinkOpener previous = g_pfnOpenLink;
  g_pfnOpenLink = opener;
  return previous;
}

void CHyperlinkStatic::PreSubclassWindow() {
  // A static control gets no mouse input without SS_NOTIFY (it answers HTTRANSPARENT).
  ModifyStyle(0, SS_NOTIFY);
  const int length = GetWindowTextLengthW(m_hWnd);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(m_hWnd, text.data(), length + 1)));
  m_strText = U(text.c_str());
  m_bExtentValid = false;
}

bool CHyperlinkStatic::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_LBUTTONDOWN:
      OnLButtonDown(PointOf(lParam));
      return false;
    case WM_PAINT:
      OnPaint();
      result = 0;
      return true;
    case WM_DESTROY:
      result = DefaultProc(message, wParam, lParam);
      OnDestroy();
      return true;
    case WM_MOUSEMOVE:
      OnMouseMove(PointOf(lParam));
      return false;
    case WM_MOUSELEAVE:
      OnMouseLeave();
      result = 0;
      return true;
    default:
      return false;
  }
}

void CHyperlinkStatic::CreateUnderlinedFont() {
  const auto parentFont = reinterpret_cast<HFONT>(SendMessageW(GetParent(m_hWnd), WM_GETFONT, 0, 0));
  if (!parentFont) return;  // tried again at the next paint
  LOGFONTW logFont{};
  if (GetObjectW(parentFont, sizeof(logFont), &logFont) == 0) return;
  logFont.lfUnderline = TRUE;
  m_font.Attach(CreateFontIndirectW(&logFont));
  m_bFontCreated = static_cast<bool>(m_font);
}

void CHyperlinkStatic::MeasureText() {
  if (m_bExtentValid || !m_bFontCreated) return;
  const CWindowDC dc = CWindowDC::Client(m_hWnd);
  if (!dc) return;
  const CSelectObject font(dc.Get(), m_font.Get());
  SIZE extent{};
  if (!GetTextExtentPoint32W(dc.Get(), W(m_strText), static_cast<int>(m_strText.size()), &extent)) return;
  m_cxText = extent.cx;
  m_cyText = extent.cy;
  m_bExtentValid = true;
}

bool CHyperlinkStatic::IsOnLink(POINT point) const {
  return m_bExtentValid && point.x >= 0 && point.x < m_cxText && point.y >= 0 && point.y < m_cyText;
}

void CHyperlinkStatic::OnPaint() {
  if (!m_bFontCreated) CreateUnderlinedFont();
  const CPaintDC dc(m_hWnd);
  if (!dc.Get()) return;
  // Without a font of the parent's the device context's own font draws the text.
  const CSelectObject font = m_bFontCreated ? CSelectObject(dc.Get(), m_font.Get()) : CSelectObject();
  SetBkMode(dc.Get(), TRANSPARENT);
  SetTextColor(dc.Get(), kLinkColour);
  TextOutW(dc.Get(), 0, 0, W(m_strText), static_cast<int>(m_strText.size()));
}

void CHyperlinkStatic::OnMouseMove(POINT point) {
  if (!m_bTracking) {
    // The first move only asks to hear when the pointer leaves.
    TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, m_hWnd, 0};
    _TrackMouseEvent(&track);
    m_bTracking = true;
    return;
  }
  MeasureText();
  SetCursor(IsOnLink(point) ? m_hHandCursor : m_hArrowCursor);
}

void CHyperlinkStatic::OnMouseLeave() {
  SetCursor(m_hArrowCursor);
  m_bTracking = false;
}

void CHyperlinkStatic::OnLButtonDown(POINT point) {
  MeasureText();
  if (!IsOnLink(point)) return;
  const LinkOpener open = g_pfnOpenLink ? g_pfnOpenLink : ShellExecuteW;
  open(nullptr, L"open", W(m_strLink), nullptr, nullptr, SW_SHOWNORMAL);
}

void CHyperlinkStatic::OnDestroy() {
  m_font.Attach(nullptr);
  m_bFontCreated = false;
  m_bExtentValid = false;
}
