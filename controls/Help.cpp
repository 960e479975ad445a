// The help viewer is reached through the system's HTML Help control, loaded on
// first use: the program starts without it, and the import library is not
// part of every toolchain.
#include "controls/Help.h"

#include <htmlhelp.h>

#include "core/WideText.h"

namespace help {

namespace {

HtmlHelpFunction g_pfnTestHook = nullptr;

// Loaded once for the life of the process and never freed: the viewer's
// window runs inside the library and may outlive every window of the program.
// A library that cannot be loaded is not tried again.
HtmlHelpFunction SystemHtmlHelp() {
  static const HtmlHelpFunction function = []() -> HtmlHelpFunction {
    HMODULE library = LoadLibraryW(L"hhctrl.ocx");
    if (!library) return nullptr;
    return reinterpret_cast<HtmlHelpFunction>(reinterpret_cast<void*>(GetProcAddress(library, "HtmlHelpW")));
  }();
  return function;
}

}  // namespace

HtmlHelpFunction SetHtmlHelpFunction(HtmlHelpFunction function) noexcept {
  const HtmlHelpFunction previous = g_pfnTestHook;
  g_pfnTestHook = function;
  return previous;
}

void OpenHelpContents(const std::u16string& programDir) {
  const HtmlHelpFunction function = g_pfnTestHook ? g_pfnTestHook : SystemHtmlHelp();
  if (!function) return;
  const std::u16string path = programDir + kHelpFileName;
  function(GetDesktopWindow(), W(path), HH_DISPLAY_TOC, 0);
}

}  // namespace help
