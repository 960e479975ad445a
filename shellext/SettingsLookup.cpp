// ReadRegString / WriteRegString: the hive order and the copy of a current-user value to the local machine.
#include "shellext/SettingsLookup.h"

namespace shellext {

// Looks a setting up under the local machine first and the current user second, and turns raw
// registry bytes into text. ReadRegString passes what Query returns through TextOfValue, and hands
// a text found under the current user to WriteRegString, which tries the two hives in the same
// order.
std::u16string TextOfValue(const std::vector<uint8_t>& bytes) {
  std::u16string text;
  // The five bytes 41 00 42 00 43 give "AB": at i = 4 no second byte is left.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto c = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));  // registry data is little-endian
    if (c == u'\0') break;
    text.push_back(c);
  }
  return text;
}

bool ReadRegString(ISettingsStore& store, const std::u16string& subKey, const std::u16string& valueName,
                   std::u16string& out) {
  bool bCurrentUser = false;
  std::unique_ptr<ISettingsKey> key = store.Open(Hive::LocalMachine, subKey, Access::Read);
  if (!key) {
    key = store.Open(Hive::CurrentUser, subKey, Access::Full);
    if (!key) return false;
    bCurrentUser = true;
  }
  std::optional<std::vector<uint8_t>> data = key->Query(valueName, kMaxValueBytes);
  key.reset();
  // The local machine's key opened but gave no value, so the current user gets its turn; a miss
  // already found there is not queried again.
  if (!data && !bCurrentUser) {
    key = store.Open(Hive::CurrentUser, subKey, Access::Full);
    if (!key) return false;
    data = key->Query(valueName, kMaxValueBytes);
    key.reset();
    bCurrentUser = true;
  }
  if (!data) {
    out.clear();
    return false;
  }
  out = TextOfValue(*data);
  if (bCurrentUser) WriteRegString(store, subKey, valueName, out);
  return true;
}

bool WriteRegString(ISettingsStore& store, const std::u16string& subKey, const std::u16string& valueName,
                    const std::u16string& text) {
  std::unique_ptr<ISettingsKey> key = store.Create(Hive::LocalMachine, subKey);
  // Tried only when the local machine's key cannot be created, not when storing the value there
  // fails.
  if (!key) key = store.Create(Hive::CurrentUser, subKey);
  if (!key) return false;
  return key->SetString(valueName, text);
}

}  // namespace shellext
