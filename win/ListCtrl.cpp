// List-view messages behind the CListCtrl wrapper.
#include "win/ListCtrl.h"

#include <optional>
#include <string>

#include "core/WideText.h"
#include "win/GrowingText.h"

// Reads and changes a list-view control by sending messages to m_hWnd, with arguments packed into
// zeroed LVITEMW or LVCOLUMNW records on the stack. Nothing is cached here, so results reflect the
// control's state at the time of the call. Rows are addressed by their current index, which
// inserting and sorting can shift; the item data stays with its row.
int CListCtrl::GetItemCount() const { return static_cast<int>(SendMessageW(m_hWnd, LVM_GETITEMCOUNT, 0, 0)); }

std::u16string CListCtrl::GetItemText(int item, int subItem) const {
  const std::optional<std::wstring> text = ReadGrowingText([&](wchar_t* buffer, size_t size) {
    LVITEMW lvi{};
    lvi.iSubItem = subItem;
    lvi.pszText = buffer;
    lvi.cchTextMax = static_cast<int>(size);
    // The row travels in wParam, so the record needs only the subitem and the buffer.
    SendMessageW(m_hWnd, LVM_GETITEMTEXTW, item, reinterpret_cast<LPARAM>(&lvi));
    return true;
  });
  return U(text->c_str());
}

bool CListCtrl::SetItemText(int item, int subItem, const std::u16string& text) {
  LVITEMW lvi{};
  lvi.iSubItem = subItem;
  lvi.pszText = const_cast<wchar_t*>(W(text));
  return SendMessageW(m_hWnd, LVM_SETITEMTEXTW, item, reinterpret_cast<LPARAM>(&lvi)) != 0;
}

int CListCtrl::InsertItem(int item, const std::u16string& text, LPARAM data) {
  LVITEMW lvi{};
  // The control reads only the fields the mask names.
  lvi.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_STATE | LVIF_PARAM;
  lvi.iItem = item;
  lvi.pszText = const_cast<wchar_t*>(W(text));
  // -1 is I_IMAGECALLBACK: the control asks its parent for the image through LVN_GETDISPINFO.
  lvi.iImage = -1;
  lvi.lParam = data;
  return static_cast<int>(SendMessageW(m_hWnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&lvi)));
}

bool CListCtrl::DeleteAllItems() { return SendMessageW(m_hWnd, LVM_DELETEALLITEMS, 0, 0) != 0; }

LPARAM CListCtrl::GetItemData(int item) const {
  // Zeroed first, so a row that can't be read gives 0, the same as stored data of 0.
  LVITEMW lvi{};
  lvi.mask = LVIF_PARAM;
  lvi.iItem = item;
  SendMessageW(m_hWnd, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&lvi));
  return lvi.lParam;
}

bool CListCtrl::SetItemData(int item, LPARAM data) {
  LVITEMW lvi{};
  lvi.mask = LVIF_PARAM;
  lvi.iItem = item;
  lvi.lParam = data;
  return SendMessageW(m_hWnd, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&lvi)) != 0;
}

bool CListCtrl::SortItems(PFNLVCOMPARE compare, LPARAM parameter) {
  // The callback receives the item data of two rows, not their indexes, with `parameter` third.
  return SendMessageW(m_hWnd, LVM_SORTITEMS, parameter, reinterpret_cast<LPARAM>(compare)) != 0;
}

int CListCtrl::InsertColumn(int column, const std::u16string& heading, int format, int width) {
  LVCOLUMNW lvc{};
  lvc.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
  lvc.fmt = format;
  lvc.cx = width;
  lvc.pszText = const_cast<wchar_t*>(W(heading));
  lvc.iSubItem = column;
  return static_cast<int>(SendMessageW(m_hWnd, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&lvc)));
}

bool CListCtrl::SetColumnWidth(int column, int width) {
  return SendMessageW(m_hWnd, LVM_SETCOLUMNWIDTH, column, MAKELPARAM(width, 0)) != 0;
}

DWORD CListCtrl::SetExtendedStyle(DWORD style) {
  // A zero mask in wParam replaces the whole extended style, so pass every bit to keep; the
  // previous style comes back.
  return static_cast<DWORD>(SendMessageW(m_hWnd, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, style));
}

int CListCtrl::ClientWidth() const {
  RECT rc{};
  GetClientRect(m_hWnd, &rc);
  return rc.right - rc.left;
}
