// The main window's results list: the extended list control with a bar drawn in
// the left half of each "% of folder" cell, the number in the right half, in the
// system's highlight colour (on a selected row in its text's colour), as long as
// the share, an info tip on the rows its owner gives one (a red row's reason), and
// the names of file rows in grey.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "listctrl/ListCtrlEx.h"

class CResultsList final : public CListCtrlEx {
 public:
  // The logical column whose cells get a bar, and the share (tenths of a per
  // cent, 0 to 1000) of the row at an index (the owner's rows by index: an owner-data list).
  void SetShareBars(int nColumn, std::function<unsigned(int row)> shareTenths);
  // The least width of a share cell's text room (without the list's cell margins)
  // in which the widest number fits beside its bar, in the font selected into `dc`.
  static int ShareTextRoom(HDC dc);
  // The tip of the row at an index; empty for a row without one. Asked when the
  // pointer comes to rest on a row, while the list has LVS_EX_INFOTIP.
  void SetRowTip(std::function<std::u16string(int row)> rowTip) { m_rowTip = std::move(rowTip); }
  // Which rows stand for files: their names are drawn in the system's grey text
  // colour (not on a selected row), so that a file is told from a folder at a glance.
  void SetFileRows(std::function<bool(int row)> isFile) { m_fnIsFile = std::move(isFile); }
  // The colour of a square drawn before a row's name (a file type's), or none.
  void SetSwatches(std::function<std::optional<COLORREF>(int row)> swatch) { m_fnSwatch = std::move(swatch); }

 protected:
  void DrawSubItemText(HDC dc, LVITEMW* item, LVCOLUMNW* column, RECT* rect) override;
  std::wstring GetToolTip(int nItem) override;

 private:
  int m_nShareColumn = -1;
  std::function<unsigned(int)> m_fnShareTenths;
  std::function<std::u16string(int)> m_rowTip;
  std::function<bool(int)> m_fnIsFile;
  std::function<std::optional<COLORREF>(int)> m_fnSwatch;
};
