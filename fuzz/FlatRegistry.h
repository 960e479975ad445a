// The registry the registrar fuzzer works on: every key of a root in one flat
// map from its upper-cased path, so that it shares no code with the registrar's
// own test registry and the two can disagree.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "com/Registrar.h"
#include "core/Text.h"

namespace fuzzreg {

struct FlatKey {
  std::u16string spelling;                         // its own name as first created
  std::map<std::u16string, com::RegValue> values;  // by upper-cased name
};

class CFlatRegistry final : public com::IRegistryTree {
 public:
  using Place = std::pair<com::RegRoot, std::u16string>;  // root and upper-cased path

  bool KeyExists(com::RegRoot root, const std::u16string& path) override { return m_keys.count(At(root, path)) != 0; }

  com::RegStatus CreateKey(com::RegRoot root, const std::u16string& path) override {
    // Every missing parent too, as the system's create does; from the key up,
    // so that a deep tree costs one step per new key.
    for (size_t end = path.size();;) {
      if (!Touch(root, path.substr(0, end))) break;
      end = path.rfind(u'\\', end - 1);
      if (end == std::u16string::npos || end == 0) {
        if (end == 0) Touch(root, u"");
        break;
      }
    }
    return com::kRegOk;
  }

  com::RegStatus DeleteTree(com::RegRoot root, const std::u16string& path) override {
    const Place at = At(root, path);
    m_keys.erase(at);
    const std::u16string below = at.second + u'\\';
    for (auto it = m_keys.lower_bound({root, below}); it != m_keys.end() && Under(it->first, root, below);) {
      it = m_keys.erase(it);
    }
    return com::kRegOk;
  }

  com::RegStatus DeleteKey(com::RegRoot root, const std::u16string& path) override {
    if (HasSubkeys(root, path)) return 5;  // ERROR_ACCESS_DENIED, as the system answers
    m_keys.erase(At(root, path));
    return com::kRegOk;
  }

  bool HasSubkeys(com::RegRoot root, const std::u16string& path) override {
    const std::u16string below = text::AsciiUpper(path) + u'\\';
    const auto it = m_keys.lower_bound({root, below});
    return it != m_keys.end() && Under(it->first, root, below);
  }

  com::RegStatus SetValue(com::RegRoot root, const std::u16string& path, const com::RegValue& value) override {
    const auto it = m_keys.find(At(root, path));
    if (it == m_keys.end()) return 2;  // ERROR_FILE_NOT_FOUND
    it->second.values[text::AsciiUpper(value.name)] = value;
    return com::kRegOk;
  }

  com::RegStatus DeleteValue(com::RegRoot root, const std::u16string& path, const std::u16string& name) override {
    const auto it = m_keys.find(At(root, path));
    if (it != m_keys.end()) it->second.values.erase(text::AsciiUpper(name));
    return com::kRegOk;
  }

  const FlatKey* Find(com::RegRoot root, const std::u16string& path) const {
    const auto it = m_keys.find(At(root, path));
    return it == m_keys.end() ? nullptr : &it->second;
  }

  const std::map<Place, FlatKey>& Keys() const { return m_keys; }

  // Two registries hold the same keys, spelled alike, with the same values.
  bool SameAs(const CFlatRegistry& other) const {
    if (m_keys.size() != other.m_keys.size()) return false;
    for (auto a = m_keys.begin(), b = other.m_keys.begin(); a != m_keys.end(); ++a, ++b) {
      if (a->first != b->first || a->second.spelling != b->second.spelling) return false;
      if (a->second.values.size() != b->second.values.size()) return false;
      for (auto va = a->second.values.begin(), vb = b->second.values.begin(); va != a->second.values.end(); ++va, ++vb) {
        if (va->first != vb->first || !SameValue(va->second, vb->second)) return false;
      }
    }
    return true;
  }

  static bool SameValue(const com::RegValue& a, const com::RegValue& b) {
    return a.name == b.name && a.type == b.type && a.text == b.text && a.number == b.number && a.bytes == b.bytes;
  }

 private:
  static Place At(com::RegRoot root, const std::u16string& path) { return {root, text::AsciiUpper(path)}; }

  static bool Under(const Place& place, com::RegRoot root, const std::u16string& below) {
    return place.first == root && place.second.compare(0, below.size(), below) == 0;
  }

  // Creates the key alone; false when it was there already.
  bool Touch(com::RegRoot root, const std::u16string& path) {
    auto [it, added] = m_keys.try_emplace(At(root, path));
    if (added) it->second.spelling = path.substr(path.rfind(u'\\') + 1);
    return added;
  }

  std::map<Place, FlatKey> m_keys;
};

}  // namespace fuzzreg
