// Reading a repainted window back into memory.
#include "tests/listctrl/ListPixels.h"

#include <algorithm>
#include <cstring>

#include "win/Handles.h"

namespace {

// Right and bottom are exclusive, so on a 10 by 10 picture {-5, 0, 20, 10} becomes {0, 0, 10, 10}.
// An area wholly outside comes back with its edges crossed, and the pixel loops then run zero
// times.
RECT Clip(RECT area, int width, int height) {
  area.left = std::max<LONG>(area.left, 0);
  area.top = std::max<LONG>(area.top, 0);
  area.right = std::min<LONG>(area.right, width);
  area.bottom = std::min<LONG>(area.bottom, height);
  return area;
}

}  // namespace

// Does no range check: x and y must lie inside the picture, which is why the methods taking an
// area clip it first. Red and blue change places, as COLORREF keeps red in the low byte:
// 0x00FF8000 gives RGB(255, 128, 0).
COLORREF CPixels::At(int x, int y) const {
  const uint32_t value = bits[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  return RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

int CPixels::Count(RECT area, COLORREF colour) const {
  area = Clip(area, width, height);
  int count = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) count += At(x, y) == colour ? 1 : 0;
  }
  return count;
}

int CPixels::CountOther(RECT area, COLORREF colour) const {
  area = Clip(area, width, height);
  int count = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) count += At(x, y) != colour ? 1 : 0;
  }
  return count;
}

RECT CPixels::Ink(RECT area, COLORREF background) const {
  area = Clip(area, width, height);
  // Starts inside out so that the first differing pixel sets all four edges: a lone one at (3, 2)
  // gives {3, 2, 4, 3}.
  RECT ink{area.right, area.bottom, area.left, area.top};
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (At(x, y) == background) continue;
      ink.left = std::min<LONG>(ink.left, x);
      ink.top = std::min<LONG>(ink.top, y);
      ink.right = std::max<LONG>(ink.right, x + 1);
      ink.bottom = std::max<LONG>(ink.bottom, y + 1);
    }
  }
  if (ink.left >= ink.right) return RECT{};
  return ink;
}

// Pictures of different sizes never match, even where `area` fits both; one clip therefore serves
// both.
bool CPixels::SameAs(const CPixels& other, RECT area) const {
  if (other.width != width || other.height != height) return false;
  area = Clip(area, width, height);
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (At(x, y) != other.At(x, y)) return false;
    }
  }
  return true;
}

CPixels CaptureClient(HWND window) {
  CPixels pixels;
  InvalidateRect(window, nullptr, TRUE);
  // Paints at once, without waiting for the message loop, so the copy below sees the new content.
  UpdateWindow(window);
  RECT client{};
  GetClientRect(window, &client);
  pixels.width = client.right;
  pixels.height = client.bottom;
  if (pixels.width <= 0 || pixels.height <= 0) return pixels;

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = pixels.width;
  info.bmiHeader.biHeight = -pixels.height;  // top-down
  info.bmiHeader.biPlanes = 1;
  // At 32 bits a row has no padding, so a single memcpy can take the whole picture.
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  CWindowDC source = CWindowDC::Client(window);
  CScopedBitmap dib(CreateDIBSection(source.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  CScopedDC memory(CreateCompatibleDC(source.Get()));
  if (!dib || !memory || bits == nullptr) return pixels;
  {
    CSelectObject select(memory.Get(), dib.Get());
    BitBlt(memory.Get(), 0, 0, pixels.width, pixels.height, source.Get(), 0, 0, SRCCOPY);
    // GDI may batch the BitBlt; it must be finished before the bitmap's memory is read directly.
    GdiFlush();
  }
  // `bits` points into memory that goes with the bitmap, so the picture needs its own copy.
  pixels.bits.resize(static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height));
  std::memcpy(pixels.bits.data(), bits, pixels.bits.size() * sizeof(uint32_t));
  return pixels;
}
