// Item records and cell texts: insertion, change, reading, finding, deletion, text on request.
#include "listctrl/ListBase.h"

#include <algorithm>
#include <cwchar>

using win::Answer;

namespace {

// Static storage, because OnGetDispInfo hands out this address and the list view reads it after
// the handler has returned. It is not const, since pszText takes a writable pointer.
wchar_t g_emptyText[] = L"";

// LPSTR_TEXTCALLBACKW is a marker value and not an address, so it must never reach wcslen or a
// copy loop.
bool IsRealText(const wchar_t* text) { return text != nullptr && text != LPSTR_TEXTCALLBACKW; }

// Copies `text` into the caller's buffer as far as it fits, always terminated; the count copied.
int CopyIntoBuffer(const wchar_t* text, wchar_t* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  const size_t length = IsRealText(text) ? wcslen(text) : 0;
  // One place is kept for the terminator: "abcdef" into a buffer of 5 gives min(6, 4) = 4, so
  // "abcd" is copied, the terminator goes to buffer[4] and 4 is returned.
  const size_t count = std::min(length, static_cast<size_t>(size - 1));
  if (count > 0) wmemcpy(buffer, text, count);
  buffer[count] = L'\0';
  return static_cast<int>(count);
}

// The copy in slot `s` of a record, or nullptr when nothing is stored there.
LVITEMW* Slot(const CListBase::ITEM_DATA& record, int s) {
  if (s < 0 || static_cast<size_t>(s) >= record.aSubItems.size()) return nullptr;
  return record.aSubItems[static_cast<size_t>(s)].get();
}

// Puts `copy` into slot `s`, growing the array as needed.
void StoreSlot(CListBase::ITEM_DATA& record, int s, ItemCopy copy) {
  // s must not be negative, since the cast would make it a huge size; the callers pass 0 or have
  // rejected negatives. Storing slot 3 in a one-slot array grows it to four, with slots 1 and 2
  // left null.
  if (record.aSubItems.size() <= static_cast<size_t>(s)) record.aSubItems.resize(static_cast<size_t>(s) + 1);
  record.aSubItems[static_cast<size_t>(s)] = std::move(copy);
}

// Clears a re-entry flag when the handler leaves, however it leaves.
class CGuard {
 public:
  explicit CGuard(bool& flag) : m_flag(flag) { m_flag = true; }
  // The flag becomes false and does not return to its former value, so guards on one flag must not
  // nest; OnGetDispInfo tests the flag before it makes one.
  ~CGuard() { m_flag = false; }
  CGuard(const CGuard&) = delete;
  CGuard& operator=(const CGuard&) = delete;

 private:
  bool& m_flag;
};

}  // namespace

// Builds a record, inserts the row with the record's address as its parameter and then keeps the
// item copy in slot 0. The owner's own parameter lives in record->lParam, from where OnGetItem,
// OnFindItem and the sorting take it.
Answer CListBase::OnInsertItem(const LVITEMW* given) {
  if (given == nullptr || given->iItem < 0) return Answer::Handled(-1);
  // No records in a list without items of its own.
  if (IsOwnerData()) return Answer::Handled(ListOwn(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(given)));

  ItemCopy copy = MakeItemCopy(*given);
  auto record = std::make_unique<ITEM_DATA>();
  record->lParam = (given->mask & LVIF_PARAM) ? given->lParam : 0;
  copy->mask |= LVIF_PARAM;
  copy->lParam = reinterpret_cast<LPARAM>(record.get());

  wchar_t* const text = copy->pszText;
  // For real text the list view gets the callback marker, so it asks when it needs the text and
  // OnGetDispInfo answers from the record. With IsSelfSorting() it gets the text itself.
  if ((given->mask & LVIF_TEXT) && IsRealText(text) && !IsSelfSorting()) copy->pszText = LPSTR_TEXTCALLBACKW;
  const LRESULT real = ListOwn(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(copy.get()));
  copy->pszText = text;  // owned by the copy again, freed with it on failure
  if (real == -1) return Answer::Handled(-1);

  // The row may land elsewhere than asked, so the copy takes the index the list view returned. The
  // mask goes back to the caller's, without the LVIF_PARAM added for the record.
  copy->mask = given->mask;
  copy->iItem = static_cast<int>(real);
  // From here the row's parameter is the owning pointer, and whoever removes the row must delete
  // the record. Releasing it before the insertion is known to have worked would leak it on
  // failure.
  ITEM_DATA* stored = record.release();
  StoreSlot(*stored, 0, std::move(copy));
  if (stored->aSubItems.size() < m_aColumnData.size()) stored->aSubItems.resize(m_aColumnData.size());
  RefreshMousePosition();
  return Answer::Handled(real);
}

// Changes the list view first and the record second, so a change the list view refuses leaves the
// record as it was.
Answer CListBase::OnSetItem(const LVITEMW* given) {
  if (given == nullptr) return Answer::Handled(0);
  const int s = given->iSubItem;
  if (s < 0 || s >= GetLogicalColumnCount() || given->iItem < 0) return Answer::Handled(0);
  ItemCopy copy = MakeItemCopy(*given);
  wchar_t* const text = copy->pszText;

  const COLUMN_DATA& column = *m_aColumnData[static_cast<size_t>(s)];
  const bool visible = column.bValid && column.bVisible;
  LRESULT result = 1;
  // A change of the parameter alone skips the list view. State belongs to the row and not to a
  // column, so it is passed on for column 0 even when that column is hidden, stripped of the other
  // bits.
  if ((visible && (given->mask & ~LVIF_PARAM)) || (s == 0 && (given->mask & LVIF_STATE))) {
    // The list view's parameter is the record's address; letting the caller's value through would
    // cut the row off from its record.
    copy->mask &= ~LVIF_PARAM;
    if (!visible) copy->mask &= LVIF_STATE;
    if (visible && (copy->mask & LVIF_TEXT) && IsRealText(text) && !IsSelfSorting()) copy->pszText = LPSTR_TEXTCALLBACKW;
    if (copy->mask != 0) {
      copy->iSubItem = IndexToReal(s);
      result = ListOwn(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(copy.get()));
    }
    copy->pszText = text;
    if (!result) return Answer::Handled(0);
  }

  ITEM_DATA* record = IsOwnerData() ? nullptr : GetItemRecord(given->iItem);
  if (record == nullptr) return Answer::Handled(IsOwnerData() ? result : 0);  // no such item: nothing to keep
  if (given->mask & LVIF_PARAM) record->lParam = given->lParam;

  if (LVITEMW* stored = Slot(*record, s)) {
    if (given->mask & LVIF_IMAGE) stored->iImage = given->iImage;
    if (given->mask & LVIF_INDENT) stored->iIndent = given->iIndent;
    if ((given->mask & LVIF_TEXT) && text != nullptr) {
      // The old text is freed before its pointer is overwritten. Clearing copy->pszText afterwards
      // keeps the copy's destruction from freeing the new string, which the record now owns.
      FreeText(stored->pszText);
      stored->pszText = text;
      copy->pszText = nullptr;  // moved into the stored copy
    }
    stored->mask |= given->mask;
  } else {
    // The mask and column were altered for the list view's sake; the record keeps the caller's
    // mask and the logical index.
    copy->mask = given->mask;
    copy->iSubItem = s;
    StoreSlot(*record, s, std::move(copy));
  }
  RefreshMousePosition();
  return Answer::Handled(result);
}

// For a visible column the list view fills the structure, asking through OnGetDispInfo for texts
// it holds as callbacks. For a hidden one it supplies just parameter and state, and the rest comes
// from the record.
Answer CListBase::OnGetItem(LVITEMW* wanted) {
  if (wanted == nullptr) return Answer::Handled(0);
  const int s = wanted->iSubItem;
  if (s < 0 || s >= GetLogicalColumnCount() || wanted->iItem < 0) return Answer::Handled(0);
  const COLUMN_DATA& column = *m_aColumnData[static_cast<size_t>(s)];
  const bool visible = column.bValid && column.bVisible;
  const UINT mask = wanted->mask;
  const LPARAM callersParam = wanted->lParam;

  if (visible) {
    wanted->iSubItem = IndexToReal(s);
  } else {
    // LVIF_TEXT on a hidden column becomes LVIF_PARAM alone: the list view writes the record's
    // address into lParam, the caller's mask and lParam are put back, and the text is copied from
    // the slot. A request for state alone needs no record.
    if (wanted->mask & ~LVIF_STATE) wanted->mask |= LVIF_PARAM;
    wanted->mask &= LVIF_PARAM | LVIF_STATE;
    wanted->iSubItem = 0;
  }
  const bool paramAsked = (wanted->mask & LVIF_PARAM) != 0;
  const LRESULT result = ListOwn(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(wanted));
  const auto* record = paramAsked ? reinterpret_cast<const ITEM_DATA*>(wanted->lParam) : nullptr;
  wanted->mask = mask;
  wanted->iSubItem = s;
  // The record's address is ours: a caller that did not ask for the parameter gets its field back.
  if (!(mask & LVIF_PARAM)) wanted->lParam = callersParam;
  if (!result) return Answer::Handled(result);
  // A row of an owner-data list is named by its index: the list view keeps no parameter.
  if (IsOwnerData() && (mask & LVIF_PARAM)) wanted->lParam = wanted->iItem;
  if (!paramAsked || IsOwnerData()) return Answer::Handled(result);  // nothing beyond the list view's own answer
  if (record == nullptr) return Answer::Handled(visible ? result : 0);

  if (mask & LVIF_PARAM) wanted->lParam = record->lParam;
  if (visible) return Answer::Handled(result);

  const LVITEMW* stored = Slot(*record, s);
  // A field that was not stored for this cell reads as 0.
  if (mask & LVIF_IMAGE) wanted->iImage = stored != nullptr && (stored->mask & LVIF_IMAGE) ? stored->iImage : 0;
  if (mask & LVIF_INDENT) wanted->iIndent = stored != nullptr && (stored->mask & LVIF_INDENT) ? stored->iIndent : 0;
  if (mask & LVIF_TEXT) CopyIntoBuffer(stored != nullptr ? stored->pszText : nullptr, wanted->pszText, wanted->cchTextMax);
  return Answer::Handled(result);
}

Answer CListBase::OnSetItemText(int index, const LVITEMW* given) {
  if (given == nullptr) return Answer::Handled(0);
  const int s = given->iSubItem;
  if (s < 0 || s >= GetLogicalColumnCount() || index < 0) return Answer::Handled(0);
  LVITEMW asText = *given;
  // LVM_SETITEMTEXTW works without a mask, so the caller's may hold anything. It is set here
  // because the stored copy keeps it and OnGetDispInfo tests it.
  asText.mask = LVIF_TEXT;
  ItemCopy copy = MakeItemCopy(asText);
  wchar_t* const text = copy->pszText;

  const COLUMN_DATA& column = *m_aColumnData[static_cast<size_t>(s)];
  LRESULT result = 1;
  if (column.bValid && column.bVisible) {
    LVITEMW forList = asText;
    // The swap is made in a separate structure, so copy keeps its text pointer and, unlike in
    // OnSetItem, nothing has to be put back.
    forList.pszText = IsRealText(text) && !IsSelfSorting() ? LPSTR_TEXTCALLBACKW : text;
    forList.iSubItem = IndexToReal(s);
    result = ListOwn(LVM_SETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&forList));
    if (!result) return Answer::Handled(0);
  }

  ITEM_DATA* record = IsOwnerData() ? nullptr : GetItemRecord(index);
  if (record == nullptr) return Answer::Handled(IsOwnerData() ? result : 0);
  if (LVITEMW* stored = Slot(*record, s)) {
    if (text != nullptr) {
      FreeText(stored->pszText);
      stored->pszText = text;
      copy->pszText = nullptr;
    }
    stored->mask |= LVIF_TEXT;
  } else {
    copy->iSubItem = s;
    StoreSlot(*record, s, std::move(copy));
  }
  RefreshMousePosition();
  return Answer::Handled(result);
}

// Visible cells are read through the list view, hidden ones straight from the record; both ways
// answer with the number of characters copied.
Answer CListBase::OnGetItemText(int index, LVITEMW* wanted) {
  if (wanted == nullptr) return Answer::Handled(0);
  const int s = wanted->iSubItem;
  if (s < 0 || s >= GetLogicalColumnCount() || index < 0) return Answer::Handled(0);
  const COLUMN_DATA& column = *m_aColumnData[static_cast<size_t>(s)];
  if (column.bValid && column.bVisible) {
    wanted->iSubItem = IndexToReal(s);
    const LRESULT result = ListOwn(LVM_GETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(wanted));
    wanted->iSubItem = s;
    return Answer::Handled(result);
  }
  if (IsOwnerData()) return Answer::Handled(0);
  const ITEM_DATA* record = GetItemRecord(index);
  const LVITEMW* stored = record != nullptr ? Slot(*record, s) : nullptr;
  return Answer::Handled(CopyIntoBuffer(stored != nullptr ? stored->pszText : nullptr, wanted->pszText, wanted->cchTextMax));
}

Answer CListBase::OnDeleteItem(int index) {
  if (index < 0) return Answer::Handled(0);
  if (IsOwnerData()) {
    if (!ListOwn(LVM_DELETEITEM, static_cast<WPARAM>(index))) return Answer::Handled(0);
    HideTips();
    return Answer::Handled(1);
  }
  // Fetched before the deletion, because afterwards the index names the next row, and freed after
  // it, because the list view may still send notifications that carry the address.
  ITEM_DATA* record = GetItemRecord(index);
  if (record == nullptr) return Answer::Handled(0);
  if (!ListOwn(LVM_DELETEITEM, static_cast<WPARAM>(index))) return Answer::Handled(0);
  delete record;
  HideTips();
  return Answer::Handled(1);
}

Answer CListBase::OnDeleteAllItems() {
  if (IsOwnerData()) {
    if (!ListOwn(LVM_DELETEALLITEMS)) return Answer::Handled(0);
    HideTips();
    return Answer::Handled(1);
  }
  LRESULT result = 1;
  std::vector<ITEM_DATA*> records;
  for (int i = static_cast<int>(ListOwn(LVM_GETITEMCOUNT)) - 1; i >= 0; --i) {
    ITEM_DATA* record = GetItemRecord(i);
    if (record == nullptr) {
      // This changes the answer but not the deletion, which still covers all rows.
      result = 0;
    } else {
      records.push_back(record);
    }
  }
  // The records go once the list view has let go of the items, so that no
  // notification or paint in between meets a freed record.
  if (!ListOwn(LVM_DELETEALLITEMS)) return Answer::Handled(0);
  for (ITEM_DATA* record : records) delete record;
  HideTips();
  return Answer::Handled(result);
}

Answer CListBase::OnSetItemCount(int count, DWORD flags) {
  const LRESULT result = ListOwn(LVM_SETITEMCOUNT, static_cast<WPARAM>(count), static_cast<LPARAM>(flags));
  // In an owner-data list the count is how the owner says its rows changed: a tip
  // shown for a row may now stand over another one.
  if (result && IsOwnerData()) {
    HideTips();
    RefreshMousePosition();
  }
  return Answer::Handled(result);
}

// The list view compares its own parameters, which are record addresses, so a search by the
// owner's parameter is done here. Other searches go to it unchanged.
Answer CListBase::OnFindItem(int start, const LVFINDINFOW* find) {
  if (find == nullptr || !(find->flags & LVFI_PARAM) || IsOwnerData()) {
    return Answer::Handled(ListOwn(LVM_FINDITEMW, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(find)));
  }
  const int count = static_cast<int>(ListOwn(LVM_GETITEMCOUNT));
  auto matches = [&](int i) {
    const ITEM_DATA* record = GetItemRecord(i);
    return record != nullptr && record->lParam == find->lParam;
  };
  // The search begins after start, and -1 means from the first row. With 5 rows, start 2 and
  // LVFI_WRAP the order is 3, 4, 0, 1, 2.
  for (int i = std::max(start + 1, 0); i < count; ++i) {
    if (matches(i)) return Answer::Handled(i);
  }
  if (start >= 0 && (find->flags & LVFI_WRAP)) {
    for (int i = 0; i <= start && i < count; ++i) {
      if (matches(i)) return Answer::Handled(i);
    }
  }
  return Answer::Handled(-1);
}

Answer CListBase::OnGetDispInfo(NMLVDISPINFOW* info) {
  // The request this handler forwards to the parent comes back here: the parent must see it.
  if (m_bInGetDispInfo || info == nullptr) return Answer::NotMine();
  CGuard guard(m_bInGetDispInfo);
  const int real = info->item.iSubItem;
  const int logical = RealToIndex(real);
  // The record's slots and the parent use logical columns; the list view's real index is put back
  // before returning.
  info->item.iSubItem = logical;

  const bool ownerData = IsOwnerData();
  const ITEM_DATA* record = nullptr;
  if (!ownerData) {
    record = info->item.lParam != 0 ? reinterpret_cast<const ITEM_DATA*>(info->item.lParam) : GetItemRecord(info->item.iItem);
  }
  const LVITEMW* stored = record != nullptr ? Slot(*record, logical) : nullptr;

  if (!ownerData && (info->item.mask & LVIF_TEXT) && stored != nullptr && (stored->mask & LVIF_TEXT) &&
      stored->pszText != LPSTR_TEXTCALLBACKW) {
    // Handed out by pointer: the list view reads it at once and keeps nothing.
    info->item.pszText = stored->pszText != nullptr ? stored->pszText : g_emptyText;
  } else if (HWND parent = GetParent(ListHwnd())) {
    const LPARAM recordParam = info->item.lParam;
    // The parent knows its own parameter and not the record's address, so it sees that one during
    // the call.
    if (record != nullptr) info->item.lParam = record->lParam;
    SendMessageW(parent, WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID(ListHwnd())), reinterpret_cast<LPARAM>(info));
    info->item.lParam = recordParam;
  }
  info->item.iSubItem = real;
  return Answer::Handled(TRUE);
}

Answer CListBase::OnODCacheHint(NMLVCACHEHINT* hint) {
  if (hint == nullptr) return Answer::NotMine();
  m_nCacheFrom = hint->iFrom;
  m_nCacheTo = hint->iTo;
  return Answer::HandledAlsoDefault();  // the parent fills its cache too
}

// The rows stay in the list view with the addresses of freed records, so this belongs at the end
// of the control object, where the destructor of CListCtrlEx calls it.
void CListBase::FreeItemRecordsQuietly() {
  if (IsOwnerData()) return;
  for (int i = static_cast<int>(ListOwn(LVM_GETITEMCOUNT)) - 1; i >= 0; --i) delete GetItemRecord(i);
  ResetHoverCell();
}

Answer CListBase::OnDestroy() {
  Send(LVM_CANCELEDITLABEL);
  // The rows must go while the window still answers: the records are reached through the items'
  // parameters and would be lost with them.
  if (!IsOwnerData()) Send(LVM_DELETEALLITEMS);
  return Answer::HandledAlsoDefault();  // then the list view's own teardown
}
