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

// The two hives, opened with full access (KEY_ALL_ACCESS on Windows).
class ISettingsStore {
 public:
  virtual ~ISettingsStore() = default;
  virtual std::unique_ptr<ISettingsKey> Open(Hive hive, const std::u16string& subKey) = 0;
  virtual std::unique_ptr<ISettingsKey> Create(Hive hive, const std::u16string& subKey) = 0;
};

inline constexpr size_t kMaxValueBytes = 1024;  // the lookup's buffer: 511 characters and the terminator

// Reads valueName of subKey from the local machine, else from the current user.
// True with the text in out; false with out unchanged when neither key opens,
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
