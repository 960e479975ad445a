// The results list: the share bars it draws and the row tips it asks its owner for.
#include "app/ResultsList.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "core/WideText.h"

namespace {

// The bar takes a fixed share of the cell, the number the rest beside it; a gap between them.
constexpr int kBarPercentOfCell = 50;
constexpr int kGapBeforeText96 = 4;
constexpr int kBarInsetY = 2;
// The widest share text.
constexpr wchar_t kWidestShare[] = L"100.0 %";

int GapBeforeText(HDC dc) { return MulDiv(kGapBeforeText96, GetDeviceCaps(dc, LOGPIXELSX), 96); }

}  // namespace

int CResultsList::ShareTextRoom(HDC dc) {
  SIZE widest{};
  GetTextExtentPoint32W(dc, kWidestShare, static_cast<int>(std::size(kWidestShare) - 1), &widest);
  // The number's half of the cell holds the widest number after the gap.
  return (widest.cx + GapBeforeText(dc)) * 100 / (100 - kBarPercentOfCell);
}

void CResultsList::SetShareBars(int nColumn, std::function<unsigned(int)> shareTenths) {
  m_nShareColumn = nColumn;
  m_fnShareTenths = std::move(shareTenths);
}

void CResultsList::DrawSubItemText(HDC dc, LVITEMW* item, LVCOLUMNW* column, RECT* rect) {
  const std::optional<COLORREF> swatch =
      item != nullptr && rect != nullptr && item->iSubItem == 0 && m_fnSwatch ? m_fnSwatch(item->iItem) : std::nullopt;
  if (swatch) {
    // A square as high as the text, framed in the text's colour so that a pale one shows on any background.
    const int side = std::max(4, static_cast<int>(rect->bottom - rect->top) - 2 * kBarInsetY);
    const RECT square{rect->left + kBarInsetY, rect->top + kBarInsetY, rect->left + kBarInsetY + side,
                      rect->top + kBarInsetY + side};
    const COLORREF previous = SetDCBrushColor(dc, GetTextColor(dc));
    FillRect(dc, &square, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    const RECT inner{square.left + 1, square.top + 1, square.right - 1, square.bottom - 1};
    SetDCBrushColor(dc, *swatch);
    FillRect(dc, &inner, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    SetDCBrushColor(dc, previous);
    RECT text = *rect;
    text.left = std::min(rect->right, square.right + GapBeforeText(dc));
    CListCtrlEx::DrawSubItemText(dc, item, column, &text);
    return;
  }
  // On a selected row the cell's background is the highlight colour: the name keeps the highlight's text colour there.
  if (item != nullptr && item->iSubItem == 0 && m_fnIsFile && m_fnIsFile(item->iItem) &&
      GetBkColor(dc) != GetSysColor(COLOR_HIGHLIGHT)) {
    const COLORREF previous = SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    CListCtrlEx::DrawSubItemText(dc, item, column, rect);
    SetTextColor(dc, previous);
    return;
  }
  if (item == nullptr || rect == nullptr || !m_fnShareTenths || item->iSubItem != m_nShareColumn) {
    CListCtrlEx::DrawSubItemText(dc, item, column, rect);
    return;
  }
  const LONG barRoom = (rect->right - rect->left) * kBarPercentOfCell / 100;
  const RECT area{rect->left, rect->top + kBarInsetY, rect->left + barRoom, rect->bottom - kBarInsetY};
  if (area.right > area.left && area.bottom > area.top) {
    const unsigned tenths = std::min(m_fnShareTenths(item->iItem), 1000u);
    const LONG filled = static_cast<LONG>((static_cast<long long>(area.right - area.left) * tenths + 500) / 1000);
    const RECT bar{area.left, area.top, area.left + filled, area.bottom};
    // On a selected row the cell's background is the highlight colour itself:
    // there the bar takes the colour of the row's text instead.
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    const COLORREF colour = GetBkColor(dc) == highlight ? GetTextColor(dc) : highlight;
    if (filled > 0) {
      const COLORREF previous = SetDCBrushColor(dc, colour);
      FillRect(dc, &bar, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
      SetDCBrushColor(dc, previous);
    }
  }
  RECT text = *rect;
  text.left = std::min(rect->right, area.right + GapBeforeText(dc));
  CListCtrlEx::DrawSubItemText(dc, item, column, &text);
}

std::wstring CResultsList::GetToolTip(int nItem) {
  if (!m_rowTip) return {};
  return W(m_rowTip(nItem));
}
