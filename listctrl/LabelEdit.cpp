// The label editor's view of the keys and of its own placement.
#include "listctrl/LabelEdit.h"

#include <commctrl.h>

#include "listctrl/ListBase.h"
#include "win/ListCtrl.h"

using win::Answer;

Answer CLabelEdit::OnWindowMessage(const win::Message& message) {
  switch (message.id) {
    case WM_KEYDOWN: return win::Crack<WM_KEYDOWN>(message, this, &CLabelEdit::OnKeyDown);
    case WM_WINDOWPOSCHANGING: return win::Crack<WM_WINDOWPOSCHANGING>(message, this, &CLabelEdit::OnWindowPosChanging);
    default: return Answer::NotMine();
  }
}

Answer CLabelEdit::OnKeyDown(UINT key, UINT, UINT) {
  if (key != VK_ESCAPE) return Answer::NotMine();
  // Escape ends the edit without taking the text; the key still does its usual work.
  m_pListBase->m_bEditCancelled = true;
  return Answer::HandledAlsoDefault();
}

Answer CLabelEdit::OnWindowPosChanging(WINDOWPOS& pos) {
  const LRESULT result = DefaultProc(WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  if ((pos.flags & SWP_NOMOVE) || !m_pListBase->m_bKeepIconLeft || !m_pListBase->IsItemColumnMoved() ||
      m_pListBase->m_nEditItem < 0) {
    return Answer::Handled(result);
  }
  RECT label{LVIR_LABEL, 0, 0, 0};
  HWND list = m_pListBase->m_pListCtrl->GetSafeHwnd();
  if (SendMessageW(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(m_pListBase->m_nEditItem),
                   reinterpret_cast<LPARAM>(&label))) {
    pos.x = label.left;
  }
  return Answer::Handled(result);
}
