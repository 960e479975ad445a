// What a window shows, read back in pixels from its surface.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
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
  // The smallest rectangle of the pixels of `area` that are exactly `colour`; empty when none.
  RECT Where(RECT area, COLORREF colour) const;
  // The smallest rectangle holding every pixel of `area` that differs from `background`; empty when none.
  RECT Ink(RECT area, COLORREF background) const;
  // The pixels of `area` are the same in both pictures.
  bool SameAs(const CPixels& other, RECT area) const;
};

// As the window stands (nothing is repainted first, so a test sees what the
// last painting left): the whole window, frame included, relative to its
// top-left corner; or the client area only.
CPixels CaptureWindow(HWND window);
CPixels CaptureClientArea(HWND window);
// The client area repainted for real first (erase, paint, owner draw).
CPixels CaptureClient(HWND window);
// What `draw` paints on a `width` x `height` bitmap of the screen's format, filled with `background` first.
CPixels CaptureDrawing(int width, int height, COLORREF background, const std::function<void(HDC)>& draw);
