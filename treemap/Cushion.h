// Cushion shading: each level of the tree adds a ridge across its tile (in x
// and in y), lower at each level deeper, so a tile's surface is a parabola
// whose slopes show where one tile ends and where its folder's tile does.
// One light from the top left, an ambient term so no side goes black.
#pragma once

#include <cstdint>

#include "core/Rect.h"

namespace treemap {

// The surface z = x2·x² + x1·x + y2·y² + y1·y of a tile (pixel coordinates).
struct Cushion {
  float x2 = 0;
  float x1 = 0;
  float y2 = 0;
  float y1 = 0;
};

// The ridge of the shown folder's rows; each level deeper is kRidgeShrink as high.
inline constexpr float kRidgeHeight = 0.38f;
inline constexpr float kRidgeShrink = 0.91f;

// `surface` with a ridge of height factor `height` over `tile` added.
Cushion AddRidge(Cushion surface, const geometry::Rect& tile, float height);

// Paints `area` (inside the picture) in `colour` (0xRRGGBB) lit on `surface`:
// 0xFFRRGGBB pixels, rows of `stride` pixels.
void PaintCushion(uint32_t* pixels, int stride, const geometry::Rect& area, const Cushion& surface, uint32_t colour);

// A frame `width` pixels wide just inside `tile`, in `colour`.
void PaintFrame(uint32_t* pixels, int stride, const geometry::Rect& tile, int width, uint32_t colour);

}  // namespace treemap
