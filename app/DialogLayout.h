// The resize layout of a dialog: every edge of every control follows an edge of
// a reference (the dialog's client area, or a control placed earlier in the
// table) by a rule. Pure arithmetic on rectangles, so that it runs and is
// tested without any window; app/DialogLayout_win.h applies it to a dialog.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "core/Rect.h"

namespace layout {

using Rect = geometry::Rect;

// Rule kinds.
inline constexpr int32_t kKeepDistance = 1;
inline constexpr int32_t kProportional = 2;
inline constexpr int32_t kKeepWidth = 3;
inline constexpr int32_t kKeepHeight = 4;

// Edges of a rectangle, as edges of a control and as reference edges.
inline constexpr int32_t kLeft = 1;
inline constexpr int32_t kTop = 2;
inline constexpr int32_t kRight = 3;
inline constexpr int32_t kBottom = 4;
inline constexpr int32_t kHorizontalCentre = 5;
inline constexpr int32_t kVerticalCentre = 6;

// The reference that stands for the dialog's client area.
inline constexpr int32_t kClientArea = 0;

// The value of an edge (1 to 6; the centres round toward zero), and the size
// along it (width for 1, 3, 5; height for 2, 4, 6). Any other edge gives 0.
int32_t EdgeValue(const Rect& rect, int32_t edge);
int32_t SizeAlong(const Rect& rect, int32_t edge);

}  // namespace layout

// How one edge of a control is placed: kind 1 keep distance, 2 proportional,
// 3 keep width, 4 keep height (any other kind places the edge at 0), following
// `referenceEdge` of `reference` (0: the dialog's client area).
struct EdgeRule {
  int32_t kind = 0;
  int32_t reference = 0;
  int32_t referenceEdge = 0;
};

// One control and the rules of its left, top, right and bottom edge.
struct LayoutRule {
  int32_t control = 0;
  EdgeRule left;
  EdgeRule top;
  EdgeRule right;
  EdgeRule bottom;
};

struct LayoutEntry {
  layout::Rect initial;  // in the dialog's client coordinates
  LayoutRule rule;
};

struct LayoutResult {
  int32_t control = 0;
  layout::Rect rect;
  bool visible = false;
  bool overlapped = false;
};

// The recorded geometry of one dialog and the results of the latest pass.
class DialogLayout {
 public:
  // Forgets an earlier recording. `initialRects` holds each rule's control
  // rectangle, in the rules' order.
  void Record(const layout::Rect& initialClient, std::span<const LayoutRule> rules,
              std::span<const layout::Rect> initialRects);
  bool IsRecorded() const { return !m_entries.empty(); }

  // Places every control for the client rectangle `client`, in table order, then
  // gives an empty rectangle to each control that would overlap an earlier one
  // (both visible). `isVisible` says whether a control takes part in that test.
  // Before Record there are no entries and no results.
  const std::vector<LayoutResult>& Resize(const layout::Rect& client, const std::function<bool(int32_t)>& isVisible);

  const std::vector<LayoutEntry>& Entries() const { return m_entries; }
  const std::vector<LayoutResult>& Results() const { return m_results; }

 private:
  int32_t ComputeEdge(size_t entry, int32_t edge, const EdgeRule& rule, const layout::Rect& client,
                      const layout::Rect& placed) const;
  // The reference's rectangle now and when recorded; false for a reference that
  // is not the client area nor a control placed earlier in this pass.
  bool FindReference(size_t entry, int32_t reference, const layout::Rect& client, layout::Rect& now,
                     layout::Rect& initial) const;

  layout::Rect m_initialClient;
  std::vector<LayoutEntry> m_entries;
  std::vector<LayoutResult> m_results;
  size_t m_computed = 0;  // results of the current pass already placed
};
