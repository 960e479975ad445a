// What a window shows, read back in pixels from its surface as it stands
// (nothing is repainted first, so a test sees what the last painting left).
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

struct CWindowPixels {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> bits;  // 0x00RRGGBB, top-down

  COLORREF At(int x, int y) const;
  int Count(RECT area, COLORREF colour) const;
  // The smallest rectangle of the pixels of `area` that are exactly `colour`; empty when none.
  RECT Where(RECT area, COLORREF colour) const;
};

// The whole window, frame included; coordinates relative to its top-left corner.
CWindowPixels CaptureWindow(HWND window);
// The client area only.
CWindowPixels CaptureClientArea(HWND window);
