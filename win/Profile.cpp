// Profile settings in the registry: strings as REG_SZ, integers as REG_DWORD.
#include "win/Profile.h"

#include <windows.h>

#include <vector>

#include "core/WideText.h"
#include "win/Handles.h"

namespace profile {
namespace {

// Empty until the program names its key: the layer has no key of its own.
std::u16string& Key() {
  static std::u16string key;
  return key;
}

// The settings key, opened for reading or created for writing.
class RegKey {
 public:
  bool Open(bool write) {
    if (Key().empty()) return false;
    if (write) {
      return RegCreateKeyExW(HKEY_CURRENT_USER, W(Key()), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                             nullptr, m_key.AddressOf(), nullptr) == ERROR_SUCCESS;
    }
    return RegOpenKeyExW(HKEY_CURRENT_USER, W(Key()), 0, KEY_READ, m_key.AddressOf()) == ERROR_SUCCESS;
  }
  HKEY get() const { return m_key.Get(); }

 private:
  CScopedKey m_key;
};

}  // namespace

void SetRegistryKey(const std::u16string& company, const std::u16string& application) {
  Key() = u"Software\\" + company + u"\\" + application;
}

const std::u16string& RegistryKey() { return Key(); }

std::u16string GetString(const char16_t* name, const std::u16string& fallback) {
  RegKey key;
  if (!key.Open(false)) return fallback;
  DWORD type = 0;
  DWORD bytes = 0;
  if (RegQueryValueExW(key.get(), W(name), nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ)) {
    return fallback;
  }
  std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1, L'\0');
  if (RegQueryValueExW(key.get(), W(name), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &bytes) !=
      ERROR_SUCCESS) {
    return fallback;
  }
  return U(buffer.data());  // stops at the first NUL, whether or not the data carried one
}

bool WriteString(const char16_t* name, const std::u16string& value) {
  RegKey key;
  if (!key.Open(true)) return false;
  const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
  return RegSetValueExW(key.get(), W(name), 0, REG_SZ, reinterpret_cast<const BYTE*>(W(value)), bytes) ==
         ERROR_SUCCESS;
}

uint32_t GetInt(const char16_t* name, uint32_t fallback) {
  RegKey key;
  if (!key.Open(false)) return fallback;
  DWORD type = 0;
  DWORD value = 0;
  DWORD bytes = sizeof(value);
  if (RegQueryValueExW(key.get(), W(name), nullptr, &type, reinterpret_cast<BYTE*>(&value), &bytes) !=
          ERROR_SUCCESS ||
      type != REG_DWORD) {
    return fallback;
  }
  return value;
}

bool WriteInt(const char16_t* name, uint32_t value) {
  RegKey key;
  if (!key.Open(true)) return false;
  const DWORD data = value;
  return RegSetValueExW(key.get(), W(name), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof(data)) ==
         ERROR_SUCCESS;
}

}  // namespace profile
