// The registrar's registry on Win32: the real predefined keys.
#pragma once

#include <windows.h>

#include "com/Registrar.h"

namespace com {

// RootKey maps a script's root to the predefined Win32 handle, and CWinRegistryTree runs the
// registrar's operations below it, with no state of its own: each call names its key in full by
// root and path.
HKEY RootKey(RegRoot root);

class CWinRegistryTree final : public IRegistryTree {
 public:
  bool KeyExists(RegRoot root, const std::u16string& path) override;
  RegStatus CreateKey(RegRoot root, const std::u16string& path) override;
  RegStatus DeleteTree(RegRoot root, const std::u16string& path) override;
  RegStatus DeleteKey(RegRoot root, const std::u16string& path) override;
  bool HasSubkeys(RegRoot root, const std::u16string& path) override;
  RegStatus SetValue(RegRoot root, const std::u16string& path, const RegValue& value) override;
  RegStatus DeleteValue(RegRoot root, const std::u16string& path, const std::u16string& name) override;
};

}  // namespace com
