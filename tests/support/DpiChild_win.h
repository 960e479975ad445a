// Pixel tests at another DPI: the system reads its DPI once per process, so a
// test program runs a filtered copy of itself while the registry asks for it.
#pragma once

#include <string>

namespace testing_win {

// The screen's DPI as this process sees it.
int ScreenDpi();

// In a child started by RunSelfAtDpi: the DPI it was asked for; 0 in any other process.
int AskedDpi();

// Runs this test program again with `--gtest_filter=filter` while
// HKCU\Control Panel\Desktop\LogPixels is `dpi` (put back afterwards) and
// returns its exit code; -1 when it could not start, -2 when it hung.
int RunSelfAtDpi(int dpi, const std::wstring& filter);

}  // namespace testing_win
