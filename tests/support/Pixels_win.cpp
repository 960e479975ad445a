// Copying a window's surface into memory.
#include "tests/support/Pixels_win.h"

#include <algorithm>
#include <cstring>

#include "win/Handles.h"

namespace {

// Every capture goes through ReadThroughDib, which lets a callback draw on a memory device context
// and copies the result into a CPixels. For a window the callback is a BitBlt from its own device
// context; for CaptureDrawing it is the caller's drawing over a filled background. The queries on
// CPixels then scan an area that Clip has first cut to the picture, reading each pixel through At.
// An area wholly outside the picture leaves Clip with sides that meet or are reversed, so the
// scanning loops do not run.
RECT Clip(RECT area, int width, int height) {
  area.left = std::max<LONG>(area.left, 0);
  area.top = std::max<LONG>(area.top, 0);
  area.right = std::min<LONG>(area.right, width);
  area.bottom = std::min<LONG>(area.bottom, height);
  return area;
}

// Copies `width` x `height` pixels through a 32-bit DIB: `paint` draws on the
// DIB's memory device context, then its bits are read.
CPixels ReadThroughDib(HDC reference, int width, int height, const std::function<void(HDC)>& paint) {
  CPixels pixels;
  pixels.width = width;
  pixels.height = height;
  if (width <= 0 || height <= 0 || reference == nullptr) return pixels;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  // A negative height puts row 0 first in memory, the order in which At indexes; a positive one
  // would store the picture bottom row first.
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const CScopedBitmap dib(CreateDIBSection(reference, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  const CScopedDC memory(CreateCompatibleDC(reference));
  if (!dib || !memory || bits == nullptr) return pixels;
  {
    // The block ends the selection before `memory` and `dib` are destroyed, because GDI does not
    // delete a bitmap that is still selected into a device context.
    const CSelectObject select(memory.Get(), dib.Get());
    paint(memory.Get());
    // GDI may batch drawing calls, so they must be flushed before the DIB's memory is read
    // directly.
    GdiFlush();
  }
  pixels.bits.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  // Rows of 32-bit pixels need no padding, so one copy takes the whole picture: 3 x 2 pixels are 6
  // values, 24 bytes.
  std::memcpy(pixels.bits.data(), bits, pixels.bits.size() * sizeof(uint32_t));
  return pixels;
}

CPixels Capture(const CWindowDC& source, int width, int height) {
  if (!source) return ReadThroughDib(nullptr, width, height, [](HDC) {});
  return ReadThroughDib(source.Get(), width, height,
                        [&](HDC memory) { BitBlt(memory, 0, 0, width, height, source.Get(), 0, 0, SRCCOPY); });
}

// The bounds of the pixels of `area` for which `take` holds; empty when none.
template <typename Take>
RECT Bounds(const CPixels& pixels, RECT area, Take take) {
  area = Clip(area, pixels.width, pixels.height);
  // Starts inside out so that the first hit sets all four sides: in a 10 x 10 area a hit at (3, 4)
  // gives {3, 4, 4, 5}. Right and bottom are exclusive, hence the + 1 below.
  RECT found{area.right, area.bottom, area.left, area.top};
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (!take(pixels.At(x, y))) continue;
      found.left = std::min<LONG>(found.left, x);
      found.top = std::min<LONG>(found.top, y);
      found.right = std::max<LONG>(found.right, x + 1);
      found.bottom = std::max<LONG>(found.bottom, y + 1);
    }
  }
  if (found.left >= found.right) return RECT{};
  return found;
}

}  // namespace

COLORREF CPixels::At(int x, int y) const {
  // The DIB keeps red in the high byte of the three and COLORREF keeps it in the low one, so the
  // channels are swapped: 0x00FF8000 becomes RGB(255, 128, 0), which is 0x000080FF. The unused top
  // byte is dropped.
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
  const RECT clipped = Clip(area, width, height);
  // A side that Clip reversed counts as 0: columns 20 to 30 of a picture 10 wide become 20 to 10.
  // Without this, two negative sides would multiply to a positive total.
  const int all = std::max<LONG>(clipped.right - clipped.left, 0) * std::max<LONG>(clipped.bottom - clipped.top, 0);
  return all - Count(area, colour);
}

RECT CPixels::Where(RECT area, COLORREF colour) const {
  return Bounds(*this, area, [colour](COLORREF seen) { return seen == colour; });
}

RECT CPixels::Ink(RECT area, COLORREF background) const {
  return Bounds(*this, area, [background](COLORREF seen) { return seen != background; });
}

bool CPixels::SameAs(const CPixels& other, RECT area) const {
  // Sizes are compared first because both pictures are then read at the same coordinates. An area
  // with no pixels inside the picture counts as the same.
  if (other.width != width || other.height != height) return false;
  area = Clip(area, width, height);
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (At(x, y) != other.At(x, y)) return false;
    }
  }
  return true;
}

CPixels CaptureWindow(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return Capture(CWindowDC::Whole(window), rect.right - rect.left, rect.bottom - rect.top);
}

CPixels CaptureClientArea(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  // A client rectangle starts at (0, 0), so right and bottom are already its width and height.
  return Capture(CWindowDC::Client(window), client.right, client.bottom);
}

CPixels CaptureClient(HWND window) {
  // TRUE asks for the background to be erased as well. UpdateWindow then has WM_PAINT handled
  // before it returns, so the capture sees the finished painting.
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
  return CaptureClientArea(window);
}

CPixels CaptureDrawing(int width, int height, COLORREF background, const std::function<void(HDC)>& draw) {
  // The screen's device context only serves as the reference for creating the bitmap; no pixel is
  // read from it.
  const CWindowDC screen = CWindowDC::Client(nullptr);
  return ReadThroughDib(screen.Get(), width, height, [&](HDC memory) {
    const CScopedBrush brush(CreateSolidBrush(background));
    const RECT all{0, 0, width, height};
    FillRect(memory, &all, brush.Get());
    draw(memory);
  });
}
