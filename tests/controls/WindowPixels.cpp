// Copying a window's surface into memory.
#include "tests/controls/WindowPixels.h"

#include <algorithm>
#include <cstring>

#include "win/Handles.h"

namespace {

// Keeps the scans below inside the picture, as At does not check its coordinates. An area beyond
// the picture can come out inverted, and the loops then visit no pixel.
RECT Clip(RECT area, int width, int height) {
  area.left = std::max<LONG>(area.left, 0);
  area.top = std::max<LONG>(area.top, 0);
  area.right = std::min<LONG>(area.right, width);
  area.bottom = std::min<LONG>(area.bottom, height);
  return area;
}

CWindowPixels Capture(const CWindowDC& source, int width, int height) {
  CWindowPixels pixels;
  pixels.width = width;
  pixels.height = height;
  if (width <= 0 || height <= 0 || !source) return pixels;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  // At relies on this row order when it computes y * width + x.
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const CScopedBitmap dib(CreateDIBSection(source.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  const CScopedDC memory(CreateCompatibleDC(source.Get()));
  if (!dib || !memory || bits == nullptr) return pixels;
  {
    const CSelectObject select(memory.Get(), dib.Get());
    BitBlt(memory.Get(), 0, 0, width, height, source.Get(), 0, 0, SRCCOPY);
    // GDI may batch the copy; without the flush, the memory read below could miss it.
    GdiFlush();
  }
  // Rows of 32-bit pixels have no padding, so one copy takes them all. It must come before dib
  // goes, which owns the memory.
  pixels.bits.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  std::memcpy(pixels.bits.data(), bits, pixels.bits.size() * sizeof(uint32_t));
  return pixels;
}

}  // namespace

// Red and blue trade places: pure blue is stored as 0x000000FF, while RGB(0, 0, 255) is
// 0x00FF0000.
COLORREF CWindowPixels::At(int x, int y) const {
  const uint32_t value = bits[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  return RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

int CWindowPixels::Count(RECT area, COLORREF colour) const {
  area = Clip(area, width, height);
  int count = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) count += At(x, y) == colour ? 1 : 0;
  }
  return count;
}

RECT CWindowPixels::Where(RECT area, COLORREF colour) const {
  area = Clip(area, width, height);
  // Starts inside out so that the first match sets every edge. A 10 by 10 area begins as {10, 10,
  // 0, 0}; one match at (5, 3) gives {5, 3, 6, 4}, right and bottom being exclusive.
  RECT found{area.right, area.bottom, area.left, area.top};
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (At(x, y) != colour) continue;
      found.left = std::min<LONG>(found.left, x);
      found.top = std::min<LONG>(found.top, y);
      found.right = std::max<LONG>(found.right, x + 1);
      found.bottom = std::max<LONG>(found.bottom, y + 1);
    }
  }
  if (found.left >= found.right) return RECT{};
  return found;
}

CWindowPixels CaptureWindow(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  // The rectangle is in screen coordinates, so only its differences give the size.
  return Capture(CWindowDC::Whole(window), rect.right - rect.left, rect.bottom - rect.top);
}

CWindowPixels CaptureClientArea(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return Capture(CWindowDC::Client(window), client.right, client.bottom);
}
