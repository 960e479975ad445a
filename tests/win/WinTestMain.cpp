// Test entry point of the window-layer tests: the common controls and the test window class.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include "tests/win/WinTestSupport.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  if (!CWnd::RegisterWindowClass(kTestWindowClass)) return 2;
  return RUN_ALL_TESTS();
}
