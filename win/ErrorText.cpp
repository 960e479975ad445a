// Error texts from the system's message tables.
#include "win/ErrorText.h"

#include "core/WideText.h"
#include "win/Handles.h"

std::u16string SystemErrorText(DWORD error) {
  CScopedLocal<wchar_t> buffer;
  // With ALLOCATE_BUFFER the function stores a pointer to its own block, hence the cast of the
  // pointer's address; CScopedLocal frees that block.
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<wchar_t*>(buffer.AddressOf()), 0, nullptr);
  std::u16string text = length != 0 ? U(buffer.Get(), length) : std::u16string();
  while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r' || text.back() == u' ')) text.pop_back();
  // Also reached when trimming left nothing; code 123456 without a text gives "Error 123456".
  if (text.empty()) text = u"Error " + U(std::to_wstring(error).c_str());
  return text;
}
