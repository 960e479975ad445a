// Rows along the shorter side (a row along the longer one makes slivers).
#include "treemap/Squarify.h"

#include <algorithm>

namespace treemap {
namespace {

// The worst aspect ratio of a row of areas summing to `sum`, the largest
// `largest` and the smallest `smallest`, laid along a side of length `side`.
double WorstRatio(double sum, double largest, double smallest, double side) {
  const double sideSquared = side * side;
  const double sumSquared = sum * sum;
  return std::max(sideSquared * largest / sumSquared, sumSquared / (sideSquared * smallest));
}

}  // namespace

void Squarify(std::span<const double> weights, FloatRect bounds, std::span<FloatRect> out) {
  // Largest first: the items of weight 0 are the last ones.
  size_t positive = 0;
  double total = 0;
  while (positive < weights.size() && weights[positive] > 0) total += weights[positive++];
  for (size_t i = positive; i < weights.size(); ++i) out[i] = {bounds.left, bounds.top, bounds.left, bounds.top};
  const double area = bounds.Width() * bounds.Height();
  if (total <= 0 || area <= 0) {
    for (size_t i = 0; i < positive; ++i) out[i] = {bounds.left, bounds.top, bounds.left, bounds.top};
    return;
  }
  const double scale = area / total;
  FloatRect rest = bounds;
  size_t first = 0;
  while (first < positive) {
    const bool alongHeight = rest.Width() >= rest.Height();  // the row stands along the shorter side
    const double side = alongHeight ? rest.Height() : rest.Width();
    const double depth = alongHeight ? rest.Width() : rest.Height();
    double sum = weights[first] * scale;
    const double largest = sum;
    double smallest = sum;
    double worst = WorstRatio(sum, largest, smallest, side);
    size_t end = first + 1;
    while (end < positive) {
      const double next = weights[end] * scale;
      const double tried = WorstRatio(sum + next, largest, std::min(smallest, next), side);
      if (tried > worst) break;
      worst = tried;
      sum += next;
      smallest = std::min(smallest, next);
      ++end;
    }
    // The last row takes what is left, whatever rounding left over.
    const double thickness = end == positive ? depth : std::min(sum / side, depth);
    double along = alongHeight ? rest.top : rest.left;
    const double rowEnd = alongHeight ? rest.bottom : rest.right;
    for (size_t i = first; i < end; ++i) {
      const double itemEnd = i + 1 == end ? rowEnd : std::min(along + weights[i] * scale / sum * side, rowEnd);
      if (alongHeight) {
        out[i] = {rest.left, along, rest.left + thickness, itemEnd};
      } else {
        out[i] = {along, rest.top, itemEnd, rest.top + thickness};
      }
      along = itemEnd;
    }
    if (alongHeight) {
      rest.left += thickness;
    } else {
      rest.top += thickness;
    }
    first = end;
  }
}

}  // namespace treemap
