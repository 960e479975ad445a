// The link control: painting, the pointer over the text, and the click.
#include "controls/HyperlinkStatic.h"

#include <commctrl.h>
#include <shellapi.h>

#include "core/WideText.h"

using win::Answer;

namespace {

constexpr COLORREF kLinkColour = RGB(0, 0, 255);

CHyperlinkStatic::LinkOpener g_pfnOpenLink = nullptr;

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

Answer CHyperlinkStatic::OnWindowMessage(const win::Message& message) {
  using win::Crack;
  switch (message.id) {
    case WM_LBUTTONDOWN: return Crack<WM_LBUTTONDOWN>(message, this, &CHyperlinkStatic::OnLButtonDown);
    case WM_PAINT: return Crack<WM_PAINT>(message, this, &CHyperlinkStatic::OnPaint);
    case WM_DESTROY: return Crack<WM_DESTROY>(message, this, &CHyperlinkStatic::OnDestroy);
    case WM_MOUSEMOVE: return Crack<WM_MOUSEMOVE>(message, this, &CHyperlinkStatic::OnMouseMove);
    case WM_MOUSELEAVE: return Crack<WM_MOUSELEAVE>(message, this, &CHyperlinkStatic::OnMouseLeave);
    default: return Answer::NotMine();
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

Answer CHyperlinkStatic::OnPaint(HDC) {
  if (!m_bFontCreated) CreateUnderlinedFont();
  const CPaintDC dc(m_hWnd);
  if (!dc.Get()) return Answer::Handled();
  // Without a font of the parent's the device context's own font draws the text.
  const CSelectObject font = m_bFontCreated ? CSelectObject(dc.Get(), m_font.Get()) : CSelectObject();
  SetBkMode(dc.Get(), TRANSPARENT);
  SetTextColor(dc.Get(), kLinkColour);
  TextOutW(dc.Get(), 0, 0, W(m_strText), static_cast<int>(m_strText.size()));
  return Answer::Handled();
}

Answer CHyperlinkStatic::OnMouseMove(UINT, POINT point) {
  if (!m_bTracking) {
    // The first move only asks to hear when the pointer leaves.
    TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, m_hWnd, 0};
    _TrackMouseEvent(&track);
    m_bTracking = true;
  } else {
    MeasureText();
    SetCursor(IsOnLink(point) ? m_hHandCursor : m_hArrowCursor);
  }
  return Answer::HandledAlsoDefault();
}

Answer CHyperlinkStatic::OnMouseLeave() {
  SetCursor(m_hArrowCursor);
  m_bTracking = false;
  return Answer::Handled();
}

Answer CHyperlinkStatic::OnLButtonDown(UINT, POINT point) {
  MeasureText();
  if (IsOnLink(point)) {
    const LinkOpener open = g_pfnOpenLink ? g_pfnOpenLink : ShellExecuteW;
    open(nullptr, L"open", W(m_strLink), nullptr, nullptr, SW_SHOWNORMAL);
  }
  return Answer::HandledAlsoDefault();
}

Answer CHyperlinkStatic::OnDestroy() {
  // The static control's own teardown first, then the font it was drawn with.
  const LRESULT result = DefaultProc(WM_DESTROY, 0, 0);
  m_font.Attach(nullptr);
  m_bFontCreated = false;
  m_bExtentValid = false;
  return Answer::Handled(result);
}
