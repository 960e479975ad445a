// The results list: the share bars it draws and the row tips it asks its owner for.
#include "app/ResultsList.h"

#include <iterator>
#include <utility>

#include "core/WideText.h"

namespace {

// The room the widest share text takes at the right of the cell, and the gap before it.
constexpr wchar_t kWidestShare[] = L"100.0 %";
constexpr int kGapBeforeText = 4;
constexpr int kBarInsetY = 2;

}  // namespace

void CResultsList::SetShareBars(int nColumn, std::function<unsigned(LPARAM)> shareTenths) {
  m_nShareColumn = nColumn;
  m_fnShareTenths = std::move(shareTenths);
}

void CResultsList::DrawSubItemText(HDC dc, LVITEMW* item, LVCOLUMNW* column, RECT* rect) {
  if (item != nullptr && rect != nullptr && m_fnShareTenths && item->iSubItem == m_nShareColumn) {
    SIZE widest{};
    GetTextExtentPoint32W(dc, kWidestShare, static_cast<int>(std::size(kWidestShare) - 1), &widest);
    // The bar's area is what the text leaves; a narrow cell shows the number alone.
    const RECT area{rect->left, rect->top + kBarInsetY, rect->right - widest.cx - kGapBeforeText, rect->bottom - kBarInsetY};
    if (area.right > area.left && area.bottom > area.top) {
      const unsigned tenths = m_fnShareTenths(GetItemData(item->iItem));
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
  }
  CListCtrlEx::DrawSubItemText(dc, item, column, rect);
}

std::wstring CResultsList::GetToolTip(int nItem) {
  if (!m_rowTip) return {};
  return W(m_rowTip(GetItemData(nItem)));
}
