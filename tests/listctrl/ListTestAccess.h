// The list control's state that nothing on screen shows, read by its tests only.
#pragma once

#include <windows.h>

#include <list>
#include <utility>

#include "listctrl/ListBase.h"
#include "listctrl/LabelEdit.h"
#include "listctrl/LabelTipCtrl.h"

class CListBaseTestAccess {
 public:
  // The cell under the mouse as the control tracks it ({-1, -1}: none), and whether it asked for a leave message.
  static std::pair<int, int> HoverCell(const CListBase& list) { return {list.m_nHoverItem, list.m_nHoverSubItem}; }
  static bool TracksMouseLeave(const CListBase& list) { return list.m_bTrackingMouse; }
  // The label tip's window and whether the control means it to show.
  static HWND LabelTip(const CListBase& list) { return list.m_pLabelTip ? list.m_pLabelTip->GetSafeHwnd() : nullptr; }
  static bool LabelTipWanted(const CListBase& list) { return list.m_bShowLabelTip != FALSE; }
  // The item being edited (-1: none) and the editor window the control has subclassed.
  static int EditItem(const CListBase& list) { return list.m_nEditItem; }
  static HWND Editor(const CListBase& list) { return list.m_pLabelEdit ? list.m_pLabelEdit->GetSafeHwnd() : nullptr; }
  // The older header's arrow images: index of the up or the down arrow in the header's image list.
  static int SortArrowImage(const CListBase& list, bool up) { return up ? list.m_nSortUpImage : list.m_nSortDownImage; }
  // The rows the control remembers as painted selected.
  static std::list<int> RowsPaintedSelected(const CListBase& list) { return list.m_lstSelectedItems; }
  // The last cache hint of an owner-data list.
  static std::pair<int, int> CacheHint(const CListBase& list) { return {list.m_nCacheFrom, list.m_nCacheTo}; }
  // The control's own handling of extended-style bits the list view does not get.
  static bool InfoTips(const CListBase& list) { return list.m_bInfoTips; }
  static bool LabelTips(const CListBase& list) { return list.m_bLabelTips; }
  static bool EmulatesHotCursor(const CListBase& list) { return list.m_hCursor != nullptr; }
  // A sort of the owner's is running (the tips wait).
  static bool Sorting(const CListBase& list) { return !list.m_bNotSorting; }
  // The check box of a row, in client coordinates.
  static bool StateIconRect(CListBase& list, int item, RECT& rect) { return list.GetStateIconRect(item, rect); }
};
