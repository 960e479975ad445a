// A thin wrapper of a report-view list control: the list-view messages as member
// functions. Bound to a dialog's control (CDialog::BindControl) or made with
// CreateEx, its messages pass through the object, so a derived class can
// intercept what these functions send.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "win/Wnd.h"

class CListCtrl : public CWnd {
 public:
  int GetItemCount() const;
  std::u16string GetItemText(int item, int subItem) const;
  bool SetItemText(int item, int subItem, const std::u16string& text);
  // Inserts a row with its first-column text and item data, image -1, state 0;
  // returns its index or -1.
  int InsertItem(int item, const std::u16string& text, LPARAM data = 0);
  bool DeleteAllItems();
  LPARAM GetItemData(int item) const;
  bool SetItemData(int item, LPARAM data);
  bool SortItems(PFNLVCOMPARE compare, LPARAM parameter);

  int InsertColumn(int column, const std::u16string& heading, int format, int width);
  bool SetColumnWidth(int column, int width);
  DWORD SetExtendedStyle(DWORD style);
  int ClientWidth() const;
};
