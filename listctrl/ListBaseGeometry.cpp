// Rectangles and hit testing in logical columns, over the list view's own
// rectangles (which it gives in real columns).
#include "listctrl/ListBase.h"

#include <algorithm>

#include "win/GrowingText.h"

using win::Answer;

namespace {

// Answers rectangle and hit-test questions in logical columns by correcting what the list view
// reports for real ones. OnGetSubItemRect is the centre: it checks the column, then hands over to
// SubItemBounds, SubItemIcon or SubItemLabel. The latter two send the bounds query back through
// the control, so they build on corrected cells. With m_bKeepIconLeft set, the icon and label of
// real column 0 are moved into the leftmost displayed column. HitTest and the drawing code use
// these same rectangles, so a change here alters both.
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

listctrl::Align CListBase::AlignOf(int nFormat) {
  // The mask drops the image and other format bits, which would otherwise keep a right-aligned or
  // centred column from matching.
  switch (nFormat & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT: return listctrl::Align::Right;
    case LVCFMT_CENTER: return listctrl::Align::Center;
    default: return listctrl::Align::Left;
  }
}

int CListBase::LeftmostRealColumn() const {
  HWND header = HeaderHwnd();
  // Without a header there is no display order, and column 0 counts as the leftmost.
  if (header == nullptr) return 0;
  return static_cast<int>(SendMessageW(header, HDM_ORDERTOINDEX, 0, 0));
}

int CListBase::HorizontalScroll() const { return GetScrollPos(ListHwnd(), SB_HORZ); }

int CListBase::VisibleSortColumn() const {
  if (m_nSortColumn == 0) return -1;
  // The stored number is one-based and may be negative, with 0 for no sorting; 3 and -3 both give
  // logical column 2.
  const int column = (m_nSortColumn > 0 ? m_nSortColumn : -m_nSortColumn) - 1;
  if (column >= GetLogicalColumnCount()) return -1;
  const COLUMN_DATA& data = *m_aColumnData[static_cast<size_t>(column)];
  return data.bValid && data.bVisible ? column : -1;
}

std::wstring CListBase::CellText(int nItem, int nSubItem) const {
  // The callback never reports a failure, and the result is dereferenced without a test. A change
  // that lets it return false would need one.
  return *ReadGrowingText([&](wchar_t* buffer, size_t size) {
    LVITEMW item{};
    item.iSubItem = nSubItem;
    item.pszText = buffer;
    item.cchTextMax = static_cast<int>(size);
    Send(LVM_GETITEMTEXTW, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item));
    return true;
  });
}

Answer CListBase::OnGetItemRect(int item, RECT* rect) {
  if (rect == nullptr) return Answer::Handled(0);
  const int code = rect->left;
  // Whole-row bounds are the same in either numbering, so the list view answers directly.
  if (code == LVIR_BOUNDS) return Answer::Handled(ListOwn(LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(rect)));
  if (code != LVIR_ICON && code != LVIR_LABEL) return Answer::Handled(0);
  if (!m_bKeepIconLeft) return Answer::Handled(ListOwn(LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(rect)));
  // The icon is the item column's, which the sub-item query moves into the
  // leftmost column; the leftmost column's own cell has no icon to give.
  const int column = RealToIndex(code == LVIR_ICON ? 0 : LeftmostRealColumn());
  // The real column has no logical number, so there is nothing to ask for.
  if (column < 0) return Answer::Handled(0);
  *rect = RectQuery(code, column);
  return Answer::Handled(Send(LVM_GETSUBITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(rect)));
}

Answer CListBase::OnGetSubItemRect(int item, RECT* rect) {
  if (rect == nullptr) return Answer::Handled(0);
  // The code and the sub-item arrive in the rectangle that will hold the answer, so they are saved
  // before anything is written.
  const int code = rect->left;
  const int logical = rect->top;
  if (logical < 0 || logical >= GetLogicalColumnCount()) return Answer::Handled(0);
  const COLUMN_DATA& data = *m_aColumnData[static_cast<size_t>(logical)];
  // A column that is not valid or not visible has no place on screen, so the query fails for it.
  // HitTest relies on this to pass over hidden columns.
  if (!data.bValid || !data.bVisible) return Answer::Handled(0);
  RECT result{};
  bool ok = false;
  switch (code) {
    case LVIR_BOUNDS: ok = SubItemBounds(item, IndexToReal(logical), result); break;
    case LVIR_ICON: ok = SubItemIcon(item, logical, result); break;
    case LVIR_LABEL: ok = SubItemLabel(item, logical, result); break;
    default: break;
  }
  if (ok) {
    *rect = result;
  } else {
    // A failed query leaves the caller's code and logical sub-item as they came.
    rect->left = code;
    rect->top = logical;
  }
  return Answer::Handled(ok ? 1 : 0);
}

bool CListBase::SubItemBounds(int nItem, int nReal, RECT& result) const {
  const auto item = static_cast<WPARAM>(nItem);
  result = RectQuery(LVIR_BOUNDS, nReal);
  if (!ListOwn(LVM_GETSUBITEMRECT, item, reinterpret_cast<LPARAM>(&result))) return false;
  // The right edge is computed from the column's width: a left edge at 40 and a width of 100 give
  // 140.
  result.right = result.left + static_cast<int>(ListOwn(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(nReal)));
  if (nReal != 0) return true;
  // The list view gives the whole row as the item column's bounds.
  RECT label = RectQuery(LVIR_LABEL, 0);
  if (!ListOwn(LVM_GETSUBITEMRECT, item, reinterpret_cast<LPARAM>(&label))) return false;
  result.right = label.right;
  if (LeftmostRealColumn() == 0) return true;
  // Moved right, the item column starts where the column displayed before it ends.
  LVCOLUMNW column{};
  column.mask = LVCF_ORDER;
  // If the order can't be read, or the column stands first after all, the left edge stays as the
  // list view gave it.
  if (!ListOwn(LVM_GETCOLUMNW, 0, reinterpret_cast<LPARAM>(&column)) || column.iOrder <= 0) return true;
  const int before = static_cast<int>(SendMessageW(HeaderHwnd(), HDM_ORDERTOINDEX, static_cast<WPARAM>(column.iOrder - 1), 0));
  RECT previous = RectQuery(LVIR_BOUNDS, before);
  if (before > 0 && ListOwn(LVM_GETSUBITEMRECT, item, reinterpret_cast<LPARAM>(&previous))) {
    // Example: the preceding column starts at 140 and is 80 wide, so the item column starts at
    // 220.
    result.left = previous.left + static_cast<int>(ListOwn(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(before)));
  }
  return true;
}

bool CListBase::SubItemIcon(int nItem, int nLogical, RECT& result) const {
  const auto item = static_cast<WPARAM>(nItem);
  const int real = IndexToReal(nLogical);
  result = RectQuery(LVIR_ICON, real);
  if (!ListOwn(LVM_GETSUBITEMRECT, item, reinterpret_cast<LPARAM>(&result))) return false;
  RECT cell = RectQuery(LVIR_BOUNDS, nLogical);
  if (!Send(LVM_GETSUBITEMRECT, item, reinterpret_cast<LPARAM>(&cell))) return false;
  const bool subItemImages = (m_dwExtendedStyle & LVS_EX_SUBITEMIMAGES) != 0 && !m_bKeepIconLeft;
  // A sub-item has an icon only with LVS_EX_SUBITEMIMAGES, and not while the icon is kept in the
  // leftmost column.
  if (real != 0 && !subItemImages) return false;
  // GetStateIconRect sets this flag because it needs the icon's position even for an item without
  // an image. Otherwise a missing image, index 0 included, makes the query fail.
  if (!m_bInRectQuery) {
    LVITEMW image{};
    image.mask = LVIF_IMAGE;
    image.iItem = nItem;
    image.iSubItem = real;
    if (!ListOwn(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&image)) || image.iImage <= 0) return false;
  }
  // In a narrow column the icon may begin beyond the cell's edge, and then nothing of it is
  // visible.
  if (result.left > cell.right) return false;
  result.right = std::min<LONG>(result.right, cell.right);
  if (!IsItemColumnShownElsewhere(real)) return true;
  // The icon moves into the leftmost displayed column, as far in as it was in its own.
  RECT target{};
  if (!LeftmostCellBounds(nItem, target)) return false;
  const int width = Width(result);
  // The inset is at least 4 pixels. An icon at 206 to 222 in a cell starting at 200, moved to a
  // cell at 0 to 100, ends up at 6 to 22.
  result.left = target.left + std::max<LONG>(4, result.left - cell.left);
  result.right = std::min<LONG>(result.left + width, target.right);
  return true;
}

bool CListBase::SubItemLabel(int nItem, int nLogical, RECT& result) const {
  const auto item = static_cast<WPARAM>(nItem);
  const int real = IndexToReal(nLogical);
  if (real != 0) {
    result = RectQuery(LVIR_BOUNDS, nLogical);
    if (!Send(LVM_GETSUBITEMRECT, item, reinterpret_cast<LPARAM>(&result))) return false;
    RECT icon = RectQuery(LVIR_ICON, nLogical);
    // The icon query fails for a cell without an image, and the label then keeps the full bounds.
    if ((m_dwExtendedStyle & LVS_EX_SUBITEMIMAGES) != 0 && Send(LVM_GETSUBITEMRECT, item, reinterpret_cast<LPARAM>(&icon))) {
      result.left = icon.right + 2;
    }
    return true;
  }
  result = RectQuery(LVIR_LABEL, 0);
  if (!ListOwn(LVM_GETSUBITEMRECT, item, reinterpret_cast<LPARAM>(&result))) return false;
  if (!IsItemColumnShownElsewhere(real)) return true;
  // The label moves into the leftmost displayed column, as far in as it was in its own.
  RECT own = RectQuery(LVIR_BOUNDS, nLogical);
  RECT target{};
  if (!Send(LVM_GETSUBITEMRECT, item, reinterpret_cast<LPARAM>(&own)) || !LeftmostCellBounds(nItem, target)) return false;
  const int width = Width(result);
  result.left = target.left + (result.left - own.left);
  // The width is carried over but cut at the edge of the receiving cell, which may be narrower.
  result.right = std::min<LONG>(result.left + width, target.right);
  return true;
}

bool CListBase::IsItemColumnShownElsewhere(int nReal) const {
  return m_bKeepIconLeft && nReal == 0 && LeftmostRealColumn() != 0;
}

bool CListBase::LeftmostCellBounds(int nItem, RECT& bounds) const {
  const int leftmost = RealToIndex(LeftmostRealColumn());
  bounds = RectQuery(LVIR_BOUNDS, leftmost);
  // A leftmost column without a logical number is caught before the query is sent.
  return leftmost >= 0 && Send(LVM_GETSUBITEMRECT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&bounds)) != 0;
}

// Gives the box around the text itself, not the whole label: the text's width plus its insets,
// fitted into the label by the column's alignment.
bool CListBase::GetLabelTextRect(int nItem, int nSubItem, RECT& rect) {
  RECT label = RectQuery(LVIR_LABEL, nSubItem);
  if (!Send(LVM_GETSUBITEMRECT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&label))) return false;
  const int leftmostReal = LeftmostRealColumn();
  const bool itemColumnLeftmost = leftmostReal == 0;
  const bool itemColumn = m_bKeepIconLeft ? IndexToReal(nSubItem) == leftmostReal : nSubItem == 0;
  // The item column has the smaller insets. Text 50 pixels wide needs 54 there with 2 on either
  // side, but 62 in a column with 6 on either side.
  const int leftInset = itemColumn ? 2 : 6;
  const int rightInset = nSubItem == 0 && (!m_bKeepIconLeft || itemColumnLeftmost) ? 2 : 6;
  const std::wstring text = CellText(nItem, nSubItem);
  const int needed = static_cast<int>(Send(LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text.c_str()))) + leftInset + rightInset;
  // The query above has already failed for a column out of range or hidden, so the index is good
  // here. Without a stored column copy, left alignment is assumed.
  const ColumnCopy& copy = m_aColumnData[static_cast<size_t>(nSubItem)]->pColumn;
  const listctrl::Rect fitted =
      listctrl::FitToText({label.left, label.top, label.right, label.bottom}, needed, AlignOf(copy ? copy->fmt : LVCFMT_LEFT));
  rect = {fitted.left, fitted.top, fitted.right, fitted.bottom};
  return true;
}

// The state icon has the space between the cell's left edge and the item's icon. The first call
// that gets this far also settles m_nIconGap, which PostPaintCell and HitTest use.
bool CListBase::GetStateIconRect(int nItem, RECT& rect) {
  const int logical = RealToIndex(m_bKeepIconLeft ? LeftmostRealColumn() : 0);
  if (logical < 0) return false;
  RECT cell = RectQuery(LVIR_BOUNDS, logical);
  if (!Send(LVM_GETSUBITEMRECT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&cell))) return false;
  RECT icon{};
  icon.left = LVIR_ICON;
  const bool wasInRectQuery = m_bInRectQuery;
  // Makes SubItemIcon give the position even when the item has no image. The former value is put
  // back rather than false, so a nested call does not end an outer one.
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
      // The gap is whatever the state image leaves free, between 0 and 4: a space of 19 with a 16
      // pixel image gives 3. Without a state image list it stays 4.
      m_nIconGap = std::clamp(Width(rect) - Width(info.rcImage), 0, 4);
    }
  }
  rect.left += m_nIconGap;
  // The right edge stays a pixel inside the cell, so a narrow column cuts the icon off.
  rect.right = std::min<LONG>(rect.right, cell.right - 1);
  return true;
}

Answer CListBase::OnHitTest(LVHITTESTINFO* info) { return HitTest(info, false); }

Answer CListBase::OnSubItemHitTest(LVHITTESTINFO* info) { return HitTest(info, true); }

// The list view finds the row; the column and the flags are then worked out again from the
// corrected rectangles, since its own answer goes by real columns and unmoved icons.
Answer CListBase::HitTest(LVHITTESTINFO* info, bool subItemHitTest) {
  if (info == nullptr) return Answer::Handled(-1);
  const LRESULT answer = ListOwn(subItemHitTest ? LVM_SUBITEMHITTEST : LVM_HITTEST, 0, reinterpret_cast<LPARAM>(info));
  if (answer == -1) return Answer::Handled(-1);
  // A point outside the items keeps the list view's own answer and flags.
  if (info->iItem < 0 || (info->flags & LVHT_ONITEM) == 0) return Answer::Handled(answer);
  const int item = info->iItem;
  const POINT point = info->pt;

  int column = -1;
  // Searches from the highest logical column down and stops at the first whose bounds hold the
  // point. Hidden columns fail the query and are skipped.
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
    // The fitted text box is tested first, then the icon and last the state icon, so where they
    // overlap the earlier one wins.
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
      // The margin at the start of a row belongs to no part of it. With the row at 0 and a gap of
      // 4, x = 3 counts as nowhere; once the row is scrolled to -10 the margin is out of view and
      // the rule no longer applies.
      info->flags = LVHT_NOWHERE;
    } else {
      info->flags = LVHT_ONITEM;
    }
  }
  return Answer::Handled(item);
}
