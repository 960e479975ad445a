// The in-place label editor: subclasses the list view's edit control while a
// label is edited, notes Escape as a cancelled edit, and keeps the editor over
// the item's label when the item's icons stay left of a moved item column.
#pragma once

#include "win/Wnd.h"

class CListBase;

class CLabelEdit : public CWnd {
 public:
  explicit CLabelEdit(CListBase* pListBase) : m_pListBase(pListBase) {}

 protected:
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  CListBase* m_pListBase;
};
