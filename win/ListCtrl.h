// A thin wrapper of a report-view list control bound to a dialog item.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

class CListCtrl {
 public:
  void Attach(HWND hwnd) { m_hWnd = hwnd; }
  HWND GetSafeHwnd() const { return m_hWnd; }

  int GetItemCount() const;
  std::u16string GetItemText(int item, int subItem) const;
  bool SetItemText(int item, int subItem, const std::u16string& text);
  // Inserts a row with its first-column text, image -1, state 0; returns its index or -1.
  int InsertItem(int item, const std::u16string& text);
  bool DeleteAllItems();
  LPARAM GetItemData(int item) const;
  bool SetItemData(int item, LPARAM data);
  bool SortItems(PFNLVCOMPARE compare, LPARAM parameter);

  int InsertColumn(int column, const std::u16string& heading, int format, int width);
  bool SetColumnWidth(int column, int width);
  DWORD SetExtendedStyle(DWORD style);
  void ModifyStyle(DWORD remove, DWORD add);
  int ClientWidth() const;

 private:
  HWND m_hWnd = nullptr;
};
