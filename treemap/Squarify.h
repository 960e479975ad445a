// The squarified layout of one folder's items: rows laid along the shorter
// side of what is left, each row taking items while its worst aspect ratio
// improves, so tiles come out as near to squares as the sizes allow.
#pragma once

#include <span>

namespace treemap {

// A rectangle in fractional pixels, edges as geometry::Rect has them.
struct FloatRect {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  double Width() const { return right - left; }
  double Height() const { return bottom - top; }
};

// Lays out `weights` (largest first, none negative) in `bounds`: out[i] gets
// an area of bounds' area × weights[i] / their sum, and together they fill
// `bounds` exactly (the last row ends on its far edge, so no rounding drift
// leaves a gap). A sum of 0 gives every item an empty rectangle at the
// top left. `out` has room for as many rectangles as there are weights.
void Squarify(std::span<const double> weights, FloatRect bounds, std::span<FloatRect> out);

}  // namespace treemap
