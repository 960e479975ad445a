// Registry scripts: the text format the server's REGISTRY resources are written in, parsed into a key tree.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace com {

// The predefined keys a script may start from.
enum class RegRoot { ClassesRoot, CurrentUser, LocalMachine, Users };

enum class RegType { String, ExpandString, DWord, Binary };

// One value named in a script. The key's default value has the empty name.
struct RegValue {
  std::u16string name;
  RegType type = RegType::String;
  std::u16string text;         // String, ExpandString
  uint32_t number = 0;         // DWord
  std::vector<uint8_t> bytes;  // Binary
};

// NoRemove: never deleted on unregistration. ForceRemove: deleted with
// everything below it before registration writes it again.
enum class KeyMark { None, NoRemove, ForceRemove };

struct ScriptKey {
  std::u16string name;  // one or more key names joined with '\'
  KeyMark mark = KeyMark::None;
  std::vector<RegValue> values;  // the default value first when the script gives one
  std::vector<ScriptKey> subkeys;
};

struct ScriptRoot {
  RegRoot root = RegRoot::ClassesRoot;
  std::vector<ScriptKey> keys;
};

struct RegistryScript {
  std::vector<ScriptRoot> roots;
};

// Replacement parameters: %NAME% in the text becomes the value, %% becomes %.
// A value that will stand inside a quoted string must have its apostrophes
// doubled already (QuoteForScript).
using Replacements = std::vector<std::pair<std::u16string, std::u16string>>;

std::u16string QuoteForScript(std::u16string_view value);

// The grammar, tokens separated by white space:
//   script  := { root '{' { key } '}' }
//   root    := HKCR | HKCU | HKLM | HKU | HKEY_CLASSES_ROOT | HKEY_CURRENT_USER | HKEY_LOCAL_MACHINE | HKEY_USERS
//   key     := [ NoRemove | ForceRemove ] name [ '=' value ] [ '{' { key | val name '=' value } '}' ]
//   value   := s 'text' | e 'text' | d number | b 'hex digits'
//   name    := a bare token or 'quoted text' ('' inside quotes stands for one apostrophe)
// Keywords and type letters are matched without regard to case; a quoted
// token is never a keyword. A number is decimal or 0x-hexadecimal, bare or quoted.
struct ScriptError {
  size_t offset = 0;  // in the text after replacement
  std::string message;
};
std::optional<RegistryScript> ParseRegistryScript(std::u16string_view text, const Replacements& replacements,
                                                  ScriptError* error = nullptr);

}  // namespace com
