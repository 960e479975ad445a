// The registrar: applies a parsed registry script to a registry, for registration or unregistration.
#pragma once

#include <string>

#include "com/RegistryScript.h"

namespace com {

// Status of a registry operation: 0 for success, otherwise a Win32 error code.
using RegStatus = long;
inline constexpr RegStatus kRegOk = 0;
inline constexpr RegStatus kRegBadScript = 13;  // ERROR_INVALID_DATA: the script does not parse

// The registry the registrar works on. A key is named by its root and its path
// below the root, the names joined with '\'; names compare without regard to case.
class IRegistryTree {
 public:
  virtual ~IRegistryTree() = default;
  virtual bool KeyExists(RegRoot root, const std::u16string& path) = 0;
  // Creates the key and any missing parents, or opens it when it exists.
  virtual RegStatus CreateKey(RegRoot root, const std::u16string& path) = 0;
  // Deletes the key with all its subkeys and values; a missing key is success.
  virtual RegStatus DeleteTree(RegRoot root, const std::u16string& path) = 0;
  // Deletes a key that has no subkeys (its values go with it); a missing key is success.
  virtual RegStatus DeleteKey(RegRoot root, const std::u16string& path) = 0;
  virtual bool HasSubkeys(RegRoot root, const std::u16string& path) = 0;
  virtual RegStatus SetValue(RegRoot root, const std::u16string& path, const RegValue& value) = 0;
  // A missing value is success.
  virtual RegStatus DeleteValue(RegRoot root, const std::u16string& path, const std::u16string& name) = 0;
};

// Registration: every key in script order is created or opened, a ForceRemove
// key is first deleted with everything below it, and every value is set. Stops
// at the first failure and returns it; what was written before stays.
RegStatus RegisterScript(const RegistryScript& script, IRegistryTree& registry);

// Unregistration walks the same tree: below each existing key, its listed
// subkeys first, then every value named in the script is deleted, and the key
// itself is deleted when it is not NoRemove and no subkey remains below it.
// Keys that do not exist are passed over. The walk goes on past a failure, so
// that as much as possible is removed, and returns the first failure.
RegStatus UnregisterScript(const RegistryScript& script, IRegistryTree& registry);

// Parses the script text with the replacements and applies it; kRegBadScript
// when it does not parse (then nothing is touched).
RegStatus RunScript(std::u16string_view text, const Replacements& replacements, bool bRegister,
                    IRegistryTree& registry);

}  // namespace com
