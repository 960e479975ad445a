// The one application object of the process.
#include "win/App.h"

CWinApp* CWinApp::s_pCurrent = nullptr;

CWinApp::CWinApp() { s_pCurrent = this; }

CWinApp::~CWinApp() {
  if (s_pCurrent == this) s_pCurrent = nullptr;
}

int CWinApp::Run(HINSTANCE instance) {
  m_hInstance = instance;
  InitInstance();
  return 0;
}
