// An in-memory registry for the registrar's tests: key trees per root, names without regard to case, and a dump.
#pragma once

#include <map>
#include <set>
#include <string>

#include "com/Registrar.h"
#include "core/Text.h"

namespace testreg {

// Keeps registry trees in nested maps, one MemKey tree per root, so that registrar scripts can run
// without a real registry and their result can be compared as text. Paths are split at backslashes
// and walked down from m_roots; CreateKey adds missing levels on the way, while the other calls
// leave an absent key absent. CaseLess orders names by their ASCII upper-case form, so "clsid"
// finds "CLSID", and the spelling stored first is the one Dump shows.
struct CaseLess {
  bool operator()(const std::u16string& a, const std::u16string& b) const {
    return text::AsciiUpper(a) < text::AsciiUpper(b);
  }
};

// Subkeys are held by value, so erasing one entry drops the whole branch below it. The default
// value is stored under the empty name.
struct MemKey {
  std::map<std::u16string, MemKey, CaseLess> subkeys;
  std::map<std::u16string, com::RegValue, CaseLess> values;
};

class CMemoryRegistry final : public com::IRegistryTree {
 public:
  // Creating a key whose path is in this set fails with ERROR_ACCESS_DENIED.
  std::set<std::u16string, CaseLess> m_failCreate;

  bool KeyExists(com::RegRoot root, const std::u16string& path) override { return Find(root, path) != nullptr; }

  com::RegStatus CreateKey(com::RegRoot root, const std::u16string& path) override {
    // Checked before m_roots is touched, so a refused call changes nothing. The whole path is
    // compared: a deeper path still creates a listed key on its way.
    if (m_failCreate.count(path)) return 5;
    MemKey* key = &m_roots[root];
    for (const std::u16string& name : Split(path)) key = &key->subkeys[name];
    return com::kRegOk;
  }

  com::RegStatus DeleteTree(com::RegRoot root, const std::u16string& path) override {
    // An absent parent or name leaves nothing to erase and still counts as success.
    if (MemKey* parent = Parent(root, path)) parent->subkeys.erase(Last(path));
    return com::kRegOk;
  }

  com::RegStatus DeleteKey(com::RegRoot root, const std::u16string& path) override {
    MemKey* key = Find(root, path);
    if (!key) return com::kRegOk;
    // Subkeys block the deletion with code 5, values do not.
    if (!key->subkeys.empty()) return 5;
    return DeleteTree(root, path);
  }

  bool HasSubkeys(com::RegRoot root, const std::u16string& path) override {
    MemKey* key = Find(root, path);
    return key && !key->subkeys.empty();
  }

  com::RegStatus SetValue(com::RegRoot root, const std::u16string& path, const com::RegValue& value) override {
    MemKey* key = Find(root, path);
    if (!key) return 2;  // ERROR_FILE_NOT_FOUND
    key->values[value.name] = value;
    return com::kRegOk;
  }

  com::RegStatus DeleteValue(com::RegRoot root, const std::u16string& path, const std::u16string& name) override {
    if (MemKey* key = Find(root, path)) key->values.erase(name);
    return com::kRegOk;
  }

  // Every key as "ROOT\path" and every value as "  name = type data", in name order.
  std::string Dump() const {
    std::string out;
    // Roots are made only by CreateKey, so a registry nothing was created in dumps as an empty
    // string.
    for (const auto& [root, key] : m_roots) DumpKey(RootName(root), key, out);
    return out;
  }

 private:
  static const char* RootName(com::RegRoot root) {
    switch (root) {
      case com::RegRoot::ClassesRoot:
        return "HKCR";
      case com::RegRoot::CurrentUser:
        return "HKCU";
      case com::RegRoot::LocalMachine:
        return "HKLM";
      case com::RegRoot::Users:
        return "HKU";
    }
    return "?";
  }

  static void DumpKey(const std::string& path, const MemKey& key, std::string& out) {
    out += path + "\n";
    for (const auto& [name, v] : key.values) {
      out += "  " + (name.empty() ? std::string("@") : text::ToUtf8(name)) + " = ";
      switch (v.type) {
        case com::RegType::String:
          out += "s '" + text::ToUtf8(v.text) + "'";
          break;
        case com::RegType::ExpandString:
          out += "e '" + text::ToUtf8(v.text) + "'";
          break;
        case com::RegType::DWord:
          out += "d " + std::to_string(v.number);
          break;
        case com::RegType::Binary:
          out += "b ";
          // High half first: 0x3C gives '3', then 'C'.
          for (uint8_t b : v.bytes) out += "0123456789ABCDEF"[b >> 4], out += "0123456789ABCDEF"[b & 15];
          break;
      }
      out += "\n";
    }
    for (const auto& [name, sub] : key.subkeys) DumpKey(path + "\\" + text::ToUtf8(name), sub, out);
  }

  static std::vector<std::u16string> Split(const std::u16string& path) {
    std::vector<std::u16string> names;
    size_t start = 0;
    for (;;) {
      const size_t end = path.find(u'\\', start);
      // With no further backslash, end is npos and substr stops at the end of the text. An empty
      // path gives one empty name, not an empty list.
      names.push_back(path.substr(start, end - start));
      if (end == std::u16string::npos) return names;
      start = end + 1;
    }
  }

  static std::u16string Last(const std::u16string& path) { return Split(path).back(); }

  // The pointer leads into the maps and holds until that key or one above it is erased.
  MemKey* Find(com::RegRoot root, const std::u16string& path) {
    auto r = m_roots.find(root);
    if (r == m_roots.end()) return nullptr;
    MemKey* key = &r->second;
    for (const std::u16string& name : Split(path)) {
      auto it = key->subkeys.find(name);
      if (it == key->subkeys.end()) return nullptr;
      key = &it->second;
    }
    return key;
  }

  // "CLSID" has the root itself as its parent, which Find cannot return, so that case is handled
  // here.
  MemKey* Parent(com::RegRoot root, const std::u16string& path) {
    const size_t slash = path.rfind(u'\\');
    if (slash == std::u16string::npos) {
      auto r = m_roots.find(root);
      return r == m_roots.end() ? nullptr : &r->second;
    }
    return Find(root, path.substr(0, slash));
  }

  std::map<com::RegRoot, MemKey> m_roots;
};

}  // namespace testreg
