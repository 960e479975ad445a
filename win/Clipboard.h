// Unicode text put on the system clipboard.
#pragma once

#include <windows.h>

#include <string_view>

namespace win {

// Empties the clipboard and puts `text` on it as CF_UNICODETEXT, owned by
// `owner`. False when the clipboard cannot be opened (another program holds
// it) or the memory cannot be had; the clipboard is then left as it was.
bool CopyTextToClipboard(HWND owner, std::u16string_view text);

}  // namespace win
