// Per-user settings under HKEY_CURRENT_USER\Software\<company>\<application>,
// in the key itself (the empty section), as the program's profile functions.
#pragma once

#include <cstdint>
#include <string>

namespace profile {

// The settings key "Software\<company>\<application>"; until it is set, reads give
// their fallback and writes fail.
void SetRegistryKey(const std::u16string& company, const std::u16string& application);
const std::u16string& RegistryKey();

std::u16string GetString(const char16_t* name, const std::u16string& fallback = {});
bool WriteString(const char16_t* name, const std::u16string& value);
uint32_t GetInt(const char16_t* name, uint32_t fallback);
bool WriteInt(const char16_t* name, uint32_t value);

}  // namespace profile
