// The one application object of the process.
#include "win/App.h"

#include "win/Boundary.h"

CWinApp* CWinApp::s_pCurrent = nullptr;

CWinApp::CWinApp() { s_pCurrent = this; }

CWinApp::~CWinApp() {
  if (s_pCurrent == this) s_pCurrent = nullptr;
}

int CWinApp::Run(HINSTANCE instance) {
  m_hInstance = instance;
  try {
    InitInstance();
  } catch (...) {
    // Start-up and the last steps run outside any window procedure: the same boundary holds here.
    win::AnswerException(nullptr, 0);
    return 1;
  }
  return 0;
}
