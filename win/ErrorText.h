// The system's own words for a Win32 error code.
#pragma once

#include <windows.h>

#include <string>

// FormatMessage's text without its final line end; "Error N" when the system has none.
std::u16string SystemErrorText(DWORD error);
