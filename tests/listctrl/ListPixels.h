// What a window shows, read back in pixels: the client area is repainted for
// real (erase, paint, owner draw) and copied out of the window's surface.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

struct CPixels {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> bits;  // 0x00RRGGBB, top-down

  COLORREF At(int x, int y) const;
  // Pixels inside `area` (clipped to the picture) of exactly `colour`.
  int Count(RECT area, COLORREF colour) const;
  // Pixels inside `area` that differ from `colour`.
  int CountOther(RECT area, COLORREF colour) const;
  // The smallest rectangle holding every pixel of `area` that differs from `background`; empty when none.
  RECT Ink(RECT area, COLORREF background) const;
  // The pixels of `area` are the same in both pictures.
  bool SameAs(const CPixels& other, RECT area) const;
};

// Repaints the client area of `window` (erasing) and reads it back.
CPixels CaptureClient(HWND window);
