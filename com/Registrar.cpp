// The registrar's tree semantics: create and ForceRemove on registration, NoRemove and "only when empty" on removal.
#include "com/Registrar.h"

namespace com {
namespace {

// Applies a parsed script tree to a registry through IRegistryTree. RunScript parses the text and
// hands the tree to RegisterScript or UnregisterScript, which recurse through RegisterKey and
// UnregisterKey with the path that Join has built so far. Registration goes from parent to child
// and stops at the first error. Removal goes from child to parent and carries on past errors, with
// Keep holding the first one.
std::u16string Join(const std::u16string& parent, const std::u16string& name) {
  return parent.empty() ? name : parent + u'\\' + name;
}

RegStatus RegisterKey(RegRoot root, const std::u16string& parent, const ScriptKey& key, IRegistryTree& registry) {
  const std::u16string path = Join(parent, key.name);
  // The old tree has to go before CreateKey; deleted afterwards, it would take the new key with
  // it.
  if (key.mark == KeyMark::ForceRemove) {
    if (RegStatus s = registry.DeleteTree(root, path); s != kRegOk) return s;
  }
  if (RegStatus s = registry.CreateKey(root, path); s != kRegOk) return s;
  for (const RegValue& value : key.values) {
    if (RegStatus s = registry.SetValue(root, path, value); s != kRegOk) return s;
  }
  for (const ScriptKey& sub : key.subkeys) {
    if (RegStatus s = RegisterKey(root, path, sub, registry); s != kRegOk) return s;
  }
  return kRegOk;
}

void Keep(RegStatus& first, RegStatus s) {
  if (first == kRegOk) first = s;
}

RegStatus UnregisterKey(RegRoot root, const std::u16string& parent, const ScriptKey& key, IRegistryTree& registry) {
  const std::u16string path = Join(parent, key.name);
  // Nothing can exist below a missing key, so the whole branch ends here as success.
  if (!registry.KeyExists(root, path)) return kRegOk;
  RegStatus first = kRegOk;
  for (const ScriptKey& sub : key.subkeys) Keep(first, UnregisterKey(root, path, sub, registry));
  for (const RegValue& value : key.values) Keep(first, registry.DeleteValue(root, path, value.name));
  // The listed subkeys were handled above, so one still present is either not in the script, or
  // was kept or could not be deleted. It keeps this key too, even a ForceRemove key, whose tree is
  // cleared only on registration.
  if (key.mark != KeyMark::NoRemove && !registry.HasSubkeys(root, path)) Keep(first, registry.DeleteKey(root, path));
  return first;
}

}  // namespace

RegStatus RegisterScript(const RegistryScript& script, IRegistryTree& registry) {
  for (const ScriptRoot& root : script.roots) {
    for (const ScriptKey& key : root.keys) {
      if (RegStatus s = RegisterKey(root.root, u"", key, registry); s != kRegOk) return s;
    }
  }
  return kRegOk;
}

RegStatus UnregisterScript(const RegistryScript& script, IRegistryTree& registry) {
  RegStatus first = kRegOk;
  for (const ScriptRoot& root : script.roots) {
    for (const ScriptKey& key : root.keys) Keep(first, UnregisterKey(root.root, u"", key, registry));
  }
  return first;
}

RegStatus RunScript(std::u16string_view text, const Replacements& replacements, bool bRegister,
                    IRegistryTree& registry) {
  const std::optional<RegistryScript> script = ParseRegistryScript(text, replacements);
  if (!script) return kRegBadScript;
  return bRegister ? RegisterScript(*script, registry) : UnregisterScript(*script, registry);
}

}  // namespace com
