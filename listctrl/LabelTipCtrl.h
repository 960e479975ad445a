// The label tip: a tooltip that shows a cell's whole text exactly over a cell
// too narrow for it, its top-left corner on the cell's label and its bottom on
// the cell's bottom. It is transparent to the mouse: the list under it keeps
// seeing the moves and clicks.
#pragma once

#include <windows.h>

#include <string>

#include "win/ToolTipCtrl.h"

class CListBase;

class CLabelTipCtrl : public CToolTipCtrl {
 public:
  explicit CLabelTipCtrl(CListBase* pListBase) : m_pListBase(pListBase) {}
  ~CLabelTipCtrl() override;

  // Makes the tip window owned by `list`, from a copy of the system tooltip
  // class without the drop shadow when that can be registered. False when no
  // window was made (the list then works without label tips).
  bool CreateFor(HWND list, bool bComCtl6);

  // Widens the margins for a sub-item cell, restores them for the item column.
  void FitMarginsTo(int nSubItem);
  // The tip has been refreshed for the cell it shows.
  void MarkUpdated() { m_bUpdated = true; }
  bool IsUpdated() const { return m_bUpdated; }

  std::wstring m_strClassName;
  RECT m_rcDefaultMargin{};
  int m_nYOffset = 0;
  CListBase* m_pListBase;
  bool m_bMarginChanged = false;
  POINT m_ptLast{-1, -1};
  bool m_bTrackingLeave = false;
  bool m_bUpdated = false;
  int m_nLastItem = -1;
  int m_nLastSubItem = -1;

 protected:
  win::Answer OnWindowMessage(const win::Message& message) override;

 private:
  win::Answer OnMouseMove(UINT keys, POINT point);
  win::Answer OnMouseLeave();
  win::Answer OnWindowPosChanging(WINDOWPOS& pos);
  // Moves a placement the tooltip chose onto the hovered cell's label.
  void PlaceOverCell(WINDOWPOS& pos);
};
