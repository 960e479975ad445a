// The list control's construction and destruction, the process-wide versions,
// the owned copies of columns and items, and the logical/real index mappings.
#include "listctrl/ListBase.h"

#include <shlwapi.h>

#include <atomic>
#include <cwchar>
#include <utility>

#include "listctrl/LabelEdit.h"
#include "listctrl/LabelTipCtrl.h"
#include "win/ListCtrl.h"
#include "win/ToolTipCtrl.h"

namespace {

std::atomic<long> g_nLiveItemRecords{0};
// Set by the first list constructed; it tells OverrideComCtlVersion whether values already
// computed must be computed again.
bool g_bProcessValuesKnown = false;
// Zero means no override: the detected version counts.
int g_nComCtlVersionOverride = 0;

}  // namespace

// Major version in the high byte, minor in the low one, so 0x0400 is 4.0 and plain comparisons
// order versions correctly.
WORD CListBase::s_nWinVersion = 0;
// 2 stands for common controls 6 or later, 1 for anything older or undetected.
int CListBase::s_nComCtlVersion = 1;

// Null and LPSTR_TEXTCALLBACKW are markers, not strings, and pass through without allocation.
// FreeText makes the same distinction, so the two must change together.
wchar_t* DuplicateText(const wchar_t* text) {
  if (text == nullptr || text == LPSTR_TEXTCALLBACKW) return const_cast<wchar_t*>(text);
  const size_t length = wcslen(text);
  auto* copy = new wchar_t[length + 1];
  wmemcpy(copy, text, length + 1);
  return copy;
}

void FreeText(wchar_t* text) noexcept {
  if (text != nullptr && text != LPSTR_TEXTCALLBACKW) delete[] text;
}

void ColumnCopyDeleter::operator()(LVCOLUMNW* column) const noexcept {
  FreeText(column->pszText);
  delete column;
}

void ItemCopyDeleter::operator()(LVITEMW* item) const noexcept {
  FreeText(item->pszText);
  delete item;
}

// A field whose mask bit is missing may hold garbage from the caller, so it is zeroed and can
// later be read without consulting the mask. The text becomes the copy's own, released by
// ColumnCopyDeleter.
ColumnCopy MakeColumnCopy(const LVCOLUMNW& column) {
  ColumnCopy copy(new LVCOLUMNW(column));
  copy->pszText = nullptr;  // owned from here on; set only once duplicated
  if (!(column.mask & LVCF_FMT)) copy->fmt = 0;
  if (!(column.mask & LVCF_IMAGE)) copy->iImage = 0;
  if (!(column.mask & LVCF_ORDER)) copy->iOrder = 0;
  if (!(column.mask & LVCF_SUBITEM)) copy->iSubItem = 0;
  if (!(column.mask & LVCF_WIDTH)) copy->cx = 0;
  if ((column.mask & LVCF_TEXT) && column.pszText != nullptr) copy->pszText = DuplicateText(column.pszText);
  copy->cchTextMax = 0;
  return copy;
}

ItemCopy MakeItemCopy(const LVITEMW& item) {
  ItemCopy copy(new LVITEMW(item));
  // Cleared before duplicating: if that allocation throws, the deleter must not free the caller's
  // text.
  copy->pszText = nullptr;
  if (!(item.mask & LVIF_IMAGE)) copy->iImage = 0;
  if (!(item.mask & LVIF_INDENT)) copy->iIndent = 0;
  if (!(item.mask & LVIF_PARAM)) copy->lParam = 0;
  if (item.mask & LVIF_STATE) {
    // Only the bits the caller declared meaningful are kept: state 3 with stateMask 2 is stored as
    // 2.
    copy->state = item.state & item.stateMask;
  } else {
    copy->state = 0;
    copy->stateMask = 0;
  }
  if ((item.mask & LVIF_TEXT) && item.pszText != nullptr) copy->pszText = DuplicateText(item.pszText);
  copy->iSubItem = 0;
  copy->cchTextMax = 0;
  return copy;
}

CListBase::ITEM_DATA::ITEM_DATA() { ++g_nLiveItemRecords; }
CListBase::ITEM_DATA::~ITEM_DATA() { --g_nLiveItemRecords; }

long CListBase::LiveItemRecords() { return g_nLiveItemRecords; }

void CListBase::ComputeProcessValues() {
  // GetVersion's low word holds major.minor as bytes in the wrong order for a comparison.
  const DWORD version = GetVersion();
  // For version 4.10 the low word is 0x0A04; swapping its bytes gives 0x040A, which compares
  // greater than 0x0400.
  s_nWinVersion = static_cast<WORD>((LOBYTE(LOWORD(version)) << 8) | HIBYTE(LOWORD(version)));
  s_nComCtlVersion = 1;
  if (HMODULE comctl = LoadLibraryW(L"COMCTL32.DLL")) {
    using GetVersionFn = HRESULT(CALLBACK*)(DLLVERSIONINFO*);
    auto getVersion = reinterpret_cast<GetVersionFn>(
        reinterpret_cast<void*>(GetProcAddress(comctl, "DllGetVersion")));
    if (getVersion != nullptr) {
      DLLVERSIONINFO info{};
      // The size of the structure's five DWORD fields, which DllGetVersion uses to recognise the
      // layout.
      info.cbSize = 20;
      if (SUCCEEDED(getVersion(&info)) && info.dwMajorVersion >= 6) s_nComCtlVersion = 2;
    }
    FreeLibrary(comctl);
  }
  // Applied last, so an override wins over whatever was detected.
  if (g_nComCtlVersionOverride != 0) s_nComCtlVersion = g_nComCtlVersionOverride;
}

// Before the first list exists the value is only stored, and the first constructor applies it.
// Afterwards the process values are recomputed at once. Passing 0 returns to detection.
void CListBase::OverrideComCtlVersion(int nVersion) {
  g_nComCtlVersionOverride = nVersion;
  if (g_bProcessValuesKnown) ComputeProcessValues();
}

CListBase::CListBase() {
  if (!g_bProcessValuesKnown) {
    ComputeProcessValues();
    g_bProcessValuesKnown = true;
  }
  // The system's hot-light colour is asked for only above version 4.0; older systems get a fixed
  // dark blue.
  m_crHotText = s_nWinVersion > 0x0400 ? GetSysColor(COLOR_HOTLIGHT) : RGB(0, 0, 128);
}

CListBase::~CListBase() {
  // The label editor and label tip hold a plain pointer back to this object and use it in their
  // message handlers, so they go while its members are still intact.
  m_pLabelEdit.reset();
  m_pToolTip.reset();
  m_pLabelTip.reset();
  while (!m_aColumnData.empty()) m_aColumnData.pop_back();  // last to first
  if (s_nWinVersion <= 0x0400 && m_hHandCursor != nullptr) DestroyCursor(m_hHandCursor);
  if (m_bmpSortUp != nullptr) DeleteObject(m_bmpSortUp);
  if (m_bmpSortDown != nullptr) DeleteObject(m_bmpSortDown);
  if (m_imglstSortArrows != nullptr) ImageList_Destroy(m_imglstSortArrows);
}

// Counts the shown columns before nLogical. With columns shown, hidden, shown, logical 2 becomes
// real 1. The hidden column 1 also gives 1, the place it would take if shown, so a caller that
// needs a visible column must check that separately.
int CListBase::IndexToReal(int nLogical) const {
  int real = 0;
  for (int c = 0; c < nLogical && c < GetLogicalColumnCount(); ++c) {
    const COLUMN_DATA& column = *m_aColumnData[static_cast<size_t>(c)];
    if (column.bValid && column.bVisible) ++real;
  }
  return real;
}

// The way back counts only shown columns: with shown, hidden, shown, real 1 is logical 2. A
// negative index or one past the last shown column gives -1.
int CListBase::RealToIndex(int nReal) const {
  if (nReal < 0) return -1;
  int seen = 0;
  for (int c = 0; c < GetLogicalColumnCount(); ++c) {
    const COLUMN_DATA& column = *m_aColumnData[static_cast<size_t>(c)];
    if (!(column.bValid && column.bVisible)) continue;
    if (seen == nReal) return c;
    ++seen;
  }
  return -1;
}

// The same count by display position instead of column index: orders below nLogicalOrder count
// only if their column is shown.
int CListBase::OrderToReal(int nLogicalOrder) const {
  int real = 0;
  for (const auto& column : m_aColumnData) {
    if (column->bValid && column->bVisible && column->nOrder < nLogicalOrder) ++real;
  }
  return real;
}

int CListBase::RealToOrder(int nRealOrder) const {
  if (nRealOrder < 0) return -1;
  // Walk the logical orders; each hidden column met lengthens the walk by one.
  int passed = 0;
  for (int order = 0; order < GetLogicalColumnCount(); ++order) {
    const COLUMN_DATA* atOrder = nullptr;
    for (const auto& column : m_aColumnData) {
      if (column->nOrder == order) atOrder = column.get();
    }
    // An order held by no column is skipped just like that of a hidden one.
    if (atOrder == nullptr || !(atOrder->bValid && atOrder->bVisible)) continue;
    if (passed == nRealOrder) return order;
    ++passed;
  }
  return -1;
}

// The list view's own lParam holds the record pointer, so the question goes to its original
// procedure through ListOwn. The result is null for a missing item and before that procedure is
// known.
CListBase::ITEM_DATA* CListBase::GetItemRecord(int nItem) const {
  LVITEMW item{};
  item.mask = LVIF_PARAM;
  item.iItem = nItem;
  if (!ListOwn(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return nullptr;
  return reinterpret_cast<ITEM_DATA*>(item.lParam);
}

LPARAM CListBase::OwnerParam(int nItem) const {
  // An owner-data list stores no lParam per item, so the index itself identifies the row.
  if (IsOwnerData()) return nItem;
  LVITEMW item{};
  item.mask = LVIF_PARAM;
  item.iItem = nItem;
  // Unlike GetItemRecord, this goes through the window's current procedure and gets the lParam
  // that outside callers see, not the record pointer.
  return Send(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) ? item.lParam : 0;
}

void CListBase::SetErrorRowPredicate(std::function<bool(LPARAM)> isErrorRow) {
  m_fnIsErrorRow = std::move(isErrorRow);
  // The check matters: InvalidateRect with a null window would redraw every window on the desktop.
  if (HWND list = ListHwnd()) InvalidateRect(list, nullptr, TRUE);
}

void CListBase::SetColumnSeparators(bool bOn) {
  m_bColumnSeparators = bOn ? TRUE : FALSE;
  if (HWND list = ListHwnd()) InvalidateRect(list, nullptr, TRUE);
}

void CListBase::SetKeepIconLeft(bool bOn) {
  m_bKeepIconLeft = bOn ? TRUE : FALSE;
  if (HWND list = ListHwnd()) InvalidateRect(list, nullptr, TRUE);
}

void CListBase::SetColumnMenu(bool bOn) { m_nColumnMenu = bOn ? 1 : 0; }

void CListBase::SetColumnHideable(int nColumn, bool bHideable) {
  if (nColumn >= 0 && nColumn < GetLogicalColumnCount()) m_aColumnData[static_cast<size_t>(nColumn)]->bHideable = bHideable;
}

bool CListBase::IsColumnShown(int nColumn) const {
  if (nColumn < 0 || nColumn >= GetLogicalColumnCount()) return false;
  const COLUMN_DATA& column = *m_aColumnData[static_cast<size_t>(nColumn)];
  return column.bValid && column.bVisible;
}

void CListBase::SetColumnShownHandler(std::function<void(int, bool)> onShown) { m_fnColumnShown = std::move(onShown); }

void CListBase::SetColumnMenuChoices(std::function<std::vector<MenuChoice>()> choices, std::function<void(int)> onChosen) {
  m_fnMenuChoices = std::move(choices);
  m_fnMenuChoiceChosen = std::move(onChosen);
}

// The label tip reads negative indexes as no hovered cell and then keeps its last position.
void CListBase::ResetHoverCell() {
  m_nHoverItem = -1;
  m_nHoverSubItem = -1;
  m_nHoverFlags = 0;
}

// A registered message has an identifier that cannot collide with the list view's own messages; it
// is looked up once per process.
UINT CListBase::MouseRefreshMessage() {
  static const UINT message = RegisterWindowMessageW(L"ListBase.RefreshMousePosition");
  return message;
}

void CListBase::RefreshMousePosition() {
  ResetHoverCell();
  // Moving the cursor is a round trip to the display server: a refill that
  // inserts every row would pay it per row. One posted move serves the batch.
  if (m_bMouseRefreshPending || ListHwnd() == nullptr) return;
  m_bMouseRefreshPending = PostMessageW(ListHwnd(), MouseRefreshMessage(), 0, 0) != FALSE;
  // If the message could not be posted, the move is made directly rather than lost.
  if (!m_bMouseRefreshPending) MoveMouseOntoItself();
}

void CListBase::MoveMouseOntoItself() {
  // Cleared before the early return below, so that a failed move does not block later refreshes.
  m_bMouseRefreshPending = false;
  POINT cursor{};
  RECT list{};
  if (!GetCursorPos(&cursor) || !GetWindowRect(ListHwnd(), &list)) return;
  // Elsewhere nothing of the list's hover, tips or hot tracking depends on the move.
  if (PtInRect(&list, cursor)) SetCursorPos(cursor.x, cursor.y);
}

HWND CListBase::ListHwnd() const { return m_pListCtrl != nullptr ? m_pListCtrl->GetSafeHwnd() : nullptr; }

HWND CListBase::HeaderHwnd() const {
  return reinterpret_cast<HWND>(ListOwn(LVM_GETHEADER));
}

DWORD CListBase::ListStyle() const { return static_cast<DWORD>(GetWindowLongPtrW(ListHwnd(), GWL_STYLE)); }

bool CListBase::IsSelfSorting() const { return (ListStyle() & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) != 0; }

bool CListBase::IsOwnerData() const { return (ListStyle() & LVS_OWNERDATA) != 0; }

LRESULT CListBase::Send(UINT message, WPARAM wParam, LPARAM lParam) const {
  return SendMessageW(ListHwnd(), message, wParam, lParam);
}

// Calls the original list view procedure directly, bypassing handlers installed in front of it.
// Without a window or a saved procedure it returns 0, which HeaderHwnd passes on as a null handle.
LRESULT CListBase::ListOwn(UINT message, WPARAM wParam, LPARAM lParam) const {
  HWND list = ListHwnd();
  if (list == nullptr || m_pfnListViewProc == nullptr) return 0;
  return CallWindowProcW(m_pfnListViewProc, list, message, wParam, lParam);
}
