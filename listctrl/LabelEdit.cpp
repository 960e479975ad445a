// The label editor's view of the keys and of its own placement.
#include "listctrl/LabelEdit.h"

#include <commctrl.h>

#include "listctrl/ListBase.h"
#include "win/ListCtrl.h"

bool CLabelEdit::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_KEYDOWN:
      // Escape ends the edit without taking the text; the key still does its usual work.
      if (wParam == VK_ESCAPE) m_pListBase->m_bEditCancelled = true;
      return false;
    case WM_WINDOWPOSCHANGING: {
      result = DefaultProc(message, wParam, lParam);
      auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
      if (pos == nullptr || (pos->flags & SWP_NOMOVE) || !m_pListBase->m_bKeepIconLeft ||
          !m_pListBase->IsItemColumnMoved() || m_pListBase->m_nEditItem < 0) {
        return true;
      }
      RECT label{LVIR_LABEL, 0, 0, 0};
      HWND list = m_pListBase->m_pListCtrl->GetSafeHwnd();
      if (SendMessageW(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(m_pListBase->m_nEditItem),
                       reinterpret_cast<LPARAM>(&label))) {
        pos->x = label.left;
      }
      return true;
    }
    default:
      return false;
  }
}
