// Focus, mouse, keyboard, hover tracking and tips, header notifications, the column menu, label editing.
// (placeholder bodies: the list view's own behaviour until this part is built)
#include "listctrl/ListBase.h"

std::wstring CListBase::GetToolTip(int, int, UINT, BOOL&) { return {}; }
std::wstring CListBase::GetToolTip(int) { return {}; }
void CListBase::PreSubclassWindow() {}
void CListBase::OnSetFocus(WPARAM wParam) { ListOwn(WM_SETFOCUS, wParam, 0); }
void CListBase::OnKillFocus(WPARAM wParam) { ListOwn(WM_KILLFOCUS, wParam, 0); }
void CListBase::OnMouseMove(WPARAM wParam, LPARAM lParam) { ListOwn(WM_MOUSEMOVE, wParam, lParam); }
void CListBase::OnMouseLeave() { ListOwn(WM_MOUSELEAVE, 0, 0); }
LRESULT CListBase::OnMouseWheel(WPARAM wParam, LPARAM lParam) { return ListOwn(WM_MOUSEWHEEL, wParam, lParam); }
void CListBase::OnLButtonDown(WPARAM wParam, LPARAM lParam) { ListOwn(WM_LBUTTONDOWN, wParam, lParam); }
void CListBase::OnLButtonUp(WPARAM wParam, LPARAM lParam) { ListOwn(WM_LBUTTONUP, wParam, lParam); }
void CListBase::OnLButtonDblClk(WPARAM wParam, LPARAM lParam) { ListOwn(WM_LBUTTONDBLCLK, wParam, lParam); }
bool CListBase::OnKeyDown(WPARAM, LPARAM) { return false; }
bool CListBase::OnKeyUp(WPARAM, LPARAM) { return false; }
void CListBase::OnContextMenu(HWND window, POINT point) { ListOwn(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), MAKELPARAM(point.x, point.y)); }
bool CListBase::OnCommand(WPARAM, LPARAM) { return true; }
bool CListBase::OnHeaderNotify(NMHDR*, LRESULT&) { return false; }
void CListBase::OnBeginLabelEdit(NMLVDISPINFOW*) {}
LRESULT CListBase::OnEndLabelEdit(NMLVDISPINFOW*) { return FALSE; }
LRESULT CListBase::OnCancelEditLabel() { return ListOwn(LVM_CANCELEDITLABEL, 0, 0); }
void CListBase::ShowColumn(int, bool) {}
