// The main dialog's resize table: which edge of the client area each control's
// edges follow, processed in this order.
#pragma once

#include <array>

#include "app/DialogLayout.h"

extern const std::array<LayoutRule, 14> g_layoutRules;
