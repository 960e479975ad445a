// Focus, mouse, keyboard, hover tracking and tips, header notifications, the
// column menu with hidden columns, and in-place label editing.
#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "listctrl/LabelEdit.h"
#include "listctrl/LabelTipCtrl.h"
#include "listctrl/ListBase.h"
#include "win/ListCtrl.h"
#include "win/ToolTipCtrl.h"

using win::Answer;

namespace {

// Signed coordinates packed in a message parameter (a second monitor lies left of 0).
int XOf(LPARAM value) { return static_cast<short>(LOWORD(value)); }
// The cast to short keeps the sign: a high word of 0xFFFB gives -5, where the bare word would give
// 65531.
int YOf(LPARAM value) { return static_cast<short>(HIWORD(value)); }
// A point as mouse messages carry it.
LPARAM PointParam(POINT point) { return MAKELPARAM(point.x, point.y); }

// The one tool of each tip covers every client point the list can have.
constexpr RECT kWholeList{0, 0, SHRT_MAX, SHRT_MAX};
// One of these bits is enough to make UpdateHotItem and EndHotTracking do their work.
// LVS_EX_UNDERLINEHOT alone passes that test, but UpdateHotItem makes a row hot only with one of
// the two activation bits.
constexpr DWORD kHotTrackingBits = LVS_EX_ONECLICKACTIVATE | LVS_EX_TWOCLICKACTIVATE | LVS_EX_UNDERLINEHOT;
// In characters, the terminator included. WidestItemText reads cells into a buffer of this size,
// so a longer text is measured by its first 259 characters; OnEndLabelEdit takes it as the least
// room for the edited text.
constexpr int kEditTextMinimum = 260;

// Rebuilds the message being handled, since the handlers get their parameters already unpacked and
// ShowInfoTip has to relay a whole MSG. The time and the screen position come from the thread's
// current message, so this has to run while that message is still being handled.
MSG CurrentMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg{};
  msg.hwnd = window;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.time = static_cast<DWORD>(GetMessageTime());
  const DWORD pos = GetMessagePos();
  msg.pt = {XOf(pos), YOf(pos)};
  return msg;
}

// Windows drops the request once it has sent WM_MOUSELEAVE, so it must be made again for each new
// visit of the mouse. OnMouseMove does so when m_bTrackingMouse is false.
void TrackLeave(HWND window) {
  TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, window, 0};
  TrackMouseEvent(&track);
}

// The owner's choices in the column menu: commands far above any column's.
constexpr UINT_PTR kMenuChoiceBase = 0x7000;

}  // namespace

std::wstring CListBase::GetToolTip(int, int, UINT, BOOL&) { return {}; }
// An empty text means no tip: UpdateTips stores this result in m_strToolTip, and ShowInfoTip then
// switches the tooltip off.
std::wstring CListBase::GetToolTip(int) { return {}; }

// ---------------------------------------------------------------- attachment

void CListBase::PreSubclassWindow() {
  HWND list = ListHwnd();
  m_pToolTip = std::make_unique<CToolTipCtrl>();
  if (m_pToolTip->Create(list)) m_pToolTip->AddTool(list, 0, kWholeList, L"");

  // The label tip is shown and placed by the list itself (a tracking tool), so
  // that no timer of the tooltip control hides it while the mouse rests on the cell.
  m_pLabelTip = std::make_unique<CLabelTipCtrl>(this);
  if (m_pLabelTip->CreateFor(list, s_nComCtlVersion >= 2)) {
    // With TTF_ABSOLUTE the tip appears exactly at the point ShowLabelTip gives to TrackPosition,
    // which lets it cover the cell's own text.
    m_pLabelTip->AddTool(list, 0, kWholeList, L"", TTF_TRACK | TTF_ABSOLUTE);
    TTTOOLINFOW info = CToolTipCtrl::ToolInfo(list, 0);
    if (m_pLabelTip->GetToolInfo(info)) {
      // The label tip lies over the cell it explains. TTF_TRANSPARENT passes its mouse messages on
      // to the list, so hovering and clicking go on working beneath it.
      info.uFlags |= TTF_TRANSPARENT;
      m_pLabelTip->SetToolInfo(info);
    }
  }

  // It has no window yet: OnBeginLabelEdit attaches it to the list view's editor, and
  // OnEndLabelEdit detaches it.
  m_pLabelEdit = std::make_unique<CLabelEdit>(this);
  TrackLeave(list);
}

// ---------------------------------------------------------------- focus

Answer CListBase::OnSetFocus(HWND other) {
  // The list view does its own focus work first, so that the row state set below is the last word.
  PassOn(WM_SETFOCUS, reinterpret_cast<WPARAM>(other), 0);
  // A search from -1 begins before row 0, so this is the topmost selected row. With no selection
  // it returns -1 and the focused row stays as it is.
  const int first = static_cast<int>(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  if (first >= 0) {
    LVITEMW state{};
    state.stateMask = LVIS_FOCUSED;
    state.state = LVIS_FOCUSED;
    Send(LVM_SETITEMSTATE, static_cast<WPARAM>(first), reinterpret_cast<LPARAM>(&state));
  }
  // The check waits for the next mouse move, the first moment at which a tip could show; once per
  // gain of focus is enough to follow a top window that became topmost or ceased to be.
  m_bCheckTopmost = true;
  // Selected rows are highlighted only while the list has the focus.
  InvalidateRect(ListHwnd(), nullptr, FALSE);
  return Answer::Handled();
}

Answer CListBase::OnKillFocus(HWND other) {
  PassOn(WM_KILLFOCUS, reinterpret_cast<WPARAM>(other), 0);
  const int first = static_cast<int>(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  if (first >= 0) {
    LVITEMW state{};
    state.stateMask = LVIS_FOCUSED;
    // A zero state under the mask LVIS_FOCUSED clears that one bit; the row stays selected.
    state.state = 0;
    Send(LVM_SETITEMSTATE, static_cast<WPARAM>(first), reinterpret_cast<LPARAM>(&state));
  }
  HideLabelTip();
  // Without this, UpdateTips would take the next move over the same cell for no change and leave
  // the tips hidden.
  ResetHoverCell();
  InvalidateRect(ListHwnd(), nullptr, FALSE);
  return Answer::Handled();
}

// ---------------------------------------------------------------- mouse

void CListBase::HideLabelTip() {
  // ShowLabelTip and MouseRestsOnLabelTip go by this flag, so it must fall together with the
  // window.
  m_bShowLabelTip = FALSE;
  if (m_pLabelTip && m_pLabelTip->GetSafeHwnd() != nullptr) {
    m_pLabelTip->TrackActivate(ListHwnd(), 0, false);
    m_pLabelTip->Activate(false);
  }
}

void CListBase::HideTips() {
  HideLabelTip();
  if (m_pToolTip && m_pToolTip->GetSafeHwnd() != nullptr) m_pToolTip->Activate(false);
  // Forgetting the cell lets the tips come back on the next move, even when the mouse is still on
  // the same one.
  ResetHoverCell();
}

// The list view sees the move first. Then come the tips' place in the window order, the leave
// request, the hot row and last the tips; each early return skips the steps below it, so the hot
// row is kept up even where tips are not wanted.
Answer CListBase::OnMouseMove(UINT keys, POINT point) {
  PassOn(WM_MOUSEMOVE, keys, PointParam(point));
  HWND list = ListHwnd();

  if (m_bCheckTopmost) {
    m_bCheckTopmost = false;
    const bool topmost = (GetWindowLongPtrW(GetAncestor(list, GA_ROOT), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    // m_bTipsTopmost remembers what was applied last, so the tips are reordered only on a change.
    // A normal tip would otherwise be hidden behind a topmost list.
    if (topmost != m_bTipsTopmost) {
      for (CToolTipCtrl* tip : {m_pToolTip.get(), static_cast<CToolTipCtrl*>(m_pLabelTip.get())}) {
        if (tip != nullptr && tip->GetSafeHwnd() != nullptr) {
          SetWindowPos(tip->GetSafeHwnd(), topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
      }
      m_bTipsTopmost = topmost;
    }
  }

  RECT client{};
  GetClientRect(list, &client);
  // Moves from outside the client area arrive while the list has captured the mouse, for instance
  // during a drag.
  if (!PtInRect(&client, point)) {
    HideLabelTip();
    ResetHoverCell();
    if (m_pToolTip) m_pToolTip->Activate(false);
    return Answer::Handled();
  }
  if (!m_bTrackingMouse) {
    m_bTrackingMouse = true;
    TrackLeave(list);
  }

  LVHITTESTINFO hit{};
  hit.pt = point;
  Send(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  UpdateHotItem(hit);

  // GetActiveWindow gives null when this thread has no active window, as when the user works in
  // another program. No tips are updated then, and m_bMouseActive makes sure the hover cell is
  // reset once and not on every move.
  if (GetActiveWindow() == nullptr) {
    if (m_bMouseActive) {
      m_bMouseActive = false;
      ResetHoverCell();
    }
    return Answer::Handled();
  }
  m_bMouseActive = true;
  // While m_bNotSorting is false, the tips and the hover cell stay as they are; the hot row has
  // been updated above.
  if (!m_bNotSorting) return Answer::Handled();
  UpdateTips(hit, keys, point);
  return Answer::Handled();
}

// The list view's own insets of a cell's text within its label rectangle.
static int LabelTextInsets(bool bItemColumn) { return bItemColumn ? 2 + 2 : 6 + 6; }

// Works out both tips for the cell under the mouse: the label tip belongs to the cell, the info
// tip to the whole row. Nothing is computed again until the row, the column or the hit flags
// differ from the remembered ones.
void CListBase::UpdateTips(const LVHITTESTINFO& hit, UINT keys, POINT point) {
  if (MouseRestsOnLabelTip(hit)) return;  // the tip stays
  if (hit.iItem < 0) {
    if (m_bShowLabelTip) {
      HideLabelTip();
    } else if (m_pToolTip) {
      m_pToolTip->Activate(false);
    }
    ResetHoverCell();
    return;
  }
  // The flags count too: moving from the icon to the label within one cell decides whether a label
  // tip is due.
  if (hit.iItem == m_nHoverItem && hit.iSubItem == m_nHoverSubItem && static_cast<int>(hit.flags) == m_nHoverFlags) {
    return;
  }

  // This must be taken before m_nHoverItem is overwritten below.
  const bool itemChanged = hit.iItem != m_nHoverItem;
  // On a move within the row the text is emptied, but ShowInfoTip is not called then, so a tip
  // already showing stays with its text.
  if (m_bInfoTips) m_strToolTip = itemChanged ? GetToolTip(hit.iItem) : std::wstring();
  // The message reads its request from the rectangle, the part wanted in left and the column in
  // top, and writes the answer over it.
  RECT label{LVIR_LABEL, hit.iSubItem, 0, 0};
  const bool haveLabel = Send(LVM_GETSUBITEMRECT, static_cast<WPARAM>(hit.iItem), reinterpret_cast<LPARAM>(&label)) != 0;
  m_strLabelTip = haveLabel ? LabelTipText(hit, label) : std::wstring();
  m_bShowLabelTip = m_strLabelTip.empty() ? FALSE : TRUE;

  m_nHoverItem = hit.iItem;
  m_nHoverSubItem = hit.iSubItem;
  m_nHoverFlags = static_cast<int>(hit.flags);

  ShowLabelTip(hit.iSubItem, label);
  if (itemChanged) ShowInfoTip(CurrentMessage(ListHwnd(), WM_MOUSEMOVE, keys, PointParam(point)));
}

// A label tip is wider than its cell and can reach over the next columns. With a 200 pixel text
// over an 80 pixel cell, the mouse may wander into the neighbouring cell while still on the tip;
// by this test the tip stays instead of changing to that cell's.
bool CListBase::MouseRestsOnLabelTip(const LVHITTESTINFO& hit) const {
  HWND labelTip = m_pLabelTip ? m_pLabelTip->GetSafeHwnd() : nullptr;
  if (!m_bShowLabelTip || hit.flags == 0 || hit.iItem < 0 || hit.iSubItem < 0 || labelTip == nullptr ||
      !IsWindowVisible(labelTip)) {
    return false;
  }
  RECT tip{};
  POINT screen = hit.pt;
  ClientToScreen(ListHwnd(), &screen);
  return GetWindowRect(labelTip, &tip) && PtInRect(&tip, screen);
}

// Returns the cell's text when it is cut off and the mouse is on the label, and an empty string
// when no label tip is due.
std::wstring CListBase::LabelTipText(const LVHITTESTINFO& hit, const RECT& label) const {
  if (!m_bLabelTips || !(hit.flags & LVHT_ONITEMLABEL)) return {};
  std::wstring text = CellText(hit.iItem, hit.iSubItem);
  const int width = static_cast<int>(Send(LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text.c_str())));
  // The item column has the small inset, unless it was moved and the icon is kept left; then it
  // counts as an ordinary column. For a 100 pixel text in a 104 pixel label, 100 + 4 fits and
  // gives no tip, while 100 + 12 does not fit and gives one.
  const bool itemColumn = hit.iSubItem == 0 && !(m_bKeepIconLeft && IsItemColumnMoved());
  // Only a text the cell cuts gets a tip.
  if (text.empty() || width + LabelTextInsets(itemColumn) <= label.right - label.left) return {};
  return text;
}

void CListBase::ShowLabelTip(int nSubItem, const RECT& label) {
  if (!m_pLabelTip || m_pLabelTip->GetSafeHwnd() == nullptr) return;
  HWND list = ListHwnd();
  if (!m_bShowLabelTip) {
    m_pLabelTip->TrackActivate(list, 0, false);
    m_pLabelTip->Activate(false);
    return;
  }
  m_pLabelTip->Activate(true);
  // Text, margins and position are set before TrackActivate, so the tip appears in its final form
  // and place and does not jump.
  m_pLabelTip->UpdateTipText(list, 0, m_strLabelTip);
  m_pLabelTip->FitMarginsTo(nSubItem);
  POINT corner{label.left, label.top};
  ClientToScreen(list, &corner);
  m_pLabelTip->TrackPosition(corner);
  m_pLabelTip->TrackActivate(list, 0, true);
  if (!m_pLabelTip->IsUpdated()) {
    m_pLabelTip->Update();
    m_pLabelTip->MarkUpdated();
  }
}

void CListBase::ShowInfoTip(const MSG& current) {
  if (!m_pToolTip || m_pToolTip->GetSafeHwnd() == nullptr) return;
  if (m_strToolTip.empty()) {
    m_pToolTip->Activate(false);
    return;
  }
  m_pToolTip->Activate(true);
  m_pToolTip->UpdateTipText(ListHwnd(), 0, m_strToolTip);
  // The tooltip control starts its delay from the mouse messages relayed to it, so the text has to
  // be in place by now.
  m_pToolTip->RelayEvent(current);
}

Answer CListBase::OnMouseLeave() {
  // The leave request is used up; the next mouse move makes a new one.
  m_bTrackingMouse = false;
  HWND list = ListHwnd();
  POINT cursor{};
  // WM_MOUSELEAVE carries no position, so the cursor is asked for directly.
  GetCursorPos(&cursor);
  POINT client = cursor;
  ScreenToClient(list, &client);
  LVHITTESTINFO hit{};
  hit.pt = client;
  const int item = static_cast<int>(Send(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  RECT header{};
  HWND headerWnd = HeaderHwnd();
  // The header lies within the list's client area, so the row test alone does not tell whether the
  // mouse has left the rows.
  const bool overHeader = headerWnd != nullptr && IsWindowVisible(headerWnd) && GetWindowRect(headerWnd, &header) &&
                          PtInRect(&header, cursor);
  // Leaving the list for the label tip that lies over a cell is no leaving.
  if (item < 0 || overHeader) {
    HideLabelTip();
    ResetHoverCell();
  }
  if (m_dwExtendedStyle & kHotTrackingBits) EndHotTracking();
  PassOn(WM_MOUSELEAVE, 0, 0);
  return Answer::Handled();
}

Answer CListBase::OnMouseWheel(UINT keys, int delta, POINT screen) {
  // MAKEWPARAM keeps the low 16 bits of delta, which hold its sign: -120 becomes 0xFF88. Unlike
  // the other mouse messages, this one carries screen coordinates.
  const LRESULT handled = PassOn(WM_MOUSEWHEEL, MAKEWPARAM(keys, delta), PointParam(screen));
  // The contents moved under a resting mouse: let hover tracking and tips follow.
  RECT window{};
  if (GetWindowRect(ListHwnd(), &window) && PtInRect(&window, screen)) SetCursorPos(screen.x, screen.y);
  return Answer::Handled(handled);
}

// ---------------------------------------------------------------- hot tracking

void CListBase::UpdateHotItem(const LVHITTESTINFO& hit) {
  // Without owner drawing the list view keeps the hot row itself, and m_nHotItem is not used;
  // EndHotTracking makes the same distinction.
  if (!(m_dwExtendedStyle & kHotTrackingBits) || !(ListStyle() & LVS_OWNERDRAWFIXED)) return;
  int hot = -1;
  const bool overLabel = (hit.flags & (LVHT_ONITEMICON | LVHT_ONITEMLABEL)) != 0;
  // Without full row selection, only the first column can make its row hot.
  const bool inColumn = (m_dwExtendedStyle & LVS_EX_FULLROWSELECT) || hit.iSubItem == 0;
  if (hit.iItem >= 0 && overLabel && inColumn) {
    const bool selected =
        (Send(LVM_GETITEMSTATE, static_cast<WPARAM>(hit.iItem), LVIS_SELECTED) & LVIS_SELECTED) != 0;
    // One-click activation makes the row under the mouse hot, selected or not; two-click
    // activation asks for a selected row, since the first click has to select it.
    if ((m_dwExtendedStyle & LVS_EX_ONECLICKACTIVATE) || ((m_dwExtendedStyle & LVS_EX_TWOCLICKACTIVATE) && selected)) {
      hot = hit.iItem;
    }
  }
  m_hCursor = hot >= 0 ? m_hHandCursor : m_hArrowCursor;
  if (hot != m_nHotItem) {
    const int previous = m_nHotItem;
    m_nHotItem = hot;
    // Both the row that loses the mark and the one that gains it are repainted; -1 stands for no
    // row and is skipped.
    for (int row : {previous, hot}) {
      // Declared inside the loop because the message overwrites the request in left with the
      // result, so each row needs a fresh one.
      RECT bounds{LVIR_BOUNDS, 0, 0, 0};
      if (row >= 0 && Send(LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&bounds))) {
        InvalidateRect(ListHwnd(), &bounds, FALSE);
      }
    }
    if (m_hCursor != nullptr) SetCursor(m_hCursor);
  }
}

void CListBase::EndHotTracking() {
  int previous = -1;
  if (ListStyle() & LVS_OWNERDRAWFIXED) {
    previous = m_nHotItem;
    m_nHotItem = -1;
  } else {
    // The hot row is read before it is cleared, or there would be no telling which row to repaint.
    previous = static_cast<int>(ListOwn(LVM_GETHOTITEM));
    Send(LVM_SETHOTITEM, static_cast<WPARAM>(-1));
  }
  RECT bounds{LVIR_BOUNDS, 0, 0, 0};
  if (previous >= 0 && Send(LVM_GETITEMRECT, static_cast<WPARAM>(previous), reinterpret_cast<LPARAM>(&bounds))) {
    InvalidateRect(ListHwnd(), &bounds, FALSE);
  }
}

// ---------------------------------------------------------------- buttons and check boxes

void CListBase::GiveCheckStateFrom(int nItem, bool bToAllSelected) {
  // Flips the check box of nItem and, if asked, gives the other selected rows the same result
  // instead of flipping each one. With row 2 checked and row 5 unchecked, both selected, a flip
  // from row 2 leaves both unchecked.
  const auto stateOf = [this](int item) {
    return static_cast<UINT>(Send(LVM_GETITEMSTATE, static_cast<WPARAM>(item), LVIS_STATEIMAGEMASK));
  };
  // State image 1 is unchecked, 2 checked.
  const bool checked = (stateOf(nItem) & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
  LVITEMW state{};
  state.stateMask = LVIS_STATEIMAGEMASK;
  state.state = INDEXTOSTATEIMAGEMASK(checked ? 1 : 2);
  Send(LVM_SETITEMSTATE, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&state));
  if (!bToAllSelected) return;
  // Check marks do not alter the selection, so the walk from one selected row to the next stays
  // valid while states are being set.
  for (int item = static_cast<int>(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)); item >= 0;
       item = static_cast<int>(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(item), LVNI_SELECTED))) {
    if (item != nItem) Send(LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&state));
  }
}

// A click (or double click) on a check box: the clicked row's new state goes
// to the whole selection when the row is selected. The hit test is returned
// for the caller; false when the click was not on a check box.
bool CListBase::ClickCheckBox(POINT point, LVHITTESTINFO& hit) {
  hit = {};
  hit.pt = point;
  Send(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  // By now hit is filled, also for a click elsewhere; OnLButtonDown relies on that for the hot
  // row.
  if (!(m_dwExtendedStyle & LVS_EX_CHECKBOXES) || hit.iItem < 0 || !(hit.flags & LVHT_ONITEMSTATEICON)) return false;
  const bool selected = (Send(LVM_GETITEMSTATE, static_cast<WPARAM>(hit.iItem), LVIS_SELECTED) & LVIS_SELECTED) != 0;
  GiveCheckStateFrom(hit.iItem, selected);
  return true;
}

Answer CListBase::OnLButtonDown(UINT keys, POINT point) {
  if (m_hCursor != nullptr) SetCursor(m_hCursor);
  LVHITTESTINFO hit{};
  // A click on a check box is not passed on: the list view would flip the box a second time.
  if (!ClickCheckBox(point, hit)) PassOn(WM_LBUTTONDOWN, keys, PointParam(point));
  UpdateHotItem(hit);
  return Answer::Handled();
}

Answer CListBase::OnLButtonUp(UINT keys, POINT point) {
  if (m_hCursor != nullptr) SetCursor(m_hCursor);
  PassOn(WM_LBUTTONUP, keys, PointParam(point));
  return Answer::Handled();
}

// The second of two quick presses arrives as a double click and not as a button down, so the check
// box has to be flipped here as well.
Answer CListBase::OnLButtonDblClk(UINT keys, POINT point) {
  LVHITTESTINFO hit{};
  if (!ClickCheckBox(point, hit)) PassOn(WM_LBUTTONDBLCLK, keys, PointParam(point));
  return Answer::Handled();
}

// ---------------------------------------------------------------- keyboard

bool CListBase::IsItemColumnMoved() const {
  // Asks for the display position of the header's item 0; above 0 means that another column now
  // stands to its left. Without a header, or when the query fails, the column counts as not moved.
  HWND header = HeaderHwnd();
  if (header == nullptr) return false;
  HDITEMW item{};
  item.mask = HDI_ORDER;
  return SendMessageW(header, HDM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) && item.iOrder > 0;
}

// The widest text of a column in pixels, without insets; callers add their own. An empty list
// gives 0.
int CListBase::WidestItemText(int nLogicalColumn) const {
  int widest = 0;
  int from = 0;
  int to = static_cast<int>(ListOwn(LVM_GETITEMCOUNT)) - 1;
  if (IsOwnerData()) {
    // Only what the list has asked for lately is known: the cache hint and the visible page.
    const int top = static_cast<int>(ListOwn(LVM_GETTOPINDEX));
    const int page = static_cast<int>(ListOwn(LVM_GETCOUNTPERPAGE));
    // With a cache hint of 40 to 60, top row 50 and 20 rows to a page, rows 40 to 70 are measured,
    // cut at the last row.
    from = std::min(m_nCacheFrom, top);
    to = std::min(to, std::max(m_nCacheTo, top + page));
  }
  std::vector<wchar_t> buffer(kEditTextMinimum);
  for (int item = std::max(from, 0); item <= to; ++item) {
    LVITEMW cell{};
    cell.iSubItem = nLogicalColumn;
    cell.pszText = buffer.data();
    cell.cchTextMax = static_cast<int>(buffer.size());
    // If the list leaves the buffer untouched, the row measures as empty and not as the text of
    // the row before.
    buffer[0] = L'\0';
    Send(LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&cell));
    widest = std::max(widest, static_cast<int>(Send(LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(buffer.data()))));
  }
  return widest;
}

// Does the work of Ctrl+Add for a list whose item column has moved. The leftmost visible column
// and the item column are measured here; the list view sizes the rest. The columns are visited in
// display order, so the first visible one met is the leftmost.
void CListBase::SizeColumnsToTexts() {
  const int count = GetLogicalColumnCount();
  std::vector<int> order(static_cast<size_t>(count));
  if (count == 0 || !Send(LVM_GETCOLUMNORDERARRAY, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(order.data()))) {
    return;
  }
  const int itemColumn = RealToIndex(0);
  bool first = true;
  for (int column : order) {
    if (column < 0 || column >= count || !m_aColumnData[static_cast<size_t>(column)]->bVisible) continue;
    if (first || column == itemColumn) {
      int width = WidestItemText(column);
      if (column == itemColumn) {
        width += 12;
      } else {
        RECT label{LVIR_LABEL, column, 0, 0};
        RECT bounds{LVIR_BOUNDS, column, 0, 0};
        const bool haveRects = ListOwn(LVM_GETITEMCOUNT) > 0 &&
                               Send(LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&label)) &&
                               Send(LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&bounds));
        // The space before the text is measured on row 0. With text 90 wide, a label starting at
        // 26 and bounds at 4, the width is 90 + 22 + 8 = 120; without rows just the 8 is added.
        width += (haveRects ? label.left - bounds.left : 0) + 8;
      }
      Send(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), width);
    } else {
      Send(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), LVSCW_AUTOSIZE);
    }
    // Hidden columns skip this line by the continue above, so first holds until a visible column
    // has been sized.
    first = false;
  }
}

Answer CListBase::OnKeyDown(UINT key, UINT, UINT) {
  if (key == VK_SPACE && (m_dwExtendedStyle & LVS_EX_CHECKBOXES)) {
    const int focused = static_cast<int>(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    if (focused >= 0) {
      // The focused row sets the new state for the selection too. The key ends here, or the list
      // view would flip the box again.
      GiveCheckStateFrom(focused, true);
      return Answer::Handled();
    }
  }
  // The list view has its own Ctrl+Add. It is replaced just for a moved item column with the icon
  // kept left; otherwise the keys go through untouched.
  if (m_bKeepIconLeft && IsItemColumnMoved()) {
    if (key == VK_CONTROL) {
      m_bCtrlDown = true;
      return Answer::Handled();
    }
    if (key == VK_ADD && m_bCtrlDown) {
      SizeColumnsToTexts();
      return Answer::Handled();
    }
  }
  return Answer::NotMine();
}

Answer CListBase::OnKeyUp(UINT key, UINT, UINT) {
  if (key == VK_CONTROL && m_bKeepIconLeft && IsItemColumnMoved()) {
    m_bCtrlDown = false;
    return Answer::Handled();
  }
  return Answer::NotMine();
}

// ---------------------------------------------------------------- header

Answer CListBase::OnHeaderNotify(NMHDR& header) {
  HWND headerWnd = HeaderHwnd();
  // Other children, such as tooltips, send WM_NOTIFY here as well; those are left to the other
  // handlers.
  if (headerWnd == nullptr || header.hwndFrom != headerWnd) return Answer::NotMine();
  const auto forward = [&] {
    return PassOn(WM_NOTIFY, static_cast<WPARAM>(header.idFrom), reinterpret_cast<LPARAM>(&header));
  };
  switch (header.code) {
    case HDN_ITEMCHANGEDA:
    case HDN_ITEMCHANGEDW:
    case HDN_ENDTRACKA:
    case HDN_ENDTRACKW: {
      // The list view has seen it here: handing it on would make it see it twice.
      const LRESULT forwarded = forward();
      if (m_bColorSortColumn) InvalidateRect(ListHwnd(), nullptr, TRUE);
      return Answer::Handled(forwarded);
    }
    case HDN_ITEMCLICKW:
      return Answer::Handled(forward());
    case HDN_DIVIDERDBLCLICKA:
    case HDN_DIVIDERDBLCLICKW: {
      if (!(m_bKeepIconLeft && IsItemColumnMoved())) return Answer::NotMine();
      // The header counts the columns it has, while m_aColumnData also holds hidden ones, so its
      // index must be converted first.
      const int column = RealToIndex(win::NotifyAs<NMHEADERW>(header).iItem);
      if (column < 0) return Answer::NotMine();
      const bool itemColumn = column == RealToIndex(0);
      // With a widest text of 100 pixels, the item column becomes 100 + 4 + 6 = 110 wide and
      // another column 100 + 12 + 6 = 118.
      Send(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), WidestItemText(column) + LabelTextInsets(itemColumn) + 6);
      return Answer::Handled();
    }
    case HDN_ENDDRAG: {
      auto* drag = &win::NotifyAs<NMHEADERW>(header);
      const LRESULT forwarded = forward();
      const int column = RealToIndex(drag->iItem);
      // Without a new position in the notification this is -1, and the stored order stays
      // unchanged.
      const int newOrder = drag->pitem != nullptr && (drag->pitem->mask & HDI_ORDER) ? RealToOrder(drag->pitem->iOrder) : -1;
      if (column >= 0 && newOrder >= 0) {
        COLUMN_DATA& moved = *m_aColumnData[static_cast<size_t>(column)];
        const int oldOrder = moved.nOrder;
        // Columns between the old and the new place move up by one to close the gap. With A, B, C,
        // D at 0 to 3, dragging D to 1 makes B 2 and C 3; dragging A to 2 makes B 0 and C 1.
        // Hidden columns are shifted too, so ShowColumn can put them back among their neighbours.
        for (auto& other : m_aColumnData) {
          if (other.get() == &moved) continue;
          if (newOrder < oldOrder && other->nOrder >= newOrder && other->nOrder < oldOrder) ++other->nOrder;
          if (newOrder > oldOrder && other->nOrder > oldOrder && other->nOrder <= newOrder) --other->nOrder;
        }
        moved.nOrder = newOrder;
      }
      return Answer::Handled(forwarded);
    }
    default:
      return Answer::NotMine();
  }
}

// ---------------------------------------------------------------- column menu and hidden columns

Answer CListBase::OnContextMenu(HWND window, POINT point) {
  HWND list = ListHwnd();
  if (window != nullptr && window == HeaderHwnd() && m_nColumnMenu > 0) {
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr) return Answer::Handled();
    for (int c = 0; c < GetLogicalColumnCount(); ++c) {
      const COLUMN_DATA& column = *m_aColumnData[static_cast<size_t>(c)];
      if (!column.bValid) continue;
      UINT flags = MF_STRING;
      if (column.bVisible) flags |= MF_CHECKED;
      if (!column.bHideable) flags |= MF_GRAYED;
      const wchar_t* text = column.pColumn && column.pColumn->pszText ? column.pColumn->pszText : L"";
      // The column's index is the command itself, so OnCommand needs no table to find the column
      // again.
      AppendMenuW(menu, flags, static_cast<UINT_PTR>(c), text);
    }
    // Calling an empty std::function throws, hence the test.
    const std::vector<MenuChoice> choices = m_fnMenuChoices ? m_fnMenuChoices() : std::vector<MenuChoice>{};
    if (!choices.empty()) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    for (size_t i = 0; i < choices.size(); ++i) {
      AppendMenuW(menu, MF_STRING | (choices[i].checked ? MF_CHECKED : 0u), kMenuChoiceBase + i, choices[i].text.c_str());
    }
    POINT cursor{};
    GetCursorPos(&cursor);
    // The menu's choice is not returned here: it comes to the list as WM_COMMAND and is carried
    // out by OnCommand.
    TrackPopupMenu(menu, TPM_LEFTBUTTON, cursor.x, cursor.y, 0, list, nullptr);
    DestroyMenu(menu);
    return Answer::Handled();
  }
  if (window == list) {
    if (HWND parent = GetParent(list)) {
      // The owner sees the list as the source window. A menu asked for by keyboard has the point
      // (-1, -1), which survives the packing.
      SendMessageW(parent, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), MAKELPARAM(point.x, point.y));
    }
    return Answer::Handled();
  }
  PassOn(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), PointParam(point));
  return Answer::Handled();
}

Answer CListBase::OnCommand(int id, UINT code, HWND control) {
  // A control's notification (the label editor's) belongs to the list view, which
  // sizes its editor by it.
  if (control != nullptr) return Answer::NotMine();
  if (code == 0 && id >= static_cast<int>(kMenuChoiceBase) && m_fnMenuChoiceChosen) {
    // The owner gets the position in the vector that m_fnMenuChoices returned: command 0x7002 is
    // choice 2.
    m_fnMenuChoiceChosen(id - static_cast<int>(kMenuChoiceBase));
    return Answer::Handled();
  }
  // Only the column menu's items (code 0) name a column.
  if (code == 0 && id < GetLogicalColumnCount()) {
    const COLUMN_DATA& data = *m_aColumnData[static_cast<size_t>(id)];
    if (data.bValid && data.bHideable) {
      const bool show = !data.bVisible;
      ShowColumn(id, show);
      // ShowColumn can fail without a word. Since data refers to the live record, this comparison
      // tells the owner only of a change that took place.
      if (m_fnColumnShown && data.bVisible == show) m_fnColumnShown(id, show);
    }
  }
  return Answer::Handled();
}

// Hiding deletes the list view's column while its record stays in m_aColumnData; showing inserts
// it again from that record and writes back format, sort mark, texts and width. The logical index
// nColumn stays the same throughout, and the real index changes with what is visible.
void CListBase::ShowColumn(int nColumn, bool bShow) {
  if (nColumn < 0 || nColumn >= GetLogicalColumnCount()) return;
  COLUMN_DATA& column = *m_aColumnData[static_cast<size_t>(nColumn)];
  if (!column.bValid || column.bVisible == bShow) return;
  const int real = IndexToReal(nColumn);
  const bool sorted = m_nSortColumn != 0;
  // m_nSortColumn counts from 1 and may be negative, with 0 for no sorting: both 3 and -3 mean
  // column index 2.
  const int sortedColumn = sorted ? std::abs(m_nSortColumn) - 1 : -1;

  if (!bShow) {
    // The width goes with the deleted column, so it is saved first for the next showing.
    column.nSavedWidth = static_cast<int>(ListOwn(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(real)));
    if (m_bColorSortColumn && nColumn == sortedColumn && s_nComCtlVersion >= 2) {
      ListOwn(LVM_SETSELECTEDCOLUMN, static_cast<WPARAM>(-1));
    }
    if (!ListOwn(LVM_DELETECOLUMN, static_cast<WPARAM>(real))) return;
    column.bVisible = false;
    return;
  }

  if (!column.pColumn) return;
  // A copy, so that the stored description keeps its own mask and order.
  LVCOLUMNW copy = *column.pColumn;
  copy.mask |= LVCF_ORDER;
  copy.mask &= ~static_cast<UINT>(LVCF_SUBITEM);
  copy.iOrder = OrderToReal(column.nOrder);
  if (ListOwn(LVM_INSERTCOLUMNW, static_cast<WPARAM>(real), reinterpret_cast<LPARAM>(&copy)) < 0) return;
  column.bVisible = true;

  if (real == 0) m_nFirstColumnFormat = column.pColumn->fmt;
  MatchHeaderJustification(nColumn);
  if (sorted) {
    if (nColumn == sortedColumn) {
      UpdateSortArrows();
      if (m_bColorSortColumn && s_nComCtlVersion >= 2) ListOwn(LVM_SETSELECTEDCOLUMN, static_cast<WPARAM>(real));
    } else if (nColumn < sortedColumn && m_bColorSortColumn && s_nComCtlVersion >= 2) {
      // The new column pushes the sorted one a place further, and the mark must follow. If column
      // 1 was hidden and column 3 is sorted, the latter moves from real index 2 to 3.
      ListOwn(LVM_SETSELECTEDCOLUMN, static_cast<WPARAM>(IndexToReal(sortedColumn)));
    }
  }
  // Deleting the column also dropped its cells from the list view, so they are filled again from
  // the records. An owner-data list asks its owner for texts and needs none of this.
  if (!IsOwnerData() && real > 0) {
    const int count = static_cast<int>(ListOwn(LVM_GETITEMCOUNT));
    for (int i = 0; i < count; ++i) {
      ITEM_DATA* record = GetItemRecord(i);
      // A record can hold fewer cells than there are columns; a missing cell stays empty.
      if (record == nullptr || static_cast<size_t>(nColumn) >= record->aSubItems.size()) continue;
      const ItemCopy& cell = record->aSubItems[static_cast<size_t>(nColumn)];
      if (!cell) continue;
      LVITEMW item = *cell;
      // The owner's parameter and the item's state live elsewhere; only the cell goes back.
      item.mask &= ~static_cast<UINT>(LVIF_PARAM | LVIF_STATE);
      item.iItem = i;
      item.iSubItem = nColumn;
      if (item.mask != 0) Send(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
  }
  // An automatic width asked for while the column was hidden wins over the saved one and is used
  // up by the exchange, so it applies once.
  const int width = column.nPendingAutoSize != 0 ? std::exchange(column.nPendingAutoSize, 0) : column.nSavedWidth;
  // Send takes the logical index, whereas the ListOwn calls above take the real one; mixing them
  // up would hit another column as soon as one is hidden.
  Send(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(nColumn), MAKELPARAM(width, 0));
}

// ---------------------------------------------------------------- label editing

Answer CListBase::OnBeginLabelEdit(NMLVDISPINFOW* info) {
  m_nEditItem = info->item.iItem;
  // OnCancelEditLabel sets this flag and OnEndLabelEdit reads it, so each edit has to begin with
  // it cleared.
  m_bEditCancelled = false;
  HWND edit = reinterpret_cast<HWND>(ListOwn(LVM_GETEDITCONTROL));
  if (edit != nullptr && m_pLabelEdit) {
    // A window object can be attached to one window at a time, so an editor still attached is let
    // go first.
    if (m_pLabelEdit->GetSafeHwnd() != nullptr) m_pLabelEdit->UnsubclassWindow();
    m_pLabelEdit->SubclassWindow(edit);
  }
  return Answer::HandledAlsoDefault();  // the owner may still refuse the edit
}

Answer CListBase::OnCancelEditLabel() {
  // Set before the call, because the list view may end the edit, and so reach OnEndLabelEdit, from
  // within it.
  m_bEditCancelled = true;
  return Answer::Handled(ListOwn(LVM_CANCELEDITLABEL, 0, 0));
}

Answer CListBase::OnEndLabelEdit(NMLVDISPINFOW* info) {
  // The list view's own forward to the parent comes back here: the parent must see it.
  if (m_bInEndLabelEdit) return Answer::NotMine();
  m_bInEndLabelEdit = true;
  HWND list = ListHwnd();
  if (HWND parent = GetParent(list)) {
    if (!m_bEditCancelled) {
      HWND edit = reinterpret_cast<HWND>(ListOwn(LVM_GETEDITCONTROL));
      // If the list view no longer names its editor, the window attached in OnBeginLabelEdit still
      // gives the text.
      if (edit == nullptr && m_pLabelEdit) edit = m_pLabelEdit->GetSafeHwnd();
      const int length = edit != nullptr ? GetWindowTextLengthW(edit) : 0;
      // The extra character is for the terminator: 300 characters get 301, and a short text still
      // gets 260, which leaves the owner room to write a longer one.
      m_strEditText.assign(static_cast<size_t>(std::max(kEditTextMinimum, length + 1)), L'\0');
      if (edit != nullptr) GetWindowTextW(edit, m_strEditText.data(), static_cast<int>(m_strEditText.size()));
      info->item.pszText = m_strEditText.data();
      info->item.cchTextMax = static_cast<int>(m_strEditText.size());
    }
    if (m_bEditCancelled) {
      // Some list views hand the editor's text on even when the edit was
      // cancelled; the owner knows a cancelled edit by the missing text.
      info->item.pszText = nullptr;
    }
    const LRESULT accepted =
        SendMessageW(parent, WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID(list)), reinterpret_cast<LPARAM>(info));
    if (!m_bEditCancelled) {
      // The owner may have changed the text in place, so the string is cut at the terminator as it
      // stands now: "abc" in the 260 characters leaves 3.
      m_strEditText.resize(wcslen(m_strEditText.c_str()));
      if (accepted) {
        LVITEMW item = info->item;
        // Just the text is stored; other fields the notification carried, such as state or
        // parameter, are not written back.
        item.mask = LVIF_TEXT;
        item.pszText = m_strEditText.data();
        Send(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
      }
    }
  }
  // The list view gives its editor its own procedure back before destroying it,
  // which would cut the subclass out of the chain unseen: leave it now.
  if (m_pLabelEdit && m_pLabelEdit->GetSafeHwnd() != nullptr) m_pLabelEdit->UnsubclassWindow();
  m_nEditItem = -1;
  m_bInEndLabelEdit = false;
  // The new text is stored already (and the list view keeps its marker); a
  // yes here would make the list view write the edited text over the marker,
  // even when the owner refused it.
  return Answer::Handled(FALSE);
}
