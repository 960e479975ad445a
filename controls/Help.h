// Opening the program's help file at its table of contents.
#pragma once

#include <windows.h>

#include <string>

namespace help {

// The help file's name; it lies in the program's folder.
inline constexpr char16_t kHelpFileName[] = u"Tallyra.chm";

// Asks the system's HTML Help viewer to show `programDir` (ending in a
// backslash) + "Tallyra.chm" at its contents. The viewer's window belongs to
// the desktop, not to a window of the program, so closing the program's
// windows leaves it alone. Nothing is reported when the help library or the
// file is missing: the viewer tells about a bad file in its own way.
void OpenHelpContents(const std::u16string& programDir);

// What OpenHelpContents calls, with HtmlHelpW's parameters. The seam through
// which tests see the requests; null restores the system's viewer. Returns the
// one replaced.
using HtmlHelpFunction = HWND(WINAPI*)(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data);
HtmlHelpFunction SetHtmlHelpFunction(HtmlHelpFunction function) noexcept;

}  // namespace help
