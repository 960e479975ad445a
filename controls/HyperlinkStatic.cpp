// The link control: painting, the pointer over the text, and the click.
#include "controls/HyperlinkStatic.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>

#include "core/WideText.h"

using win::Answer;

namespace {

constexpr COLORREF kLinkColour = RGB(0, 0, 255);

CHyperlinkStatic::LinkOpener g_pfnOpenLink = nullptr;

// Where the ink of `text` drawn in `font` from x = 0 ends, read from a drawing
// of it: the renderer's glyphs may be wider or narrower than the extent says,
// by up to a pixel a letter. 0 when nothing could be drawn.
int InkRight(HDC reference, HFONT font, const wchar_t* text, SIZE extent) {
  const int width = extent.cx + extent.cy;  // room for a last glyph that reaches past its advance
  const int height = extent.cy;
  if (width <= 0 || height <= 0) return 0;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const CScopedBitmap bitmap(CreateDIBSection(reference, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  const CScopedDC memory(CreateCompatibleDC(reference));
  if (!bitmap || !memory || bits == nullptr) return 0;
  const CSelectObject selectBitmap(memory.Get(), bitmap.Get());
  const CSelectObject selectFont(memory.Get(), font);
  PatBlt(memory.Get(), 0, 0, width, height, WHITENESS);
  SetBkMode(memory.Get(), TRANSPARENT);
  SetTextColor(memory.Get(), RGB(0, 0, 0));
  TextOutW(memory.Get(), 0, 0, text, static_cast<int>(wcslen(text)));
  GdiFlush();
  const auto* pixels = static_cast<const uint32_t*>(bits);
  for (int x = width - 1; x >= 0; --x) {
    for (int y = 0; y < height; ++y) {
      if ((pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] & 0xFFFFFF) != 0xFFFFFF) return x + 1;
    }
  }
  return 0;
}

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

void CHyperlinkStatic::TakeParentFont() {
  m_hFont = reinterpret_cast<HFONT>(SendMessageW(GetParent(m_hWnd), WM_GETFONT, 0, 0));
  m_bFontTaken = m_hFont != nullptr;  // else tried again at the next paint
}

void CHyperlinkStatic::MeasureText() {
  if (m_bExtentValid || !m_bFontTaken) return;
  const CWindowDC dc = CWindowDC::Client(m_hWnd);
  if (!dc) return;
  const CSelectObject font(dc.Get(), m_hFont);
  SIZE extent{};
  if (!GetTextExtentPoint32W(dc.Get(), W(m_strText), static_cast<int>(m_strText.size()), &extent)) return;
  m_cxText = extent.cx;
  m_cyText = extent.cy;
  m_cxInk = InkRight(dc.Get(), m_hFont, W(m_strText), extent);
  m_bExtentValid = true;
}

void CHyperlinkStatic::DrawUnderline(HDC dc) const {
  TEXTMETRICW metrics{};
  if (!GetTextMetricsW(dc, &metrics)) return;
  // The font's own underline place and thickness; one pixel under the baseline without them.
  int top = metrics.tmAscent + 1;
  int thickness = 1;
  OUTLINETEXTMETRICW outline{};
  outline.otmSize = sizeof(outline);
  if (GetOutlineTextMetricsW(dc, sizeof(outline), &outline) != 0) {
    top = metrics.tmAscent - outline.otmsUnderscorePosition;
    thickness = std::max<int>(1, static_cast<int>(outline.otmsUnderscoreSize));
  }
  const CScopedBrush brush(CreateSolidBrush(kLinkColour));
  const RECT line{0, top, m_cxInk, top + thickness};
  FillRect(dc, &line, brush.Get());
}

bool CHyperlinkStatic::IsOnLink(POINT point) const {
  return m_bExtentValid && point.x >= 0 && point.x < m_cxText && point.y >= 0 && point.y < m_cyText;
}

Answer CHyperlinkStatic::OnPaint(HDC) {
  if (!m_bFontTaken) TakeParentFont();
  MeasureText();
  const CPaintDC dc(m_hWnd);
  if (!dc.Get()) return Answer::Handled();
  // Without a font of the parent's the device context's own font draws the text, not underlined.
  const CSelectObject font = m_bFontTaken ? CSelectObject(dc.Get(), m_hFont) : CSelectObject();
  SetBkMode(dc.Get(), TRANSPARENT);
  SetTextColor(dc.Get(), kLinkColour);
  TextOutW(dc.Get(), 0, 0, W(m_strText), static_cast<int>(m_strText.size()));
  if (m_bExtentValid) DrawUnderline(dc.Get());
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
  // The static control's own teardown first; the font is the parent's.
  const LRESULT result = DefaultProc(WM_DESTROY, 0, 0);
  m_hFont = nullptr;
  m_bFontTaken = false;
  m_bExtentValid = false;
  return Answer::Handled(result);
}
