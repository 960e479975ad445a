// Registry operations for the registrar on the real registry, each opening the key it needs by path.
#include "com/RegistryTreeWin.h"

#include "com/RegKey.h"
#include "core/WideText.h"

namespace com {
namespace {

// Carries out the registrar's operations on the Windows registry. Each method turns the root into
// a predefined handle with RootKey and works from the path alone, so no handle is carried from one
// call to the next. The deleting methods pass their status through MissingIsFine, which turns "not
// found" into success, so removing something twice is no error.
RegStatus MissingIsFine(LONG status) { return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status; }

}  // namespace

// The return after the switch is reached only by a value outside the enumeration.
HKEY RootKey(RegRoot root) {
  switch (root) {
    case RegRoot::ClassesRoot:
      return HKEY_CLASSES_ROOT;
    case RegRoot::CurrentUser:
      return HKEY_CURRENT_USER;
    case RegRoot::LocalMachine:
      return HKEY_LOCAL_MACHINE;
    case RegRoot::Users:
      return HKEY_USERS;
  }
  return HKEY_CLASSES_ROOT;
}

bool CWinRegistryTree::KeyExists(RegRoot root, const std::u16string& path) {
  CRegKey key;
  return key.Open(RootKey(root), W(path), KEY_READ) == ERROR_SUCCESS;
}

RegStatus CWinRegistryTree::CreateKey(RegRoot root, const std::u16string& path) {
  CRegKey key;
  return key.Create(RootKey(root), W(path), KEY_READ | KEY_WRITE);
}

RegStatus CWinRegistryTree::DeleteTree(RegRoot root, const std::u16string& path) {
  return MissingIsFine(RegDeleteTreeW(RootKey(root), W(path)));
}

// RegDeleteKeyW refuses a key that has subkeys, so a subkey added after the caller's HasSubkeys
// check is not lost.
RegStatus CWinRegistryTree::DeleteKey(RegRoot root, const std::u16string& path) {
  return MissingIsFine(RegDeleteKeyW(RootKey(root), W(path)));
}

bool CWinRegistryTree::HasSubkeys(RegRoot root, const std::u16string& path) {
  CRegKey key;
  if (key.Open(RootKey(root), W(path), KEY_READ) != ERROR_SUCCESS) return false;
  DWORD subkeys = 0;
  if (RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr) != ERROR_SUCCESS) {
    return true;  // unknown: keep the key rather than lose what may be below it
  }
  return subkeys != 0;
}

RegStatus CWinRegistryTree::SetValue(RegRoot root, const std::u16string& path, const RegValue& value) {
  CRegKey key;
  // Opens and does not create: the key must exist by now, which RegisterKey ensures by calling
  // CreateKey first.
  if (LONG s = key.Open(RootKey(root), W(path), KEY_SET_VALUE); s != ERROR_SUCCESS) return s;
  // A null name addresses the key's default value.
  const wchar_t* name = value.name.empty() ? nullptr : W(value.name);
  switch (value.type) {
    case RegType::String:
    case RegType::ExpandString:
      // The size is in bytes and includes the terminating NUL, as the API requires for strings:
      // "abc" gives (3 + 1) * 2 = 8.
      return RegSetValueExW(key.Get(), name, 0, value.type == RegType::String ? REG_SZ : REG_EXPAND_SZ,
                            reinterpret_cast<const BYTE*>(W(value.text)),
                            static_cast<DWORD>((value.text.size() + 1) * sizeof(wchar_t)));
    case RegType::DWord: {
      const DWORD number = value.number;
      return RegSetValueExW(key.Get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof(number));
    }
    case RegType::Binary:
      return RegSetValueExW(key.Get(), name, 0, REG_BINARY, value.bytes.data(), static_cast<DWORD>(value.bytes.size()));
  }
  return ERROR_INVALID_DATA;
}

RegStatus CWinRegistryTree::DeleteValue(RegRoot root, const std::u16string& path, const std::u16string& name) {
  CRegKey key;
  // Without the key there is no value to delete, so a missing key is success too; other errors are
  // passed on.
  if (LONG s = key.Open(RootKey(root), W(path), KEY_SET_VALUE); s != ERROR_SUCCESS) return MissingIsFine(s);
  return MissingIsFine(RegDeleteValueW(key.Get(), name.empty() ? nullptr : W(name)));
}

}  // namespace com
