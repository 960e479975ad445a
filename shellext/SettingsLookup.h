// The program folder lookup: the settings key under the local machine, then the current user.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace shellext {

enum class Hive { LocalMachine, CurrentUser };

// One open settings key; closing it is destroying it.
class ISettingsKey {
 public:
  virtual ~ISettingsKey() = default;
  // The value's data, whatever its registry type, when it fits in maxBytes;
  // nothing when it is missing or larger.
  virtual std::optional<std::vector<uint8_t>> Query(const std::u16string& valueName, size_t maxBytes) = 0;
  // Stores text as a string value (REG_SZ) with its terminator; true when stored.
  virtual bool SetString(const std::u16string& valueName, const std::u16string& text) = 0;
};

// What an open key may be used for. Read is all a standard user (and Explorer
// under UAC) is granted on the local machine's keys.
enum class Access {
  Read,  // KEY_READ on Windows: Query only
  Full,  // KEY_ALL_ACCESS
};

// The two hives. Open fails when the key is missing or refuses the access
// asked for; Create makes or opens the key with full access.
class ISettingsStore {
 public:
  virtual ~ISettingsStore() = default;
  virtual std::unique_ptr<ISettingsKey> Open(Hive hive, const std::u16string& subKey, Access access) = 0;
  virtual std::unique_ptr<ISettingsKey> Create(Hive hive, const std::u16string& subKey) = 0;
};

inline constexpr size_t kMaxValueBytes = 1024;  // the lookup's buffer: 511 characters and the terminator

// Reads valueName of subKey from the local machine (opened for reading only, so
// that what an installer wrote there is found without administrative rights),
// else from the current user (opened with full access). True with the text in out; false with out unchanged when neither key opens,
// false with out empty when the key opens but the value cannot be read. A text
// found under the current user is stored again with WriteRegString (the local
// machine first), whose result does not matter.
bool ReadRegString(ISettingsStore& store, const std::u16string& subKey, const std::u16string& valueName,
                   std::u16string& out);

// Creates or opens subKey under the local machine, else the current user, and
// stores text there; true when the value was stored.
bool WriteRegString(ISettingsStore& store, const std::u16string& subKey, const std::u16string& valueName,
                    const std::u16string& text);

// Registry data taken as a wide-character string: up to its first NUL or the
// end of the bytes (an odd last byte is no character).
std::u16string TextOfValue(const std::vector<uint8_t>& bytes);

}  // namespace shellext
