// The application object: one per process, constructed before the entry point
// runs; InitInstance holds the program's whole life.
#pragma once

#include <windows.h>

class CWinApp {
 public:
  CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;
  virtual ~CWinApp();

  // Returns false to end the program without a message loop of its own.
  virtual BOOL InitInstance() { return FALSE; }

  // Called by the entry point; runs InitInstance and returns the exit code (1
  // when an exception left it: reported as win/Boundary.h says).
  int Run(HINSTANCE instance);

  static CWinApp* Current() { return s_pCurrent; }

  HINSTANCE m_hInstance = nullptr;

 private:
  static CWinApp* s_pCurrent;
};
