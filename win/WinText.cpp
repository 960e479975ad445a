// Keeps the Win32 text bridge header compiled on its own.
#include "win/WinText.h"
