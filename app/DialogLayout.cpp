// Layout arithmetic. Intermediate values are 64-bit so that a huge window or an
// odd table cannot overflow; results are brought back into 32 bits by clamping.
#include "app/DialogLayout.h"

#include <algorithm>
#include <limits>

namespace layout {

namespace {

int32_t Clamp(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

bool IsHorizontal(int32_t edge) { return edge == kLeft || edge == kRight || edge == kHorizontalCentre; }
bool IsVertical(int32_t edge) { return edge == kTop || edge == kBottom || edge == kVerticalCentre; }

// The strict comparisons let rectangles share an edge without intersecting, and a rectangle of no
// width or height intersects nothing.
bool Intersect(const Rect& a, const Rect& b) {
  return std::max(a.left, b.left) < std::min(a.right, b.right) && std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

}  // namespace

int32_t EdgeValue(const Rect& rect, int32_t edge) {
  switch (edge) {
    case kLeft: return rect.left;
    case kTop: return rect.top;
    case kRight: return rect.right;
    case kBottom: return rect.bottom;
    // C++ division truncates toward zero, as the rule asks.
    case kHorizontalCentre: return Clamp((int64_t{rect.left} + rect.right) / 2);
    case kVerticalCentre: return Clamp((int64_t{rect.top} + rect.bottom) / 2);
    default: return 0;
  }
}

int32_t SizeAlong(const Rect& rect, int32_t edge) {
  if (IsHorizontal(edge)) return Clamp(int64_t{rect.right} - rect.left);
  if (IsVertical(edge)) return Clamp(int64_t{rect.bottom} - rect.top);
  return 0;
}

}  // namespace layout

using layout::Rect;

// Pairs rules and rectangles by index and stops at the shorter list. Clearing the results as well
// keeps Results() empty until the next Resize.
void DialogLayout::Record(const Rect& initialClient, std::span<const LayoutRule> rules,
                          std::span<const Rect> initialRects) {
  m_entries.clear();
  m_results.clear();
  m_computed = 0;
  m_initialClient = initialClient;
  const size_t count = std::min(rules.size(), initialRects.size());
  m_entries.reserve(count);
  for (size_t i = 0; i < count; ++i) m_entries.push_back({initialRects[i], rules[i]});
}

bool DialogLayout::FindReference(size_t entry, int32_t reference, const Rect& client, Rect& now, Rect& initial) const {
  if (reference == layout::kClientArea) {
    now = client;
    initial = m_initialClient;
    return true;
  }
  // Only controls placed before this one in the pass have a rectangle to follow.
  for (size_t j = 0; j < entry && j < m_computed; ++j) {
    // If a control id stands in the table twice, the first entry is the one followed.
    if (m_entries[j].rule.control == reference) {
      // This is the rectangle as placed: Resize empties overlapping controls only after the last
      // edge is computed, so a follower is not pulled to an emptied one.
      now = m_results[j].rect;
      initial = m_entries[j].initial;
      return true;
    }
  }
  return false;
}

int32_t DialogLayout::ComputeEdge(size_t entry, int32_t edge, const EdgeRule& rule, const Rect& client,
                                  const Rect& placed) const {
  const Rect& initial = m_entries[entry].initial;
  switch (rule.kind) {
    case layout::kKeepWidth:
      // Needs the left edge already placed, just as kKeepHeight needs the top; Resize computes
      // those two first.
      return layout::Clamp(int64_t{placed.left} + layout::SizeAlong(initial, layout::kLeft));
    case layout::kKeepHeight:
      return layout::Clamp(int64_t{placed.top} + layout::SizeAlong(initial, layout::kTop));
    case layout::kKeepDistance:
    case layout::kProportional:
      break;
    default:
      return 0;
  }
  Rect referenceNow;
  Rect referenceInitial;
  if (!FindReference(entry, rule.reference, client, referenceNow, referenceInitial)) return 0;
  const int32_t f = rule.referenceEdge;
  if (f < layout::kLeft || f > layout::kVerticalCentre) return 0;
  const int64_t distance = int64_t{layout::EdgeValue(initial, edge)} - layout::EdgeValue(referenceInitial, f);
  const int64_t base = layout::EdgeValue(referenceNow, f);
  // A right edge recorded at 390 in a client area 400 wide has distance -10 to kRight; at width
  // 500 it lands on 490.
  if (rule.kind == layout::kKeepDistance) return layout::Clamp(base + distance);
  int64_t initialSize = layout::SizeAlong(referenceInitial, edge);
  // A reference recorded with no size would otherwise divide by zero below.
  if (initialSize <= 0) initialSize = 1;
  // Scales the recorded distance by the reference's growth along this edge: 100 from the left of a
  // 400 wide reference becomes 100 * 600 / 400 = 150 at width 600. Multiplying first matters,
  // since 100 / 400 alone is 0 in whole numbers.
  return layout::Clamp(base + distance * layout::SizeAlong(referenceNow, edge) / initialSize);
}

// Works in two passes: first all rectangles, then the overlaps in table order. The returned
// reference is to the member, so the next Resize or Record changes what the caller holds.
const std::vector<LayoutResult>& DialogLayout::Resize(const Rect& client,
                                                      const std::function<bool(int32_t)>& isVisible) {
  if (m_entries.empty()) return m_results;
  m_results.assign(m_entries.size(), LayoutResult{});
  m_computed = 0;
  for (size_t i = 0; i < m_entries.size(); ++i) {
    const LayoutRule& rule = m_entries[i].rule;
    LayoutResult& result = m_results[i];
    m_computed = i + 1;
    result.control = rule.control;
    Rect placed;
    // Left and top come before right and bottom, because the keep-width and keep-height rules read
    // them from `placed`.
    placed.left = ComputeEdge(i, layout::kLeft, rule.left, client, placed);
    placed.top = ComputeEdge(i, layout::kTop, rule.top, client, placed);
    placed.right = ComputeEdge(i, layout::kRight, rule.right, client, placed);
    placed.bottom = ComputeEdge(i, layout::kBottom, rule.bottom, client, placed);
    result.rect = placed;
    // Without a callback every control counts as visible.
    result.visible = isVisible ? isVisible(rule.control) : true;
    result.overlapped = false;
  }
  for (size_t i = 0; i < m_results.size(); ++i) {
    LayoutResult& later = m_results[i];
    // An earlier control that was itself emptied no longer blocks anything: if A overlaps B and B
    // overlaps C, but A does not reach C, B is emptied and C stays.
    for (size_t j = 0; j < i && !later.overlapped; ++j) {
      const LayoutResult& earlier = m_results[j];
      if (earlier.visible && later.visible && layout::Intersect(earlier.rect, later.rect)) later.overlapped = true;
    }
    if (later.overlapped) later.rect = Rect{};
  }
  return m_results;
}
