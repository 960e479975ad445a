// The squarified rows of one folder's items.
#include "treemap/Squarify.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using treemap::FloatRect;

std::vector<FloatRect> TreemapLayOut(const std::vector<double>& weights, FloatRect bounds) {
  std::vector<FloatRect> out(weights.size());
  treemap::Squarify(weights, bounds, out);
  return out;
}

void TreemapExpectRect(const FloatRect& actual, const FloatRect& expected) {
  EXPECT_NEAR(actual.left, expected.left, 1e-9);
  EXPECT_NEAR(actual.top, expected.top, 1e-9);
  EXPECT_NEAR(actual.right, expected.right, 1e-9);
  EXPECT_NEAR(actual.bottom, expected.bottom, 1e-9);
}

}  // namespace

// The worked example of the squarified layout: 6, 6, 4, 3, 2, 2, 1 in 6 × 4.
// The first row stands along the shorter (left) side: 6 and 6 in a column 3
// wide; then 4 and 3 across the top of the 3 × 4 left; then 2, 2, 1 in the
// 3 × 5/3 left over, along its shorter side again.
TEST(TreemapSquarify, WorkedExampleRowsAlongTheShorterSide) {
  const std::vector<FloatRect> r = TreemapLayOut({6, 6, 4, 3, 2, 2, 1}, {0, 0, 6, 4});
  TreemapExpectRect(r[0], {0, 0, 3, 2});
  TreemapExpectRect(r[1], {0, 2, 3, 4});
  TreemapExpectRect(r[2], {3, 0, 3 + 12.0 / 7, 7.0 / 3});
  TreemapExpectRect(r[3], {3 + 12.0 / 7, 0, 6, 7.0 / 3});
  // The rest, 3 wide and 5/3 high, holds 2, 2, 1 (area 5): every tile inside it, the last ending at its corner.
  for (int i = 4; i < 7; ++i) {
    EXPECT_GE(r[i].left, 3 - 1e-9);
    EXPECT_GE(r[i].top, 7.0 / 3 - 1e-9);
  }
  EXPECT_NEAR(r[6].right, 6, 1e-9);
  EXPECT_NEAR(r[6].bottom, 4, 1e-9);
}

// Areas follow the weights and the tiles fill the bounds without overlap,
// also with ties, one item, a huge spread and items of weight 0 at the end.
TEST(TreemapSquarify, AreasFollowTheWeightsAndFillTheBounds) {
  const struct {
    std::vector<double> weights;
    FloatRect bounds;
  } cases[] = {
      {{1}, {0, 0, 10, 5}},
      {{5, 5, 5, 5}, {2, 3, 12, 13}},
      {{9e18, 1e18, 3, 1}, {0, 0, 1920, 1080}},
      {{50, 30, 20}, {0, 0, 100, 100}},
      {{8, 4, 2, 1, 0, 0}, {0, 0, 3, 300}},
  };
  for (const auto& c : cases) {
    const std::vector<FloatRect> r = TreemapLayOut(c.weights, c.bounds);
    double total = 0;
    for (double w : c.weights) total += w;
    const double area = c.bounds.Width() * c.bounds.Height();
    double covered = 0;
    for (size_t i = 0; i < r.size(); ++i) {
      const double a = r[i].Width() * r[i].Height();
      covered += a;
      EXPECT_NEAR(a, area * c.weights[i] / total, area * 1e-9) << "item " << i;
      EXPECT_GE(r[i].left, c.bounds.left - 1e-9);
      EXPECT_GE(r[i].top, c.bounds.top - 1e-9);
      EXPECT_LE(r[i].right, c.bounds.right + 1e-9);
      EXPECT_LE(r[i].bottom, c.bounds.bottom + 1e-9);
      for (size_t j = 0; j < i; ++j) {
        const double w = std::min(r[i].right, r[j].right) - std::max(r[i].left, r[j].left);
        const double h = std::min(r[i].bottom, r[j].bottom) - std::max(r[i].top, r[j].top);
        EXPECT_FALSE(w > 1e-9 && h > 1e-9) << "items " << j << " and " << i << " overlap";
      }
    }
    EXPECT_NEAR(covered, area, area * 1e-9);
  }
}

TEST(TreemapSquarify, NothingToLayOutGivesEmptyRectangles) {
  for (const FloatRect bounds : {FloatRect{0, 0, 10, 10}, FloatRect{4, 4, 4, 9}}) {
    const std::vector<FloatRect> r = TreemapLayOut({0, 0}, bounds);
    for (const FloatRect& one : r) EXPECT_EQ(one.Width() * one.Height(), 0);
  }
  const std::vector<FloatRect> r = TreemapLayOut({3, 1}, {4, 4, 4, 9});
  for (const FloatRect& one : r) EXPECT_EQ(one.Width() * one.Height(), 0);
}
