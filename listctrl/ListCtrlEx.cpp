// The extended list control's message interception: every handler is a
// one-line forward to CListBase.
#include "listctrl/ListCtrlEx.h"

#include <windowsx.h>

CListCtrlEx::CListCtrlEx() { m_pListCtrl = this; }

CListCtrlEx::~CListCtrlEx() {
  // The object may go before its window (a dialog's members go before the
  // dialog's window, whose handlers are then half gone): the records go with
  // the object, and nothing is sent that would notify the parent.
  if (m_hWnd != nullptr && IsWindow(m_hWnd)) FreeItemRecordsQuietly();
}

void CListCtrlEx::PreSubclassWindow() {
  m_pfnListViewProc = reinterpret_cast<WNDPROC>(GetClassLongPtrW(m_hWnd, GCLP_WNDPROC));
  CListBase::PreSubclassWindow();
}

bool CListCtrlEx::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    // Columns (logical indexes).
    case LVM_INSERTCOLUMNW: result = OnInsertColumn(wParam, lParam); return true;
    case LVM_DELETECOLUMN: result = OnDeleteColumn(wParam); return true;
    case LVM_SETCOLUMNW: result = OnSetColumn(wParam, lParam); return true;
    case LVM_GETCOLUMNW: result = OnGetColumn(wParam, lParam); return true;
    case LVM_GETCOLUMNWIDTH: result = OnGetColumnWidth(wParam); return true;
    case LVM_SETCOLUMNWIDTH: result = OnSetColumnWidth(wParam, lParam); return true;
    case LVM_GETCOLUMNORDERARRAY: result = OnGetColumnOrderArray(wParam, lParam); return true;
    case LVM_SETCOLUMNORDERARRAY: result = OnSetColumnOrderArray(wParam, lParam); return true;
    case LVM_GETEXTENDEDLISTVIEWSTYLE: result = OnGetExtendedStyle(); return true;
    case LVM_SETEXTENDEDLISTVIEWSTYLE: result = OnSetExtendedStyle(wParam, lParam); return true;
    // Items and cell texts.
    case LVM_INSERTITEMW: result = OnInsertItem(lParam); return true;
    case LVM_SETITEMW: result = OnSetItem(lParam); return true;
    case LVM_GETITEMW: result = OnGetItem(lParam); return true;
    case LVM_SETITEMTEXTW: result = OnSetItemText(wParam, lParam); return true;
    case LVM_GETITEMTEXTW: result = OnGetItemText(wParam, lParam); return true;
    case LVM_DELETEITEM: result = OnDeleteItem(wParam); return true;
    case LVM_DELETEALLITEMS: result = OnDeleteAllItems(); return true;
    case LVM_FINDITEMW: result = OnFindItem(wParam, lParam); return true;
    case WM_DESTROY: OnDestroy(); return false;  // then the list view's own handling
    // Sorting.
    case LVM_SORTITEMS: result = OnSortItems(wParam, lParam); return true;
    case LVM_SETIMAGELIST: result = OnSetImageList(wParam, lParam); return true;
    // Drawing and geometry.
    case WM_ERASEBKGND: result = OnEraseBkgnd(reinterpret_cast<HDC>(wParam)); return true;
    case WM_PAINT: OnPaint(reinterpret_cast<HDC>(wParam)); result = 0; return true;
    case WM_HSCROLL: OnHScroll(wParam, lParam); result = 0; return true;
    case WM_SYSCOLORCHANGE: OnSysColorChange(); result = 0; return true;
    case LVM_SETBKCOLOR: result = OnSetBkColor(lParam); return true;
    case LVM_SETBKIMAGEW: result = OnSetBkImage(lParam); return true;
    case LVM_GETITEMRECT: result = OnGetItemRect(wParam, lParam); return true;
    case LVM_GETSUBITEMRECT: result = OnGetSubItemRect(wParam, lParam); return true;
    case LVM_HITTEST: result = OnHitTest(lParam, false); return true;
    case LVM_SUBITEMHITTEST: result = OnHitTest(lParam, true); return true;
    // Focus, mouse, keyboard, label editing.
    case WM_SETFOCUS: OnSetFocus(wParam); result = 0; return true;
    case WM_KILLFOCUS: OnKillFocus(wParam); result = 0; return true;
    case WM_MOUSEMOVE: OnMouseMove(wParam, lParam); result = 0; return true;
    case WM_MOUSELEAVE: OnMouseLeave(); result = 0; return true;
    case WM_MOUSEWHEEL: result = OnMouseWheel(wParam, lParam); return true;
    case WM_LBUTTONDOWN: OnLButtonDown(wParam, lParam); result = 0; return true;
    case WM_LBUTTONUP: OnLButtonUp(wParam, lParam); result = 0; return true;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(wParam, lParam); result = 0; return true;
    case WM_KEYDOWN: result = 0; return OnKeyDown(wParam, lParam);
    case WM_KEYUP: result = 0; return OnKeyUp(wParam, lParam);
    case WM_CONTEXTMENU:
      OnContextMenu(reinterpret_cast<HWND>(wParam), {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      result = 0;
      return true;
    case LVM_CANCELEDITLABEL: result = OnCancelEditLabel(); return true;
    default:
      if (message == MouseRefreshMessage()) {
        MoveMouseOntoItself();
        result = 0;
        return true;
      }
      return false;
  }
}

bool CListCtrlEx::OnCommand(WPARAM wParam, LPARAM lParam) { return CListBase::OnCommand(wParam, lParam); }

bool CListCtrlEx::OnNotify(NMHDR* header, LRESULT& result) { return OnHeaderNotify(header, result); }

Reflect CListCtrlEx::OnReflect(UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
  if (message == WM_DRAWITEM) {
    DrawItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    result = TRUE;
    return Reflect::Handled;
  }
  if (message != WM_NOTIFY) return Reflect::NotMine;
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  switch (header->code) {
    case LVN_GETDISPINFOW:
      result = TRUE;
      return OnGetDispInfo(reinterpret_cast<NMLVDISPINFOW*>(header)) ? Reflect::Handled : Reflect::NotMine;
    case LVN_ODCACHEHINT:
      OnODCacheHint(reinterpret_cast<NMLVCACHEHINT*>(header));
      return Reflect::HandledAlsoParent;
    case LVN_COLUMNCLICK:
      OnColumnClick(reinterpret_cast<NMLISTVIEW*>(header), result);
      return Reflect::HandledAlsoParent;
    case NM_CUSTOMDRAW:
      result = OnCustomDraw(reinterpret_cast<NMLVCUSTOMDRAW*>(header));
      return Reflect::Handled;
    case LVN_BEGINLABELEDITW:
      OnBeginLabelEdit(reinterpret_cast<NMLVDISPINFOW*>(header));
      return Reflect::HandledAlsoParent;
    case LVN_ENDLABELEDITW:
      // The control's own forward to the parent comes back here: the parent must see it.
      if (m_bInEndLabelEdit) return Reflect::NotMine;
      result = OnEndLabelEdit(reinterpret_cast<NMLVDISPINFOW*>(header));
      return Reflect::Handled;
    default:
      return Reflect::NotMine;
  }
}
