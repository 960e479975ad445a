// Rectangles and hit testing in logical columns, over the list view's own
// rectangles (which it gives in real columns).
#include "listctrl/ListBase.h"

#include <algorithm>
#include <cwchar>

namespace {

int Width(const RECT& rect) { return rect.right - rect.left; }

// A sub-item rectangle query as the list view and the control take it: the
// code in the left field, the sub-item in the top field.
RECT RectQuery(int code, int subItem) {
  RECT rect{};
  rect.left = code;
  rect.top = subItem;
  return rect;
}

}  // namespace

int CListBase::LeftmostRealColumn() const {
  HWND header = HeaderHwnd();
  if (header == nullptr) return 0;
  return static_cast<int>(SendMessageW(header, HDM_ORDERTOINDEX, 0, 0));
}

int CListBase::HorizontalScroll() const { return GetScrollPos(ListHwnd(), SB_HORZ); }

int CListBase::VisibleSortColumn() const {
  if (m_nSortColumn == 0) return -1;
  const int column = (m_nSortColumn > 0 ? m_nSortColumn : -m_nSortColumn) - 1;
  if (column >= GetLogicalColumnCount()) return -1;
  const COLUMN_DATA& data = *m_aColumnData[static_cast<size_t>(column)];
  return data.bValid && data.bVisible ? column : -1;
}

std::wstring CListBase::CellText(int nItem, int nSubItem) const {
  std::vector<wchar_t> buffer(128);
  for (;;) {
    LVITEMW item{};
    item.iSubItem = nSubItem;
    item.pszText = buffer.data();
    item.cchTextMax = static_cast<int>(buffer.size());
    const auto copied = static_cast<size_t>(Send(LVM_GETITEMTEXTW, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
    if (copied + 1 < buffer.size() || buffer.size() >= 0x100000) {
      buffer.back() = L'\0';
      return std::wstring(buffer.data(), wcsnlen(buffer.data(), buffer.size()));
    }
    buffer.resize(buffer.size() * 2);
  }
}

LRESULT CListBase::OnGetItemRect(WPARAM wParam, LPARAM lParam) {
  auto* rect = reinterpret_cast<RECT*>(lParam);
  if (rect == nullptr) return 0;
  const int code = rect->left;
  if (code == LVIR_BOUNDS) return ListOwn(LVM_GETITEMRECT, wParam, lParam);
  if (code != LVIR_ICON && code != LVIR_LABEL) return 0;
  if (!m_bKeepIconLeft) return ListOwn(LVM_GETITEMRECT, wParam, lParam);
  // The icon is the item column's, which the sub-item query moves into the
  // leftmost column; the leftmost column's own cell has no icon to give.
  const int column = RealToIndex(code == LVIR_ICON ? 0 : LeftmostRealColumn());
  if (column < 0) return 0;
  *rect = RectQuery(code, column);
  return Send(LVM_GETSUBITEMRECT, wParam, lParam);
}

LRESULT CListBase::OnGetSubItemRect(WPARAM wParam, LPARAM lParam) {
  auto* rect = reinterpret_cast<RECT*>(lParam);
  if (rect == nullptr) return 0;
  const int code = rect->left;
  const int logical = rect->top;
  if (logical < 0 || logical >= GetLogicalColumnCount()) return 0;
  const COLUMN_DATA& data = *m_aColumnData[static_cast<size_t>(logical)];
  if (!data.bValid || !data.bVisible) return 0;
  const int real = IndexToReal(logical);
  const int item = static_cast<int>(wParam);
  const DWORD extended = m_dwExtendedStyle;
  const bool subItemImages = (extended & LVS_EX_SUBITEMIMAGES) != 0 && !m_bKeepIconLeft;
  const int leftmostReal = LeftmostRealColumn();
  // The item column shown somewhere else than leftmost, with its icon kept left.
  const bool movedItemColumn = m_bKeepIconLeft && real == 0 && leftmostReal != 0;

  RECT result{};
  LRESULT ok = 0;
  switch (code) {
    case LVIR_BOUNDS: {
      result = RectQuery(LVIR_BOUNDS, real);
      if (!ListOwn(LVM_GETSUBITEMRECT, wParam, reinterpret_cast<LPARAM>(&result))) break;
      result.right = result.left + static_cast<int>(ListOwn(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(real)));
      if (real == 0) {
        // The list view gives the whole row as the item column's bounds.
        RECT label = RectQuery(LVIR_LABEL, 0);
        if (!ListOwn(LVM_GETSUBITEMRECT, wParam, reinterpret_cast<LPARAM>(&label))) break;
        result.right = label.right;
        if (leftmostReal != 0) {
          LVCOLUMNW column{};
          column.mask = LVCF_ORDER;
          if (ListOwn(LVM_GETCOLUMNW, 0, reinterpret_cast<LPARAM>(&column)) && column.iOrder > 0) {
            const int before = static_cast<int>(SendMessageW(HeaderHwnd(), HDM_ORDERTOINDEX, static_cast<WPARAM>(column.iOrder - 1), 0));
            RECT previous = RectQuery(LVIR_BOUNDS, before);
            if (before > 0 && ListOwn(LVM_GETSUBITEMRECT, wParam, reinterpret_cast<LPARAM>(&previous))) {
              result.left = previous.left + static_cast<int>(ListOwn(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(before)));
            }
          }
        }
      }
      ok = 1;
      break;
    }
    case LVIR_ICON: {
      result = RectQuery(LVIR_ICON, real);
      if (!ListOwn(LVM_GETSUBITEMRECT, wParam, reinterpret_cast<LPARAM>(&result))) break;
      RECT cell = RectQuery(LVIR_BOUNDS, logical);
      if (!Send(LVM_GETSUBITEMRECT, wParam, reinterpret_cast<LPARAM>(&cell))) break;
      if (real != 0 && !subItemImages) break;
      if (!m_bInRectQuery) {
        LVITEMW image{};
        image.mask = LVIF_IMAGE;
        image.iItem = item;
        image.iSubItem = real;
        if (!ListOwn(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&image)) || image.iImage <= 0) break;
      }
      if (result.left > cell.right) break;
      result.right = std::min<LONG>(result.right, cell.right);
      if (movedItemColumn) {
        const int leftmost = RealToIndex(leftmostReal);
        RECT target = RectQuery(LVIR_BOUNDS, leftmost);
        if (leftmost < 0 || !Send(LVM_GETSUBITEMRECT, wParam, reinterpret_cast<LPARAM>(&target))) break;
        const int width = Width(result);
        result.left = target.left + std::max<LONG>(4, result.left - cell.left);
        result.right = std::min<LONG>(result.left + width, target.right);
      }
      ok = 1;
      break;
    }
    case LVIR_LABEL: {
      if (real == 0) {
        result = RectQuery(LVIR_LABEL, 0);
        if (!ListOwn(LVM_GETSUBITEMRECT, wParam, reinterpret_cast<LPARAM>(&result))) break;
        if (movedItemColumn) {
          RECT own = RectQuery(LVIR_BOUNDS, logical);
          const int leftmost = RealToIndex(leftmostReal);
          RECT target = RectQuery(LVIR_BOUNDS, leftmost);
          if (!Send(LVM_GETSUBITEMRECT, wParam, reinterpret_cast<LPARAM>(&own)) || leftmost < 0 ||
              !Send(LVM_GETSUBITEMRECT, wParam, reinterpret_cast<LPARAM>(&target))) {
            break;
          }
          const int width = Width(result);
          result.left = target.left + (result.left - own.left);
          result.right = std::min<LONG>(result.left + width, target.right);
        }
      } else {
        result = RectQuery(LVIR_BOUNDS, logical);
        if (!Send(LVM_GETSUBITEMRECT, wParam, reinterpret_cast<LPARAM>(&result))) break;
        RECT icon = RectQuery(LVIR_ICON, logical);
        if ((extended & LVS_EX_SUBITEMIMAGES) != 0 && Send(LVM_GETSUBITEMRECT, wParam, reinterpret_cast<LPARAM>(&icon))) {
          result.left = icon.right + 2;
        }
      }
      ok = 1;
      break;
    }
    default:
      break;
  }
  if (ok) {
    *rect = result;
  } else {
    // A failed query leaves the caller's code and logical sub-item as they came.
    rect->left = code;
    rect->top = logical;
  }
  return ok;
}

bool CListBase::GetLabelTextRect(int nItem, int nSubItem, RECT& rect) {
  RECT label = RectQuery(LVIR_LABEL, nSubItem);
  if (!Send(LVM_GETSUBITEMRECT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&label))) return false;
  const int leftmostReal = LeftmostRealColumn();
  const bool itemColumnLeftmost = leftmostReal == 0;
  const bool itemColumn = m_bKeepIconLeft ? IndexToReal(nSubItem) == leftmostReal : nSubItem == 0;
  const int leftInset = itemColumn ? 2 : 6;
  const int rightInset = nSubItem == 0 && (!m_bKeepIconLeft || itemColumnLeftmost) ? 2 : 6;
  const std::wstring text = CellText(nItem, nSubItem);
  const int needed = static_cast<int>(Send(LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text.c_str()))) + leftInset + rightInset;
  rect = label;
  const int width = Width(label);
  if (needed < width) {
    const ColumnCopy& copy = m_aColumnData[static_cast<size_t>(nSubItem)]->pColumn;
    switch (copy ? copy->fmt & LVCFMT_JUSTIFYMASK : LVCFMT_LEFT) {
      case LVCFMT_LEFT: rect.right = rect.left + needed; break;
      case LVCFMT_RIGHT: rect.left = rect.right - needed; break;
      case LVCFMT_CENTER:
        rect.left += (width - needed) / 2;
        rect.right = rect.left + needed;
        break;
      default: break;
    }
  }
  rect.top = label.top;
  rect.bottom = label.bottom;
  return true;
}

bool CListBase::GetStateIconRect(int nItem, RECT& rect) {
  const int logical = RealToIndex(m_bKeepIconLeft ? LeftmostRealColumn() : 0);
  if (logical < 0) return false;
  RECT cell = RectQuery(LVIR_BOUNDS, logical);
  if (!Send(LVM_GETSUBITEMRECT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&cell))) return false;
  RECT icon{};
  icon.left = LVIR_ICON;
  const bool wasInRectQuery = m_bInRectQuery;
  m_bInRectQuery = true;
  const LRESULT gotIcon = Send(LVM_GETITEMRECT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&icon));
  m_bInRectQuery = wasInRectQuery;
  if (!gotIcon) return false;

  rect = cell;
  rect.right = icon.left - (Width(icon) > 0 ? 1 : 0);
  if (!m_bIconGapKnown) {
    m_bIconGapKnown = true;
    m_nIconGap = 4;
    auto images = reinterpret_cast<HIMAGELIST>(ListOwn(LVM_GETIMAGELIST, LVSIL_STATE));
    IMAGEINFO info{};
    if (images != nullptr && ImageList_GetImageInfo(images, 0, &info)) {
      m_nIconGap = std::clamp(Width(rect) - Width(info.rcImage), 0, 4);
    }
  }
  rect.left += m_nIconGap;
  rect.right = std::min<LONG>(rect.right, cell.right - 1);
  return true;
}

LRESULT CListBase::OnHitTest(LPARAM lParam, bool subItemHitTest) {
  auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
  if (info == nullptr) return -1;
  const LRESULT answer = ListOwn(subItemHitTest ? LVM_SUBITEMHITTEST : LVM_HITTEST, 0, lParam);
  if (answer == -1) return -1;
  if (info->iItem < 0 || (info->flags & LVHT_ONITEM) == 0) return answer;
  const int item = info->iItem;
  const POINT point = info->pt;

  int column = -1;
  for (int s = GetLogicalColumnCount() - 1; s >= 0 && column < 0; --s) {
    RECT bounds = RectQuery(LVIR_BOUNDS, s);
    if (Send(LVM_GETSUBITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&bounds)) && PtInRect(&bounds, point)) {
      column = s;
    }
  }
  info->iSubItem = column;

  RECT rect{};
  if (column < 0) {
    info->flags = LVHT_NOWHERE;
  } else if (GetLabelTextRect(item, column, rect) && PtInRect(&rect, point)) {
    info->flags = LVHT_ONITEMLABEL;
  } else if (rect = RectQuery(LVIR_ICON, column);
             Send(LVM_GETSUBITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&rect)) && PtInRect(&rect, point)) {
    info->flags = LVHT_ONITEMICON;
  } else if (GetStateIconRect(item, rect) && PtInRect(&rect, point)) {
    info->flags = LVHT_ONITEMSTATEICON;
  } else {
    RECT row{};
    row.left = LVIR_BOUNDS;
    if (!Send(LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&row))) {
      info->flags = LVHT_ONITEM;
    } else if (!PtInRect(&row, point)) {
      info->flags = LVHT_NOWHERE;
    } else if (point.x < row.left + m_nIconGap && row.left + m_nIconGap > 0) {
      info->flags = LVHT_NOWHERE;
    } else {
      info->flags = LVHT_ONITEM;
    }
  }
  return item;
}
