/*
 * While a CLinkRecorder lives, the link controls' opener is RecordOpen, which notes each call in
 * one list shared by all recorders and emptied by each new one; the destructor puts the previous
 * opener back.
 */
#include "tests/controls/LinkRecorder.h"

namespace {

HINSTANCE WINAPI RecordOpen(HWND owner, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                            INT show) {
  // Null is replaced first, since a std::wstring cannot be built from a null pointer.
  CLinkRecorder::Opens().push_back({owner, operation ? operation : L"(null)", file ? file : L"(null)",
                                    parameters == nullptr, directory == nullptr, show});
  return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(33));  // what the shell answers on success
}

}  // namespace

CLinkRecorder::CLinkRecorder() : m_pfnPrevious(CHyperlinkStatic::SetLinkOpener(RecordOpen)) { Opens().clear(); }

CLinkRecorder::~CLinkRecorder() { CHyperlinkStatic::SetLinkOpener(m_pfnPrevious); }

std::vector<ShellOpen>& CLinkRecorder::Opens() {
  static std::vector<ShellOpen> opens;
  return opens;
}

void ClickAt(HWND control, POINT point) {
  const LPARAM at = MAKELPARAM(point.x, point.y);
  SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(control, WM_LBUTTONUP, 0, at);
}
