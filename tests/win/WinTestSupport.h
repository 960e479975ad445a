// What only the window-layer tests share, beside the common GUI test support.
#pragma once

#include <windows.h>

#include "tests/support/GuiTest_win.h"

// A class of the window layer, registered once by the test program.
inline constexpr wchar_t kTestWindowClass[] = L"TallyraWinTest";

// A message the tests send to make a handler act (and, in the boundary tests, throw).
inline constexpr UINT kActMessage = WM_APP + 1;
