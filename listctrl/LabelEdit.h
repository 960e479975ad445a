// The in-place label editor: subclasses the list view's edit control while a label is edited.
#pragma once

#include "win/Wnd.h"

class CListBase;

class CLabelEdit : public CWnd {
 public:
  explicit CLabelEdit(CListBase* pListBase) : m_pListBase(pListBase) {}

 private:
  CListBase* m_pListBase;
};
