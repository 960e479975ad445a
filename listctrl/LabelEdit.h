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
  win::Answer OnWindowMessage(const win::Message& message) override;

 private:
  win::Answer OnKeyDown(UINT key, UINT repeat, UINT flags);
  win::Answer OnWindowPosChanging(WINDOWPOS& pos);

  CListBase* m_pListBase;
};
