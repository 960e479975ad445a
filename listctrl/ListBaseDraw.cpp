// Owner-drawn rows, custom draw, the background, the sorted-column band and separator lines.
// (placeholder bodies: the list view's own behaviour until this part is built)
#include "listctrl/ListBase.h"

void CListBase::DrawSmallIcon(HDC, LVITEMW*, RECT*) {}
void CListBase::DrawStateIcon(HDC, LVITEMW*, RECT*) {}
void CListBase::DrawSubItemText(HDC, LVITEMW*, LVCOLUMNW*, RECT*) {}
void CListBase::DrawItem(const DRAWITEMSTRUCT*) {}
LRESULT CListBase::OnCustomDraw(NMLVCUSTOMDRAW*) { return CDRF_DODEFAULT; }
LRESULT CListBase::OnEraseBkgnd(HDC dc) { return ListOwn(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0); }
void CListBase::OnPaint() { ListOwn(WM_PAINT, 0, 0); }
void CListBase::OnHScroll(WPARAM wParam, LPARAM lParam) { ListOwn(WM_HSCROLL, wParam, lParam); }
void CListBase::OnSysColorChange() { ListOwn(WM_SYSCOLORCHANGE, 0, 0); }
LRESULT CListBase::OnSetBkColor(LPARAM lParam) { return ListOwn(LVM_SETBKCOLOR, 0, lParam); }
LRESULT CListBase::OnSetBkImage(LPARAM lParam) { return ListOwn(LVM_SETBKIMAGEW, 0, lParam); }
BOOL CListBase::SetColorSortColumn(BOOL) { return m_bColorSortColumn; }
void CListBase::EraseRect(const RECT&, HDC) {}
