// The results list: the extended list control with a bar drawn in the
// "% of folder" cells, in the system's highlight colour, as long as the share.
#pragma once

#include <windows.h>

#include <functional>

#include "listctrl/ListCtrlEx.h"

class CResultsList : public CListCtrlEx {
 public:
  // The logical column whose cells get a bar, and the share (tenths of a per
  // cent, 0 to 1000) of the row with the owner's item data.
  void SetShareBars(int nColumn, std::function<unsigned(LPARAM itemData)> shareTenths);

 protected:
  void DrawSubItemText(HDC dc, LVITEMW* item, LVCOLUMNW* column, RECT* rect) override;

 private:
  int m_nShareColumn = -1;
  std::function<unsigned(LPARAM)> m_fnShareTenths;
};
