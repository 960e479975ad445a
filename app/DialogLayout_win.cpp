// Reads the controls' rectangles for the layout and applies its results.
#include "app/DialogLayout_win.h"

#include <vector>

namespace {

layout::Rect FromRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace

void CDialogLayout::LayoutInit(HWND dialog, std::span<const LayoutRule> rules) {
  m_hDialog = dialog;
  RECT client{};
  GetClientRect(dialog, &client);
  std::vector<layout::Rect> rects;
  rects.reserve(rules.size());
  for (const LayoutRule& rule : rules) {
    RECT rect{};
    if (rule.control == layout::kClientArea) {
      rect = client;
    } else if (const HWND control = GetDlgItem(dialog, rule.control)) {
      GetWindowRect(control, &rect);
      MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    }
    rects.push_back(FromRect(rect));
  }
  m_engine.Record(FromRect(client), rules, rects);
}

void CDialogLayout::LayoutResize() {
  if (!m_hDialog || !m_engine.IsRecorded()) return;
  RECT client{};
  GetClientRect(m_hDialog, &client);
  // A control takes part in the overlap test when it is shown and does not
  // clip its siblings (a control that clips them is meant to lie over others).
  const auto takesPart = [this](int32_t id) {
    const HWND control = GetDlgItem(m_hDialog, id);
    if (!control) return false;
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(control, GWL_STYLE));
    return (style & WS_VISIBLE) != 0 && (style & WS_CLIPSIBLINGS) == 0;
  };
  for (const LayoutResult& result : m_engine.Resize(FromRect(client), takesPart)) {
    const HWND control = GetDlgItem(m_hDialog, result.control);
    if (!control) continue;
    const layout::Rect& r = result.rect;
    SetWindowPos(control, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOCOPYBITS);
  }
}
