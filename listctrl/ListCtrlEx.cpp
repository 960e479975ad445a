// The extended list control's message table: every intercepted message is
// unpacked once into a typed handler of CListBase.
#include "listctrl/ListCtrlEx.h"

#include "listctrl/ListMessages.h"

using win::Answer;

namespace {

// A notification the parent offers the list, answered in the typed layer's terms.
Reflect AsReflect(Answer answer, LRESULT& result) {
  switch (answer.GetKind()) {
    case Answer::Kind::Handled:
      // result is written for this kind alone; with the other two the caller's value stays
      // untouched.
      result = answer.Value();
      return Reflect::Handled;
    // For a notification the default receiver is the parent: OnColumnClick answers this way, so
    // the control updates its sort mark and the parent still gets the click.
    case Answer::Kind::HandledAlsoDefault:
      return Reflect::HandledAlsoParent;
    case Answer::Kind::NotMine:
      break;
  }
  return Reflect::NotMine;
}

}  // namespace

CListCtrlEx::CListCtrlEx() { m_pListCtrl = this; }

// When WM_DESTROY came first, OnDestroy has already asked for the rows to be deleted, and with no
// window left there is nothing to free here.
CListCtrlEx::~CListCtrlEx() {
  // The object may go before its window (a dialog's members go before the
  // dialog's window, whose handlers are then half gone): the records go with
  // the object, and nothing is sent that would notify the parent.
  if (m_hWnd != nullptr && IsWindow(m_hWnd)) FreeItemRecordsQuietly();
}

void CListCtrlEx::PreSubclassWindow() {
  // The procedure is read from the window class and not from the window, whose own may already
  // have been replaced. It is stored before the base's step, so that step finds it set.
  m_pfnListViewProc = reinterpret_cast<WNDPROC>(GetClassLongPtrW(m_hWnd, GCLP_WNDPROC));
  CListBase::PreSubclassWindow();
}

// The handler's Answer says whether the list view still gets the message. Handlers reach the list
// view through ListOwn, which goes past this table; if it did not, OnInsertItem sending
// LVM_INSERTITEMW would come back here without end.
Answer CListCtrlEx::OnWindowMessage(const win::Message& message) {
  switch (message.id) {
    // Columns (logical indexes).
    case LVM_INSERTCOLUMNW: return listctrl::Crack<LVM_INSERTCOLUMNW>(message, this, &CListBase::OnInsertColumn);
    case LVM_DELETECOLUMN: return listctrl::Crack<LVM_DELETECOLUMN>(message, this, &CListBase::OnDeleteColumn);
    case LVM_SETCOLUMNW: return listctrl::Crack<LVM_SETCOLUMNW>(message, this, &CListBase::OnSetColumn);
    case LVM_GETCOLUMNW: return listctrl::Crack<LVM_GETCOLUMNW>(message, this, &CListBase::OnGetColumn);
    case LVM_GETCOLUMNWIDTH: return listctrl::Crack<LVM_GETCOLUMNWIDTH>(message, this, &CListBase::OnGetColumnWidth);
    case LVM_SETCOLUMNWIDTH: return listctrl::Crack<LVM_SETCOLUMNWIDTH>(message, this, &CListBase::OnSetColumnWidth);
    case LVM_GETCOLUMNORDERARRAY:
      return listctrl::Crack<LVM_GETCOLUMNORDERARRAY>(message, this, &CListBase::OnGetColumnOrderArray);
    case LVM_SETCOLUMNORDERARRAY:
      return listctrl::Crack<LVM_SETCOLUMNORDERARRAY>(message, this, &CListBase::OnSetColumnOrderArray);
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
      return listctrl::Crack<LVM_GETEXTENDEDLISTVIEWSTYLE>(message, this, &CListBase::OnGetExtendedStyle);
    case LVM_SETEXTENDEDLISTVIEWSTYLE:
      return listctrl::Crack<LVM_SETEXTENDEDLISTVIEWSTYLE>(message, this, &CListBase::OnSetExtendedStyle);
    // Items and cell texts.
    case LVM_INSERTITEMW: return listctrl::Crack<LVM_INSERTITEMW>(message, this, &CListBase::OnInsertItem);
    // In the set and get messages for items and texts iSubItem is a logical column, hidden ones
    // included; the handlers translate it before they ask the list view.
    case LVM_SETITEMW: return listctrl::Crack<LVM_SETITEMW>(message, this, &CListBase::OnSetItem);
    case LVM_GETITEMW: return listctrl::Crack<LVM_GETITEMW>(message, this, &CListBase::OnGetItem);
    case LVM_SETITEMTEXTW: return listctrl::Crack<LVM_SETITEMTEXTW>(message, this, &CListBase::OnSetItemText);
    case LVM_GETITEMTEXTW: return listctrl::Crack<LVM_GETITEMTEXTW>(message, this, &CListBase::OnGetItemText);
    // Both kinds of deletion must be caught: the list view would drop the row's parameter and with
    // it the pointer to the record.
    case LVM_DELETEITEM: return listctrl::Crack<LVM_DELETEITEM>(message, this, &CListBase::OnDeleteItem);
    case LVM_DELETEALLITEMS: return listctrl::Crack<LVM_DELETEALLITEMS>(message, this, &CListBase::OnDeleteAllItems);
    case LVM_SETITEMCOUNT: return listctrl::Crack<LVM_SETITEMCOUNT>(message, this, &CListBase::OnSetItemCount);
    case LVM_FINDITEMW: return listctrl::Crack<LVM_FINDITEMW>(message, this, &CListBase::OnFindItem);
    // The window still exists at this point, so OnDestroy can delete the rows first; its answer
    // then lets the list view's own handling follow.
    case WM_DESTROY: return win::Crack<WM_DESTROY>(message, this, &CListBase::OnDestroy);
    // Sorting.
    case LVM_SORTITEMS: return listctrl::Crack<LVM_SORTITEMS>(message, this, &CListBase::OnSortItems);
    // Caught for the header's sake: setting the small image list would otherwise replace the arrow
    // images there.
    case LVM_SETIMAGELIST: return listctrl::Crack<LVM_SETIMAGELIST>(message, this, &CListBase::OnSetImageList);
    // Drawing and geometry.
    case WM_ERASEBKGND: return win::Crack<WM_ERASEBKGND>(message, this, &CListBase::OnEraseBkgnd);
    case WM_PAINT: return win::Crack<WM_PAINT>(message, this, &CListBase::OnPaint);
    case WM_HSCROLL: return win::Crack<WM_HSCROLL>(message, this, &CListBase::OnHScroll);
    case WM_SYSCOLORCHANGE: return win::Crack<WM_SYSCOLORCHANGE>(message, this, &CListBase::OnSysColorChange);
    case LVM_SETBKCOLOR: return listctrl::Crack<LVM_SETBKCOLOR>(message, this, &CListBase::OnSetBkColor);
    case LVM_SETBKIMAGEW: return listctrl::Crack<LVM_SETBKIMAGEW>(message, this, &CListBase::OnSetBkImage);
    case LVM_GETITEMRECT: return listctrl::Crack<LVM_GETITEMRECT>(message, this, &CListBase::OnGetItemRect);
    case LVM_GETSUBITEMRECT: return listctrl::Crack<LVM_GETSUBITEMRECT>(message, this, &CListBase::OnGetSubItemRect);
    case LVM_HITTEST: return listctrl::Crack<LVM_HITTEST>(message, this, &CListBase::OnHitTest);
    case LVM_SUBITEMHITTEST: return listctrl::Crack<LVM_SUBITEMHITTEST>(message, this, &CListBase::OnSubItemHitTest);
    // Focus, mouse, keyboard, header, column menu, label editing.
    case WM_SETFOCUS: return win::Crack<WM_SETFOCUS>(message, this, &CListBase::OnSetFocus);
    case WM_KILLFOCUS: return win::Crack<WM_KILLFOCUS>(message, this, &CListBase::OnKillFocus);
    case WM_MOUSEMOVE: return win::Crack<WM_MOUSEMOVE>(message, this, &CListBase::OnMouseMove);
    case WM_MOUSELEAVE: return win::Crack<WM_MOUSELEAVE>(message, this, &CListBase::OnMouseLeave);
    case WM_MOUSEWHEEL: return win::Crack<WM_MOUSEWHEEL>(message, this, &CListBase::OnMouseWheel);
    case WM_LBUTTONDOWN: return win::Crack<WM_LBUTTONDOWN>(message, this, &CListBase::OnLButtonDown);
    case WM_LBUTTONUP: return win::Crack<WM_LBUTTONUP>(message, this, &CListBase::OnLButtonUp);
    case WM_LBUTTONDBLCLK: return win::Crack<WM_LBUTTONDBLCLK>(message, this, &CListBase::OnLButtonDblClk);
    case WM_KEYDOWN: return win::Crack<WM_KEYDOWN>(message, this, &CListBase::OnKeyDown);
    case WM_KEYUP: return win::Crack<WM_KEYUP>(message, this, &CListBase::OnKeyUp);
    case WM_CONTEXTMENU: return win::Crack<WM_CONTEXTMENU>(message, this, &CListBase::OnContextMenu);
    case WM_COMMAND: return win::Crack<WM_COMMAND>(message, this, &CListBase::OnCommand);
    // These come from the list's own children, such as the header. What the list itself sends to
    // its parent arrives in OnReflect.
    case WM_NOTIFY: return win::Crack<WM_NOTIFY>(message, this, &CListBase::OnHeaderNotify);
    case LVM_CANCELEDITLABEL: return listctrl::Crack<LVM_CANCELEDITLABEL>(message, this, &CListBase::OnCancelEditLabel);
    default:
      // The number comes from a function call, so it is compared here and not in a case label.
      if (message.id == MouseRefreshMessage()) {
        MoveMouseOntoItself();
        return Answer::Handled();
      }
      return Answer::NotMine();
  }
}

// Takes messages that the list view sends to its parent and that are offered back to the control;
// the returned value decides whether the parent handles them as well.
Reflect CListCtrlEx::OnReflect(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  // Packed like a message to the window itself, so the same unpacking serves both directions.
  const win::Message offered{message, wParam, lParam};
  switch (message) {
    case WM_DRAWITEM:
      return AsReflect(win::Crack<WM_DRAWITEM>(offered,
                                               [this](int, DRAWITEMSTRUCT& draw) {
                                                 // The control id is not needed, as the structure
                                                 // describes what to draw. TRUE is the reply
                                                 // WM_DRAWITEM expects once the item has been drawn.
                                                 DrawItem(&draw);
                                                 return Answer::Handled(TRUE);
                                               }),
                       result);
    case WM_NOTIFY: return AsReflect(win::Crack<WM_NOTIFY>(offered, this, &CListCtrlEx::OnListNotify), result);
    default: return Reflect::NotMine;
  }
}

// The code tells which larger structure the header begins, so the type given to NotifyAs must
// match its case; a wrong one would read beyond what was sent.
Answer CListCtrlEx::OnListNotify(NMHDR& header) {
  using win::NotifyAs;
  switch (header.code) {
    // A cell inserted with the callback marker is asked for here when the list view paints or
    // reads it. If OnGetDispInfo forwards the request, the notification arrives a second time, is
    // answered NotMine and so reaches the parent.
    case LVN_GETDISPINFOW: return OnGetDispInfo(&NotifyAs<NMLVDISPINFOW>(header));
    case LVN_ODCACHEHINT: return OnODCacheHint(&NotifyAs<NMLVCACHEHINT>(header));
    // Their parameters are the control's records: no LVN_DELETEITEM per row follows.
    case LVN_DELETEALLITEMS: return Answer::Handled(TRUE);
    case LVN_COLUMNCLICK: return OnColumnClick(&NotifyAs<NMLISTVIEW>(header));
    // The value holds the drawing flags the list view waits for; AsReflect carries it back through
    // result.
    case NM_CUSTOMDRAW: return Answer::Handled(OnCustomDraw(&NotifyAs<NMLVCUSTOMDRAW>(header)));
    case LVN_BEGINLABELEDITW: return OnBeginLabelEdit(&NotifyAs<NMLVDISPINFOW>(header));
    case LVN_ENDLABELEDITW: return OnEndLabelEdit(&NotifyAs<NMLVDISPINFOW>(header));
    // Codes without a case are left to the parent.
    default: return Answer::NotMine();
  }
}
