// The label tip: a tooltip that shows a cell's whole text exactly over a cell too narrow for it.
#pragma once

#include "win/ToolTipCtrl.h"

class CListBase;

class CLabelTipCtrl : public CToolTipCtrl {
 public:
  explicit CLabelTipCtrl(CListBase* pListBase) : m_pListBase(pListBase) {}

 private:
  CListBase* m_pListBase;
};
