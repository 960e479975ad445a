// An owned registry key handle, closed when its owner goes.
#pragma once

#include <windows.h>

namespace com {

class CRegKey {
 public:
  CRegKey() = default;
  ~CRegKey() { Close(); }
  CRegKey(CRegKey&& other) noexcept : m_hKey(other.m_hKey) { other.m_hKey = nullptr; }
  CRegKey& operator=(CRegKey&& other) noexcept {
    if (this != &other) {
      Close();
      m_hKey = other.m_hKey;
      other.m_hKey = nullptr;
    }
    return *this;
  }
  CRegKey(const CRegKey&) = delete;
  CRegKey& operator=(const CRegKey&) = delete;

  // Both return the Win32 status; the key is open only after ERROR_SUCCESS.
  LONG Open(HKEY hParent, const wchar_t* subKey, REGSAM sam) {
    Close();
    return RegOpenKeyExW(hParent, subKey, 0, sam, &m_hKey);
  }
  LONG Create(HKEY hParent, const wchar_t* subKey, REGSAM sam) {
    Close();
    return RegCreateKeyExW(hParent, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, sam, nullptr, &m_hKey, nullptr);
  }
  void Close() {
    if (m_hKey) RegCloseKey(m_hKey);
    m_hKey = nullptr;
  }
  HKEY Get() const { return m_hKey; }
  explicit operator bool() const { return m_hKey != nullptr; }

 private:
  HKEY m_hKey = nullptr;
};

}  // namespace com
