// A rectangle in whole pixels, as the system's RECT: left and top inside, right
// and bottom just outside. Portable, so that layout arithmetic runs without windows.
#pragma once

#include <ostream>

namespace geometry {

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const Rect&) const = default;
};

// {left, top, right, bottom}, as test failures show it.
inline std::ostream& operator<<(std::ostream& out, const Rect& r) {
  return out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

}  // namespace geometry
