// The resize layout applied to a dialog's controls: the geometry is read from
// the windows once, and every later size change moves and sizes them.
#pragma once

#include <windows.h>

#include <span>

#include "app/DialogLayout.h"

class CDialogLayout {
 public:
  // Records the client rectangle and each rule's control rectangle (in client
  // coordinates) as they are now; forgets an earlier recording.
  void LayoutInit(HWND dialog, std::span<const LayoutRule> rules);
  // Places every control for the dialog's present client size; nothing before LayoutInit.
  void LayoutResize();

  const DialogLayout& Engine() const { return m_engine; }

 private:
  HWND m_hDialog = nullptr;
  DialogLayout m_engine;
};
