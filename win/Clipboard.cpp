// The clipboard takes a movable global block; it owns the block once SetClipboardData succeeds.
#include "win/Clipboard.h"

#include <cstring>

#include "win/Handles.h"

namespace win {

bool CopyTextToClipboard(HWND owner, std::u16string_view text) {
  const size_t bytes = (text.size() + 1) * sizeof(char16_t);
  CScopedGlobal block(GlobalAlloc(GMEM_MOVEABLE, bytes));
  if (!block) return false;
  void* memory = GlobalLock(block.Get());
  if (memory == nullptr) return false;
  std::memcpy(memory, text.data(), text.size() * sizeof(char16_t));
  static_cast<char16_t*>(memory)[text.size()] = u'\0';
  GlobalUnlock(block.Get());
  if (!OpenClipboard(owner)) return false;
  bool placed = false;
  if (EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, block.Get()) != nullptr) {
    block.Detach();
    placed = true;
  }
  CloseClipboard();
  return placed;
}

}  // namespace win
