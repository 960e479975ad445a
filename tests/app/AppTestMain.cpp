// Test entry point of the in-process window tests: one application object
// with known interface texts, and the common controls the program registers.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include "app/TallyraApp.h"

namespace {
CTallyraApp theApp;
}

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  INITCOMMONCONTROLSEX icc{sizeof(icc), 0xFF};
  InitCommonControlsEx(&icc);
  theApp.m_hInstance = GetModuleHandleW(nullptr);
  return RUN_ALL_TESTS();
}
