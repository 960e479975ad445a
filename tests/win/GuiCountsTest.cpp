// The leak check of the GUI tests catches a leak of every kind of GDI and USER
// object, and lets a scenario that frees what it makes pass.
#include <windows.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/win/WinTestSupport.h"

namespace {

struct Leak {
  const char* kind;
  // Instead of freeing the object, it adds the release to `cleanup`. The caller decides when that
  // runs, so one recipe serves both the leaking and the clean test.
  std::function<void(std::vector<std::function<void()>>& cleanup)> make;  // leaves one object behind
};

const std::vector<Leak>& Leaks() {
  static const std::vector<Leak> leaks = {
      {"brush",
       [](auto& cleanup) {
         HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
         cleanup.push_back([brush] { DeleteObject(brush); });
       }},
      {"font",
       [](auto& cleanup) {
         HFONT font = CreateFontW(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
         cleanup.push_back([font] { DeleteObject(font); });
       }},
      {"window",
       [](auto& cleanup) {
         HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
         cleanup.push_back([window] { DestroyWindow(window); });
       }},
      {"menu",
       [](auto& cleanup) {
         HMENU menu = CreatePopupMenu();
         cleanup.push_back([menu] { DestroyMenu(menu); });
       }},
      {"icon",
       [](auto& cleanup) {
         // LoadIconW returns a shared icon that the caller does not own. The copy is a separate
         // icon, and it must be destroyed.
         HICON icon = CopyIcon(LoadIconW(nullptr, IDI_APPLICATION));
         cleanup.push_back([icon] { DestroyIcon(icon); });
       }},
      {"accelerator table",
       [](auto& cleanup) {
         ACCEL accel{FVIRTKEY, 'A', 1};
         HACCEL table = CreateAcceleratorTableW(&accel, 1);
         cleanup.push_back([table] { DestroyAcceleratorTable(table); });
       }},
  };
  return leaks;
}

// If counting failed and gave 0 each time, the growth check would pass for any scenario.
TEST(GuiCounts, AreRealCounts) {
  const GuiCounts counts = CountGuiObjects();
  EXPECT_GT(counts.gdi, 0);
  EXPECT_GT(counts.user, 0);
}

TEST(GuiCounts, ALeakOfEveryKindIsCaught) {
  for (const Leak& leak : Leaks()) {
    SCOPED_TRACE(leak.kind);
    std::vector<std::function<void()>> cleanup;
    // Passes only if the check fails exactly once, non-fatally, with this text in its message.
    // `cleanup` lives outside the scenario, so the objects of all its runs are still alive when
    // they are counted.
    EXPECT_NONFATAL_FAILURE(ExpectNoGuiGrowth([&] { leak.make(cleanup); }), "CountGuiObjects()");
    // Frees what was leaked on purpose, so the next kind starts without leftovers.
    for (const auto& free : cleanup) free();
  }
}

TEST(GuiCounts, WhatIsFreedAgainPasses) {
  for (const Leak& leak : Leaks()) {
    SCOPED_TRACE(leak.kind);
    ExpectNoGuiGrowth([&] {
      // Inside the scenario this time: each run frees its own object before the counts are
      // compared.
      std::vector<std::function<void()>> cleanup;
      leak.make(cleanup);
      for (const auto& free : cleanup) free();
    });
  }
}

}  // namespace
