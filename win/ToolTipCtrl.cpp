// The tooltip wrapper: messages of the tooltip control with the structures filled in.
#include "win/ToolTipCtrl.h"

// Drives a tooltip control through Send, which the other messages pass through. A tool is named by
// its window and identifier together, and ToolInfo builds the record carrying that pair for
// adding, retitling and tracking. Create has to succeed before the rest has an effect.
TTTOOLINFOW CToolTipCtrl::ToolInfo(HWND window, UINT_PTR id) {
  TTTOOLINFOW info{};
  // The first form of the structure: every common-controls version takes it,
  // older ones refuse the later, longer forms.
  info.cbSize = TTTOOLINFOW_V1_SIZE;
  info.hwnd = window;
  info.uId = id;
  return info;
}

bool CToolTipCtrl::Create(HWND owner, DWORD style, DWORD exStyle, const wchar_t* className) {
  // Registers the common-control classes that include the tooltip, which must happen before a
  // window of that class is created.
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_BAR_CLASSES};
  InitCommonControlsEx(&icc);
  // A tooltip sizes and places itself each time it shows: it starts empty at the origin.
  const RECT rect{};
  return CreateEx(exStyle, className != nullptr ? className : TOOLTIPS_CLASSW, nullptr, WS_POPUP | style, rect, owner, 0);
}

LRESULT CToolTipCtrl::Send(UINT message, WPARAM wParam, LPARAM lParam) const {
  // Without a window the answer is 0, so the bool functions report false and the others do
  // nothing.
  return m_hWnd != nullptr ? SendMessageW(m_hWnd, message, wParam, lParam) : 0;
}

bool CToolTipCtrl::AddTool(HWND window, UINT_PTR id, const RECT& rect, const std::wstring& text, UINT flags) {
  TTTOOLINFOW info = ToolInfo(window, id);
  info.uFlags = flags;
  info.rect = rect;
  info.lpszText = const_cast<wchar_t*>(text.c_str());
  return Send(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)) != 0;
}

// The caller fills in cbSize and the naming pair beforehand; starting from ToolInfo does both.
bool CToolTipCtrl::GetToolInfo(TTTOOLINFOW& info) const {
  return Send(TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&info)) != 0;
}

void CToolTipCtrl::SetToolInfo(const TTTOOLINFOW& info) { Send(TTM_SETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&info)); }

void CToolTipCtrl::UpdateTipText(HWND window, UINT_PTR id, const std::wstring& text) {
  TTTOOLINFOW info = ToolInfo(window, id);
  info.lpszText = const_cast<wchar_t*>(text.c_str());
  Send(TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::Activate(bool active) { Send(TTM_ACTIVATE, active ? TRUE : FALSE); }

// Lets the tooltip see mouse messages that went to the tool's window, from which it times its
// showing and hiding.
void CToolTipCtrl::RelayEvent(const MSG& message) { Send(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&message)); }

void CToolTipCtrl::TrackActivate(HWND window, UINT_PTR id, bool active) {
  TTTOOLINFOW info = ToolInfo(window, id);
  Send(TTM_TRACKACTIVATE, active ? TRUE : FALSE, reinterpret_cast<LPARAM>(&info));
}

// Screen coordinates are packed as 16 bits each, x in the low word and y in the high.
void CToolTipCtrl::TrackPosition(POINT screen) { Send(TTM_TRACKPOSITION, 0, MAKELPARAM(screen.x, screen.y)); }

void CToolTipCtrl::Update() { Send(TTM_UPDATE); }

void CToolTipCtrl::Pop() { Send(TTM_POP); }

void CToolTipCtrl::SetDelayTime(DWORD which, int milliseconds) {
  // Only the low 16 bits of the delay travel: 70000 would arrive as 4464.
  Send(TTM_SETDELAYTIME, which, MAKELPARAM(milliseconds, 0));
}

RECT CToolTipCtrl::GetMargin() const {
  // Stays all zero when there is no window to ask.
  RECT margin{};
  Send(TTM_GETMARGIN, 0, reinterpret_cast<LPARAM>(&margin));
  return margin;
}

void CToolTipCtrl::SetMargin(const RECT& margin) { Send(TTM_SETMARGIN, 0, reinterpret_cast<LPARAM>(&margin)); }

void CToolTipCtrl::SetFont(HFONT font, bool redraw) {
  // The control uses the font without owning it, so the caller keeps it alive while it is set.
  Send(WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw ? TRUE : FALSE);
}
