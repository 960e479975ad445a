// A window's text (a caption, a control's contents) as the program's strings.
#pragma once

#include <windows.h>

#include <string>

namespace win {

// The whole text; empty for a null or gone window.
std::u16string WindowText(HWND hwnd);

}  // namespace win
