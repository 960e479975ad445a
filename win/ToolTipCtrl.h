// A thin wrapper of a tooltip control.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "win/Wnd.h"

class CToolTipCtrl : public CWnd {};
