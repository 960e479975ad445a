// Logical columns over the real ones: insertion, deletion, definitions, widths, order, extended style.
#include "listctrl/ListBase.h"

#include <algorithm>
#include <cwchar>

using win::Answer;

namespace {

constexpr int kJustifyMask = LVCFMT_JUSTIFYMASK;  // the two low format bits
// Kept in m_dwExtendedStyle but never passed to the list view: OnSetExtendedStyle turns them into
// the flags for the control's own tips.
constexpr DWORD kTipBits = LVS_EX_INFOTIP | LVS_EX_LABELTIP;
// Withheld from the list view only while the list is owner-drawn; otherwise the list view does the
// hot tracking.
constexpr DWORD kHotTrackBits = LVS_EX_ONECLICKACTIVATE | LVS_EX_TWOCLICKACTIVATE | LVS_EX_UNDERLINEHOT;
constexpr DWORD kVersion6OnlyBits = 0x00010000 | 0x00100000;  // double buffer, simple select

// Copies `text` into the caller's buffer as far as it fits, always terminated.
void CopyIntoBuffer(const wchar_t* text, wchar_t* buffer, int size) {
  // `size` counts the terminator: a buffer of 5 takes at most 4 characters. A null text or the
  // text-on-request marker gives an empty string, as neither can be read as characters.
  if (buffer == nullptr || size <= 0) return;
  const size_t length = text != nullptr && text != LPSTR_TEXTCALLBACKW ? wcslen(text) : 0;
  const size_t count = std::min(length, static_cast<size_t>(size - 1));
  if (count > 0) wmemcpy(buffer, text, count);
  buffer[count] = L'\0';
}

}  // namespace

// Moves one column to logical order `newOrder`, shifting those in between by one,
// so that the orders stay 0 .. n-1, each once.
static void MoveLogicalOrder(std::vector<std::unique_ptr<CListBase::COLUMN_DATA>>& columns,
                             CListBase::COLUMN_DATA& moved, int newOrder) {
  // Both loops leave out `moved` itself, whose order equals oldOrder. Moving order 3 to 1 turns 1
  // into 2 and 2 into 3, then `moved` takes 1; moving 0 to 2 turns 1 into 0 and 2 into 1.
  const int oldOrder = moved.nOrder;
  if (newOrder < oldOrder) {
    for (auto& column : columns) {
      if (column->nOrder >= newOrder && column->nOrder < oldOrder) ++column->nOrder;
    }
  } else if (newOrder > oldOrder) {
    for (auto& column : columns) {
      if (column->nOrder > oldOrder && column->nOrder <= newOrder) --column->nOrder;
    }
  }
  moved.nOrder = newOrder;
}

// Inserts into the list view first and touches the logical state only once that succeeded, so a
// refusal leaves columns, sort mark and records as they were. `c` may equal the column count,
// which appends.
Answer CListBase::OnInsertColumn(int c, const LVCOLUMNW* given) {
  const int count = GetLogicalColumnCount();
  if (given == nullptr || c < 0 || c > count) return Answer::Handled(-1);

  // An order outside 0 .. n would break the order invariant; it is taken as the nearest end.
  const int logicalOrder = (given->mask & LVCF_ORDER) ? std::clamp(given->iOrder, 0, count) : c;
  ColumnCopy copy = MakeColumnCopy(*given);
  // The owner's sub-item number is not handed on, since the list view counts real columns;
  // OnGetColumn answers it with the logical index.
  copy->mask &= ~LVCF_SUBITEM;
  // The list view orders only the columns it has, so the logical order is translated while the
  // existing orders are still unshifted.
  if (copy->mask & LVCF_ORDER) copy->iOrder = OrderToReal(logicalOrder);

  const LRESULT real = ListOwn(LVM_INSERTCOLUMNW, static_cast<WPARAM>(IndexToReal(c)), reinterpret_cast<LPARAM>(copy.get()));
  if (real == -1) return Answer::Handled(-1);

  if (c == 0) m_nFirstColumnFormat = given->fmt;

  auto data = std::make_unique<COLUMN_DATA>();
  copy->mask |= LVCF_WIDTH;
  copy->cx = 0;  // the width lives in the list view while the column is visible
  data->nOrder = logicalOrder;
  data->pColumn = std::move(copy);
  // Makes room before the new column joins the array, so that it is not shifted itself: orders 0,
  // 1, 2 with an insertion at 1 become 0, 2, 3 and the new column holds 1.
  for (auto& column : m_aColumnData) {
    if (column->nOrder >= logicalOrder) ++column->nOrder;
  }
  m_aColumnData.insert(m_aColumnData.begin() + c, std::move(data));
  // Needs the column already in the array, as it looks up the definition and the real index there.
  MatchHeaderJustification(c);

  // Keeps the mark on the same column, which moves up by one when the insertion is at or before
  // it. With mark 3 (column 2 ascending), inserting at 2 gives 4; -3 gives -4; inserting at 3
  // changes nothing.
  if (m_nSortColumn != 0 && c < std::abs(m_nSortColumn)) m_nSortColumn += m_nSortColumn > 0 ? 1 : -1;

  if (!IsOwnerData()) {
    const int items = static_cast<int>(ListOwn(LVM_GETITEMCOUNT));
    for (int i = items - 1; i >= 0; --i) {
      ITEM_DATA* record = GetItemRecord(i);
      // The cell slots follow the logical columns. A record with fewer than `c` slots has none to
      // move, and inserting past its end would be invalid.
      if (record != nullptr && record->aSubItems.size() >= static_cast<size_t>(c)) {
        record->aSubItems.insert(record->aSubItems.begin() + c, ItemCopy());
      }
    }
  }
  return Answer::Handled(real);
}

// Removes a column and closes the gap it leaves in the orders, the sort mark and every record. A
// hidden column is unknown to the list view, so only the control's own data changes and the answer
// is 1.
Answer CListBase::OnDeleteColumn(int c) {
  if (c < 0 || c >= GetLogicalColumnCount()) return Answer::Handled(0);
  COLUMN_DATA& column = *m_aColumnData[static_cast<size_t>(c)];
  LRESULT result = 1;
  if (column.bValid && column.bVisible) {
    result = ListOwn(LVM_DELETECOLUMN, static_cast<WPARAM>(IndexToReal(c)));
    if (!result) return Answer::Handled(0);
  }
  // `column` refers into the array and is dead after the erase below.
  const int deletedOrder = column.nOrder;
  for (auto& other : m_aColumnData) {
    if (other->nOrder > deletedOrder) --other->nOrder;
  }
  m_aColumnData.erase(m_aColumnData.begin() + c);

  // For an unsorted list this is -1, which the test below keeps out. Mark 3 means column 2:
  // deleting column 0 turns it into 2 (and -3 into -2), deleting column 2 itself clears it,
  // deleting column 3 leaves it.
  const int sorted = std::abs(m_nSortColumn) - 1;
  if (m_nSortColumn != 0) {
    if (c == sorted) {
      m_nSortColumn = 0;
    } else if (c < sorted) {
      m_nSortColumn += m_nSortColumn > 0 ? -1 : 1;
    }
  }

  if (!IsOwnerData()) {
    const int items = static_cast<int>(ListOwn(LVM_GETITEMCOUNT));
    for (int i = items - 1; i >= 0; --i) {
      ITEM_DATA* record = GetItemRecord(i);
      if (record != nullptr && record->aSubItems.size() > static_cast<size_t>(c)) {
        record->aSubItems.erase(record->aSubItems.begin() + c);
      }
    }
  }
  return Answer::Handled(result);
}

// Changes the list view first when the column is visible, then the stored definition, which is
// kept up to date for visible columns too because OnGetColumn answers from it while the column is
// hidden.
Answer CListBase::OnSetColumn(int c, const LVCOLUMNW* given) {
  const int count = GetLogicalColumnCount();
  if (given == nullptr || c < 0 || c >= count) return Answer::Handled(0);
  COLUMN_DATA& column = *m_aColumnData[static_cast<size_t>(c)];

  // No column is added here, so the last possible order is count - 1, not count as in
  // OnInsertColumn.
  const int newOrder = (given->mask & LVCF_ORDER) ? std::clamp(given->iOrder, 0, count - 1) : column.nOrder;
  ColumnCopy copy = MakeColumnCopy(*given);
  copy->mask &= ~LVCF_SUBITEM;
  if (copy->mask & LVCF_ORDER) copy->iOrder = OrderToReal(newOrder);

  LRESULT result = 1;
  if (column.bValid && column.bVisible) {
    result = ListOwn(LVM_SETCOLUMNW, static_cast<WPARAM>(IndexToReal(c)), reinterpret_cast<LPARAM>(copy.get()));
    if (!result) return Answer::Handled(0);
  }

  LVCOLUMNW& stored = *column.pColumn;
  if (given->mask & LVCF_FMT) stored.fmt = given->fmt;
  if (given->mask & LVCF_IMAGE) stored.iImage = given->iImage;
  if ((given->mask & LVCF_TEXT) && given->pszText != nullptr) {
    // Duplicated before the old text is freed, so that a given pointer into the stored text can
    // still be read.
    wchar_t* text = DuplicateText(given->pszText);
    FreeText(stored.pszText);
    stored.pszText = text;
  }
  stored.mask |= given->mask & ~LVCF_SUBITEM;

  if (given->mask & LVCF_ORDER) MoveLogicalOrder(m_aColumnData, column, newOrder);
  MatchHeaderJustification(c);
  return Answer::Handled(result);
}

void CListBase::MatchHeaderJustification(int c) {
  const COLUMN_DATA& column = *m_aColumnData[static_cast<size_t>(c)];
  // A hidden column has no header item, and one whose format was never given has nothing to
  // impose.
  if (!(column.bValid && column.bVisible) || !(column.pColumn->mask & LVCF_FMT)) return;
  const int real = IndexToReal(c);
  // The list view draws its real column 0 left-aligned whatever it is told; the
  // control's own rows (owner-drawn or full-row) follow the owner's format there too.
  if (real == 0 && !((ListStyle() & LVS_OWNERDRAWFIXED) || (m_dwExtendedStyle & LVS_EX_FULLROWSELECT))) return;
  const HWND header = HeaderHwnd();
  HDITEMW item{};
  item.mask = HDI_FORMAT;
  if (header == nullptr || !SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(real), reinterpret_cast<LPARAM>(&item))) {
    return;
  }
  // Only the justification bits are replaced; the rest, such as the sort arrow flags, stay. A
  // header format of 0x4000 with a right-aligned column (1) becomes 0x4001.
  const int wanted = (item.fmt & ~HDF_JUSTIFYMASK) | (column.pColumn->fmt & kJustifyMask);
  if (wanted == item.fmt) return;
  item.fmt = wanted;
  SendMessageW(header, HDM_SETITEMW, static_cast<WPARAM>(real), reinterpret_cast<LPARAM>(&item));
}

// A visible column is read from the list view, which knows its current width, and the real order
// and sub-item are then replaced by logical ones. A hidden one is answered from the stored
// definition.
Answer CListBase::OnGetColumn(int c, LVCOLUMNW* wanted) {
  if (wanted == nullptr || c < 0 || c >= GetLogicalColumnCount()) return Answer::Handled(0);
  const COLUMN_DATA& column = *m_aColumnData[static_cast<size_t>(c)];

  if (column.bValid && column.bVisible) {
    const LRESULT result = ListOwn(LVM_GETCOLUMNW, static_cast<WPARAM>(IndexToReal(c)), reinterpret_cast<LPARAM>(wanted));
    if (result) {
      if (wanted->mask & LVCF_ORDER) wanted->iOrder = column.nOrder;
      if (wanted->mask & LVCF_SUBITEM) wanted->iSubItem = c;
    }
    return Answer::Handled(result);
  }

  const LVCOLUMNW& stored = *column.pColumn;
  // Fields the owner never set get a neutral answer: format 0, image -1.
  if (wanted->mask & LVCF_FMT) wanted->fmt = (stored.mask & LVCF_FMT) ? stored.fmt : 0;
  if (wanted->mask & LVCF_IMAGE) wanted->iImage = (stored.mask & LVCF_IMAGE) ? stored.iImage : -1;
  if (wanted->mask & LVCF_ORDER) wanted->iOrder = column.nOrder;
  if (wanted->mask & LVCF_SUBITEM) wanted->iSubItem = c;
  if (wanted->mask & LVCF_TEXT) CopyIntoBuffer(stored.pszText, wanted->pszText, wanted->cchTextMax);
  if (wanted->mask & LVCF_WIDTH) wanted->cx = column.nSavedWidth;
  return Answer::Handled(1);
}

Answer CListBase::OnGetColumnWidth(int c) {
  if (c < 0 || c >= GetLogicalColumnCount()) return Answer::Handled(0);
  const COLUMN_DATA& column = *m_aColumnData[static_cast<size_t>(c)];
  // A hidden column answers 0 here, whereas OnGetColumn with LVCF_WIDTH gives its saved width.
  if (!(column.bValid && column.bVisible)) return Answer::Handled(0);
  return Answer::Handled(ListOwn(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(IndexToReal(c))));
}

Answer CListBase::OnSetColumnWidth(int c, int width) {
  if (c < 0 || c >= GetLogicalColumnCount()) return Answer::Handled(0);
  COLUMN_DATA& column = *m_aColumnData[static_cast<size_t>(c)];
  if (column.bValid && column.bVisible) {
    return Answer::Handled(ListOwn(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(IndexToReal(c)), MAKELPARAM(width, 0)));
  }
  // A hidden column has no texts in the list view to fit: the fitting waits for its showing.
  if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER) {
    column.nPendingAutoSize = width;
  } else {
    // The last request wins: a definite width cancels a fitting still waiting.
    column.nSavedWidth = width;
    column.nPendingAutoSize = 0;
  }
  return Answer::Handled(1);
}

// Lists logical columns by logical order, hidden ones included. Columns 0, 1, 2 with orders 2, 0,
// 1 give 1, 2, 0. The answer is the number of entries filled, which may be less than asked for.
Answer CListBase::OnGetColumnOrderArray(int k, int* order) {
  if (k <= 0 || order == nullptr) return Answer::Handled(0);
  k = std::min(k, GetLogicalColumnCount());
  for (int i = 0; i < k; ++i) {
    order[i] = -1;
    for (int c = 0; c < GetLogicalColumnCount(); ++c) {
      if (m_aColumnData[static_cast<size_t>(c)]->nOrder == i) order[i] = c;
    }
  }
  return Answer::Handled(k);
}

Answer CListBase::OnSetColumnOrderArray(int k, const int* order) {
  if (k < 1 || order == nullptr) return Answer::Handled(0);
  k = std::min(k, GetLogicalColumnCount());

  // All entries are checked before anything changes, so one bad index refuses the whole array.
  // Hidden columns are left out of what the list view gets but still take their logical places
  // below.
  std::vector<int> realOrder;
  for (int j = 0; j < k; ++j) {
    const int c = order[j];
    if (c < 0 || c >= GetLogicalColumnCount()) return Answer::Handled(0);
    const COLUMN_DATA& column = *m_aColumnData[static_cast<size_t>(c)];
    if (column.bValid && column.bVisible) realOrder.push_back(IndexToReal(c));
  }
  const LRESULT result = ListOwn(LVM_SETCOLUMNORDERARRAY, realOrder.size(), reinterpret_cast<LPARAM>(realOrder.data()));
  if (!result) return Answer::Handled(0);
  // Places are filled from the left; with distinct entries a later move shifts only orders from j
  // upwards. From orders 0, 1, 2 the array 2, 0, 1 moves column 2 to the front in the first step,
  // and the other two then already stand right.
  for (int j = 0; j < k; ++j) MoveLogicalOrder(m_aColumnData, *m_aColumnData[static_cast<size_t>(order[j])], j);
  return Answer::Handled(result);
}

// Answered from the control's own copy, because the list view is not told of the tip bits nor,
// when owner-drawn, of the hot-tracking bits.
Answer CListBase::OnGetExtendedStyle() { return Answer::Handled(m_dwExtendedStyle); }

Answer CListBase::OnSetExtendedStyle(DWORD givenMask, DWORD style) {
  const DWORD old = m_dwExtendedStyle;
  // A mask of 0 means that all bits are set anew. Otherwise unnamed bits survive: old 0x21 with
  // mask 0x20 and style 0 leaves 0x01.
  const DWORD mask = givenMask == 0 ? 0xFFFFFFFFu : givenMask;
  m_dwExtendedStyle = (old & ~mask) | (style & mask);
  // Dropped from the kept style as well, so OnGetExtendedStyle does not report bits that have no
  // effect here.
  if (s_nComCtlVersion < 2) m_dwExtendedStyle &= ~kVersion6OnlyBits;
  if (mask & LVS_EX_INFOTIP) m_bInfoTips = (m_dwExtendedStyle & LVS_EX_INFOTIP) != 0;
  if (mask & LVS_EX_LABELTIP) m_bLabelTips = (m_dwExtendedStyle & LVS_EX_LABELTIP) != 0;

  DWORD forList = m_dwExtendedStyle & ~kTipBits;
  // Owner-drawn rows are hot-tracked by the control itself (cursor and colour).
  // The emulation follows the resulting style, not only a mask that names the
  // bits: otherwise an unrelated change would hand hot tracking back to the list view.
  if ((ListStyle() & LVS_OWNERDRAWFIXED) && (m_dwExtendedStyle & kHotTrackBits)) {
    if (m_hArrowCursor == nullptr) m_hArrowCursor = LoadCursorW(nullptr, IDC_ARROW);
    if (m_hHandCursor == nullptr) m_hHandCursor = LoadCursorW(nullptr, IDC_HAND);
    // A change that does not name the hot-tracking bits keeps the current cursor, which may be the
    // hand over a hot row.
    if (m_hCursor == nullptr || (mask & kHotTrackBits)) m_hCursor = m_hArrowCursor;
    forList &= ~kHotTrackBits;
  } else {
    m_hCursor = nullptr;
  }
  // The mask 0 makes the list view take `forList` as its whole style, which also clears the bits
  // withheld above if it had them.
  ListOwn(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(forList));
  return Answer::Handled(old);
}
