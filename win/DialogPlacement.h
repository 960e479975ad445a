// Where a modal dialog opens when it does not place itself: centred on its owner,
// inside the work area of the owner's monitor.
#pragma once

#include <windows.h>

namespace win {

// `window` centred on `target`, then moved (never resized) to lie inside
// `workArea` as far as it fits, its top-left corner first.
RECT CenteredWithin(const RECT& window, const RECT& target, const RECT& workArea);

// Centres `dialog` on its owner, or on the work area of the owner's monitor when
// the owner is hidden or minimised; a window without an owner stays where it is.
void CenterOnOwner(HWND dialog);

}  // namespace win
