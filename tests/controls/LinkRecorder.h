// Records what the link controls hand to the shell instead of opening it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "controls/HyperlinkStatic.h"

struct ShellOpen {
  HWND owner;
  std::wstring operation;
  std::wstring file;
  bool noParameters;
  bool noDirectory;
  INT show;
};

class CLinkRecorder {
 public:
  CLinkRecorder();
  ~CLinkRecorder();
  CLinkRecorder(const CLinkRecorder&) = delete;
  CLinkRecorder& operator=(const CLinkRecorder&) = delete;

  static std::vector<ShellOpen>& Opens();

 private:
  CHyperlinkStatic::LinkOpener m_pfnPrevious;
};

// A left click at a client point of a control, as the mouse would send it.
void ClickAt(HWND control, POINT point);
