// The light and the ambient term are chosen so a flat tile shows its colour
// at full strength and a cushion's edges fall off by about a half: shading
// that separates tiles without washing the colours out.
#include "treemap/Cushion.h"

#include <algorithm>
#include <cmath>

namespace treemap {
namespace {

constexpr float kAmbient = 0.13f;
constexpr float kDiffuse = 1.0f - kAmbient;
// From the top left and high above, (-1, -1, 10) normalised: the slopes of
// many nested ridges add up, and a lower light turns deep tiles' far sides black.
constexpr float kLightX = -0.0990147543f;  // -1 / sqrt(102)
constexpr float kLightY = -0.0990147543f;
constexpr float kLightZ = 0.990147543f;    // 10 / sqrt(102)

// Adds a ridge over [from, to) to the coefficients of one axis.
void AddRidgeOnAxis(float& squared, float& linear, float from, float to, float height) {
  if (to <= from) return;
  linear += 4 * height * (to + from) / (to - from);
  squared -= 4 * height / (to - from);
}

}  // namespace

Cushion AddRidge(Cushion surface, const geometry::Rect& tile, float height) {
  AddRidgeOnAxis(surface.x2, surface.x1, static_cast<float>(tile.left), static_cast<float>(tile.right), height);
  AddRidgeOnAxis(surface.y2, surface.y1, static_cast<float>(tile.top), static_cast<float>(tile.bottom), height);
  return surface;
}

void PaintCushion(uint32_t* pixels, int stride, const geometry::Rect& area, const Cushion& surface, uint32_t colour) {
  const float red = static_cast<float>((colour >> 16) & 0xFF);
  const float green = static_cast<float>((colour >> 8) & 0xFF);
  const float blue = static_cast<float>(colour & 0xFF);
  for (int y = area.top; y < area.bottom; ++y) {
    // The surface's normal is (-dz/dx, -dz/dy, 1), taken at the pixel's centre.
    const float ny = -(2 * surface.y2 * (static_cast<float>(y) + 0.5f) + surface.y1);
    const float lightY = ny * kLightY + kLightZ;
    const float nySquaredPlusOne = ny * ny + 1;
    uint32_t* const row = pixels + static_cast<size_t>(y) * static_cast<size_t>(stride) + area.left;
    const float firstNx = -(2 * surface.x2 * (static_cast<float>(area.left) + 0.5f) + surface.x1);
    const float step = -2 * surface.x2;
    const int count = area.Width();
    // nx from the column's index, not summed up column by column, so a long
    // row gathers no rounding error.
    for (int i = 0; i < count; ++i) {
      const float nx = firstNx + step * static_cast<float>(i);
      const float cosine = (nx * kLightX + lightY) / std::sqrt(nx * nx + nySquaredPlusOne);
      const float light = kAmbient + kDiffuse / kLightZ * (cosine > 0.0f ? cosine : 0.0f);
      const auto channel = [light](float value) {
        const float lit = value * light + 0.5f;
        return static_cast<uint32_t>(static_cast<int>(lit < 255.0f ? lit : 255.0f));
      };
      row[i] = 0xFF000000u | channel(red) << 16 | channel(green) << 8 | channel(blue);
    }
  }
}

void PaintFrame(uint32_t* pixels, int stride, const geometry::Rect& tile, int width, uint32_t colour) {
  const uint32_t value = 0xFF000000u | colour;
  const int across = std::min(width, std::min(tile.Width(), tile.Height()) / 2 + 1);
  for (int y = tile.top; y < tile.bottom; ++y) {
    uint32_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(stride);
    const bool edgeRow = y < tile.top + across || y >= tile.bottom - across;
    if (edgeRow) {
      std::fill(row + tile.left, row + tile.right, value);
    } else {
      std::fill(row + tile.left, row + std::min(tile.left + across, tile.right), value);
      std::fill(row + std::max(tile.right - across, tile.left), row + tile.right, value);
    }
  }
}

}  // namespace treemap
