// The label tip's window class, placement over the hovered cell and margins.
#include "listctrl/LabelTipCtrl.h"

#include <commctrl.h>

#include "listctrl/ListBase.h"
#include "win/ListCtrl.h"

using win::Answer;

namespace {

constexpr wchar_t kSystemTipClass[] = L"tooltips_class32";
constexpr wchar_t kShadowlessSuffix[] = L"_without_shadows";

}  // namespace

CLabelTipCtrl::~CLabelTipCtrl() {
  // The class can only go once no window of it is left.
  DestroyWindow();
  if (!m_strClassName.empty()) UnregisterClassW(m_strClassName.c_str(), GetModuleHandleW(nullptr));
}

bool CLabelTipCtrl::CreateFor(HWND list, bool bComCtl6) {
  // A shadow under a tip that lies exactly over a cell looks like a misplaced frame.
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  if (GetClassInfoExW(nullptr, kSystemTipClass, &wc)) {
    m_strClassName = std::wstring(kSystemTipClass) + kShadowlessSuffix;
    wc.style &= ~static_cast<UINT>(CS_DROPSHADOW);
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = m_strClassName.c_str();
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) m_strClassName.clear();
  }
  const wchar_t* className = m_strClassName.empty() ? kSystemTipClass : m_strClassName.c_str();
  if (!Create(list, TTS_NOPREFIX | TTS_NOANIMATE | TTS_NOFADE, bComCtl6 ? WS_EX_TRANSPARENT : 0, className)) {
    return false;
  }
  SetFont(reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)), true);
  m_rcDefaultMargin = GetMargin();
  SetDelayTime(TTDT_INITIAL, 0);
  SetDelayTime(TTDT_RESHOW, 0);
  return true;
}

void CLabelTipCtrl::FitMarginsTo(int nSubItem) {
  if (nSubItem > 0 && !m_pListBase->m_bKeepIconLeft) {
    if (!m_bMarginChanged) {
      // Sub-item texts sit further in from the cell's edge than the item's label.
      RECT margin = m_rcDefaultMargin;
      margin.left = m_rcDefaultMargin.left + 3;
      margin.right = m_rcDefaultMargin.left + 3;
      SetMargin(margin);
      m_bMarginChanged = true;
    }
  } else if (m_bMarginChanged) {
    SetMargin(m_rcDefaultMargin);
    m_bMarginChanged = false;
  }
}

Answer CLabelTipCtrl::OnWindowMessage(const win::Message& message) {
  using win::Crack;
  switch (message.id) {
    case WM_NCHITTEST:
      // The tip lies over the cell it explains: the mouse belongs to the list below.
      return Crack<WM_NCHITTEST>(message, [](POINT) { return Answer::Handled(HTTRANSPARENT); });
    case WM_MOUSEMOVE: return Crack<WM_MOUSEMOVE>(message, this, &CLabelTipCtrl::OnMouseMove);
    case WM_MOUSELEAVE: return Crack<WM_MOUSELEAVE>(message, this, &CLabelTipCtrl::OnMouseLeave);
    case WM_WINDOWPOSCHANGING: return Crack<WM_WINDOWPOSCHANGING>(message, this, &CLabelTipCtrl::OnWindowPosChanging);
    default: return Answer::NotMine();
  }
}

Answer CLabelTipCtrl::OnMouseMove(UINT, POINT) {
  if (!m_bTrackingLeave) {
    TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, m_hWnd, 0};
    m_bTrackingLeave = TrackMouseEvent(&track) != FALSE;
  }
  return Answer::HandledAlsoDefault();
}

Answer CLabelTipCtrl::OnMouseLeave() {
  m_bTrackingLeave = false;
  m_pListBase->m_bShowLabelTip = FALSE;
  m_pListBase->ResetHoverCell();
  return Answer::HandledAlsoDefault();
}

Answer CLabelTipCtrl::OnWindowPosChanging(WINDOWPOS& pos) {
  // The tooltip places itself first; the tip then moves onto the cell.
  const LRESULT result = DefaultProc(WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  PlaceOverCell(pos);
  return Answer::Handled(result);
}

void CLabelTipCtrl::PlaceOverCell(WINDOWPOS& pos) {
  if (pos.flags & SWP_NOMOVE) return;
  const bool hasLast = m_ptLast.x != -1 || m_ptLast.y != -1;
  auto keepLast = [&] {
    if (!hasLast) return;
    pos.x = m_ptLast.x;
    pos.y = m_ptLast.y;
  };
  if (!m_pListBase->m_bNotSorting) {
    keepLast();
    return;
  }
  const int item = m_pListBase->m_nHoverItem;
  const int subItem = m_pListBase->m_nHoverSubItem;
  if (item < 0 || subItem < 0) {
    keepLast();
    return;
  }
  HWND list = m_pListBase->m_pListCtrl->GetSafeHwnd();
  RECT label{LVIR_LABEL, subItem, 0, 0};
  if (!SendMessageW(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&label))) {
    keepLast();  // the tip stays where it was
    return;
  }
  MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&label), 2);
  pos.x = label.left;
  pos.y = label.top;
  if (!(pos.flags & SWP_NOSIZE)) {
    // The tip's bottom lines up with the cell's bottom when the tip is the taller.
    const int cellHeight = label.bottom - label.top + 1;
    m_nYOffset = pos.cy > cellHeight ? pos.cy - cellHeight : 0;
  }
  pos.y -= m_nYOffset;
  m_ptLast = {pos.x, pos.y};
  FitMarginsTo(subItem);
  if ((pos.flags & SWP_SHOWWINDOW) && (item != m_nLastItem || subItem != m_nLastSubItem)) {
    m_bUpdated = false;
    m_nLastItem = item;
    m_nLastSubItem = subItem;
  }
}
