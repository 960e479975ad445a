// Every rule keeps its distance to an edge of the client area: the path box and
// the list and the view tabs above it stretch, the top-right buttons and the Exit button and totals line
// stay with the right edge, the bottom row with the bottom edge.
#include "app/MainLayout.h"

#include "app/Resource.h"

namespace {

using namespace layout;

constexpr int32_t kExitButton = 1;  // IDOK: the Exit button closes the dialog

constexpr EdgeRule Keep(int32_t clientEdge) { return {kKeepDistance, kClientArea, clientEdge}; }

constexpr LayoutRule Rule(int32_t control, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return {control, Keep(left), Keep(top), Keep(right), Keep(bottom)};
}

}  // namespace

const std::array<LayoutRule, 14> g_layoutRules = {{
    Rule(IDC_PATH, kLeft, kTop, kRight, kTop),
    Rule(IDC_BROWSE, kRight, kTop, kRight, kTop),
    Rule(IDC_UP, kRight, kTop, kRight, kTop),
    Rule(IDC_REFRESH, kRight, kTop, kRight, kTop),
    Rule(IDC_IGNOREERR, kLeft, kTop, kLeft, kTop),
    Rule(IDC_SKIPLINKS, kLeft, kTop, kLeft, kTop),
    Rule(IDC_VIEWTABS, kLeft, kTop, kRight, kTop),
    Rule(IDC_LIST, kLeft, kTop, kRight, kBottom),
    Rule(IDC_PRINT, kLeft, kBottom, kLeft, kBottom),
    Rule(IDC_SAVE, kLeft, kBottom, kLeft, kBottom),
    Rule(IDC_SETTINGS, kLeft, kBottom, kLeft, kBottom),
    Rule(IDC_SHOWMAP, kLeft, kBottom, kLeft, kBottom),
    Rule(kExitButton, kRight, kBottom, kRight, kBottom),
    Rule(IDC_TOTAL, kRight, kBottom, kRight, kBottom),
}};
