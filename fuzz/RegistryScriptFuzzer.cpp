// libFuzzer target: the registry-script parser and the registrar, on an
// in-memory registry. The first byte picks what the rest is: script text as
// UTF-8 (0) or UTF-16LE (1), or the module path handed to the server's own
// scripts (2).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "com/Registrar.h"
#include "com/RegistryScript.h"
#include "core/Text.h"
#include "fuzz/FlatRegistry.h"
#include "fuzz/FuzzSupport.h"

#ifndef TALLYRA_SOURCE_DIR
#error "TALLYRA_SOURCE_DIR must name the source tree (the server's scripts are read from it)"
#endif

using namespace com;
using fuzzreg::CFlatRegistry;

namespace {

using fuzz::Check;

const std::u16string kAppId = u"{0426057C-84BF-4A94-80FC-E916BC6B4334}";
const std::u16string kClsid = u"{C99D5638-2D7D-48CD-8740-F403451C919D}";

std::u16string g_appScript;    // the application identifier's script
std::u16string g_classScript;  // the class and its shell binding

std::u16string ReadSource(const char* relative) {
  std::ifstream in(std::string(TALLYRA_SOURCE_DIR) + "/" + relative, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) {
    std::fprintf(stderr, "cannot read %s\n", relative);
    std::abort();
  }
  return text::FromUtf8(bytes);
}

Replacements ReplacementsFor(const std::u16string& modulePath) {
  return {{u"APPID", kAppId}, {u"MODULE", QuoteForScript(modulePath)}};
}

// A parsed script written out again in the grammar's plainest form: every name
// and text quoted, every value with "val", numbers in decimal.
class Writer {
 public:
  std::u16string Script(const RegistryScript& script) {
    static const char16_t* const kRoots[] = {u"HKCR", u"HKCU", u"HKLM", u"HKU"};
    for (const ScriptRoot& root : script.roots) {
      m_out += kRoots[static_cast<int>(root.root)];
      m_out += u" {\n";
      for (const ScriptKey& key : root.keys) Key(key);
      m_out += u"}\n";
    }
    // '%' opens a replacement parameter anywhere in the text, quoted or not.
    std::u16string escaped;
    for (char16_t c : m_out) {
      escaped.push_back(c);
      if (c == u'%') escaped.push_back(u'%');
    }
    return escaped;
  }

 private:
  void Quoted(const std::u16string& s) { m_out += u"'" + QuoteForScript(s) + u"' "; }

  void Key(const ScriptKey& key) {
    if (key.mark == KeyMark::NoRemove) m_out += u"NoRemove ";
    if (key.mark == KeyMark::ForceRemove) m_out += u"ForceRemove ";
    Quoted(key.name);
    m_out += u"{\n";
    for (const RegValue& value : key.values) {
      m_out += u"val ";
      Quoted(value.name);
      m_out += u"= ";
      switch (value.type) {
        case RegType::String:
          m_out += u"s ";
          Quoted(value.text);
          break;
        case RegType::ExpandString:
          m_out += u"e ";
          Quoted(value.text);
          break;
        case RegType::DWord:
          m_out += u"d " + text::Decimal(value.number) + u" ";
          break;
        case RegType::Binary: {
          std::u16string hex;
          for (uint8_t b : value.bytes) hex += {u"0123456789abcdef"[b >> 4], u"0123456789ABCDEF"[b & 15]};
          m_out += u"b ";
          Quoted(hex);
          break;
        }
      }
      m_out += u"\n";
    }
    for (const ScriptKey& sub : key.subkeys) Key(sub);
    m_out += u"}\n";
  }

  std::u16string m_out;
};

bool SameKey(const ScriptKey& a, const ScriptKey& b) {
  if (a.name != b.name || a.mark != b.mark || a.values.size() != b.values.size() ||
      a.subkeys.size() != b.subkeys.size()) {
    return false;
  }
  for (size_t i = 0; i < a.values.size(); ++i) {
    if (!CFlatRegistry::SameValue(a.values[i], b.values[i])) return false;
  }
  for (size_t i = 0; i < a.subkeys.size(); ++i) {
    if (!SameKey(a.subkeys[i], b.subkeys[i])) return false;
  }
  return true;
}

bool SameScript(const RegistryScript& a, const RegistryScript& b) {
  if (a.roots.size() != b.roots.size()) return false;
  for (size_t r = 0; r < a.roots.size(); ++r) {
    if (a.roots[r].root != b.roots[r].root || a.roots[r].keys.size() != b.roots[r].keys.size()) return false;
    for (size_t k = 0; k < a.roots[r].keys.size(); ++k) {
      if (!SameKey(a.roots[r].keys[k], b.roots[r].keys[k])) return false;
    }
  }
  return true;
}

// What unregistration may leave: NoRemove keys, and the parents a key name
// with '\' in it made (the script never names them, so nothing removes them).
struct Leftovers {
  std::set<CFlatRegistry::Place> kept;

  void Collect(RegRoot root, const std::u16string& parent, const ScriptKey& key) {
    const std::u16string path = parent.empty() ? key.name : parent + u'\\' + key.name;
    const std::u16string upper = text::AsciiUpper(path);
    if (key.mark == KeyMark::NoRemove) kept.emplace(root, upper);
    const size_t nameStart = parent.empty() ? 0 : parent.size() + 1;
    for (size_t end = upper.find(u'\\', nameStart); end != std::u16string::npos; end = upper.find(u'\\', end + 1)) {
      kept.emplace(root, upper.substr(0, end));
    }
    for (const ScriptKey& sub : key.subkeys) Collect(root, path, sub);
  }

  bool Allows(const CFlatRegistry::Place& place) const { return kept.count(place) != 0; }
};

void CheckScript(const RegistryScript& script, const Replacements& replacements) {
  // The parser reads back what it parsed, written out plainly.
  const std::u16string written = Writer().Script(script);
  const std::optional<RegistryScript> again = ParseRegistryScript(written, replacements);
  Check(again.has_value(), "a written-out script parses");
  Check(SameScript(script, *again), "a written-out script parses to the same tree");

  // Registration cannot fail on a registry that refuses nothing, and a second
  // run leaves the registry as the first did.
  CFlatRegistry once;
  Check(RegisterScript(script, once) == kRegOk, "registration succeeds");
  CFlatRegistry twice = once;
  Check(RegisterScript(script, twice) == kRegOk, "second registration succeeds");
  Check(twice.SameAs(once), "registering twice is registering once");

  // Unregistration removes every value the script named and every key it may.
  Leftovers allowed;
  for (const ScriptRoot& root : script.roots) {
    for (const ScriptKey& key : root.keys) allowed.Collect(root.root, u"", key);
  }
  CFlatRegistry removed = once;
  Check(UnregisterScript(script, removed) == kRegOk, "unregistration succeeds");
  for (const auto& [place, key] : removed.Keys()) {
    Check(key.values.empty(), "a value outlives unregistration");
    Check(removed.HasSubkeys(place.first, place.second) || allowed.Allows(place),
          "a removable key without subkeys outlives unregistration");
  }
  CFlatRegistry removedTwice = removed;
  Check(UnregisterScript(script, removedTwice) == kRegOk, "second unregistration succeeds");
  // Not always a no-op: a key left because a later entry's key was still below
  // it goes on the second run. But it only ever removes.
  for (const auto& [place, key] : removedTwice.Keys()) {
    Check(removed.Find(place.first, place.second) != nullptr, "a second unregistration adds a key");
  }
}

// The server's own scripts with any module path: the path lands unchanged in
// InprocServer32, and unregistration leaves only the shared NoRemove keys.
void CheckServerScripts(const std::u16string& modulePath) {
  const Replacements replacements = ReplacementsFor(modulePath);
  CFlatRegistry registry;
  Check(RunScript(g_appScript, replacements, true, registry) == kRegOk, "application script registers");
  Check(RunScript(g_classScript, replacements, true, registry) == kRegOk, "class script registers");
  const fuzzreg::FlatKey* server = registry.Find(RegRoot::ClassesRoot, u"CLSID\\" + kClsid + u"\\InprocServer32");
  Check(server != nullptr, "InprocServer32 written");
  const auto written = server->values.find(u"");
  Check(written != server->values.end() && written->second.type == RegType::String && written->second.text == modulePath,
        "InprocServer32 holds the module path unchanged");
  Check(server->values.count(u"THREADINGMODEL") == 1, "threading model written");

  Check(RunScript(g_classScript, replacements, false, registry) == kRegOk, "class script unregisters");
  Check(RunScript(g_appScript, replacements, false, registry) == kRegOk, "application script unregisters");
  const std::vector<std::u16string> kept = {u"APPID", u"CLSID", u"DIRECTORY", u"DIRECTORY\\SHELLEX",
                                            u"DIRECTORY\\SHELLEX\\CONTEXTMENUHANDLERS", u"DRIVE", u"DRIVE\\SHELLEX",
                                            u"DRIVE\\SHELLEX\\CONTEXTMENUHANDLERS"};
  Check(registry.Keys().size() == kept.size(), "unregistration leaves only the shared keys");
  for (const std::u16string& path : kept) {
    const fuzzreg::FlatKey* key = registry.Find(RegRoot::ClassesRoot, path);
    Check(key != nullptr && key->values.empty(), "a shared key kept, without values");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_appScript = ReadSource("shellext/TallyraExt.rgs");
  g_classScript = ReadSource("shellext/TallyraShlExt.rgs");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0] % 3;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if (mode == 2) {
    CheckServerScripts(text::FromUtf8(rest));
    return 0;
  }
  std::u16string script;
  if (mode == 0) {
    script = text::FromUtf8(rest);
  } else {
    for (size_t i = 0; i + 1 < rest.size(); i += 2) {
      script.push_back(static_cast<char16_t>(static_cast<uint8_t>(rest[i]) | static_cast<uint8_t>(rest[i + 1]) << 8));
    }
  }
  const Replacements replacements = ReplacementsFor(u"C:\\Program Files\\Tallyra's\\TallyraExt.dll");
  ScriptError error;
  const std::optional<RegistryScript> parsed = ParseRegistryScript(script, replacements, &error);
  if (!parsed) {
    Check(!error.message.empty(), "a failure says what failed");
    CFlatRegistry untouched;
    Check(RunScript(script, replacements, true, untouched) == kRegBadScript && untouched.Keys().empty(),
          "a script that does not parse is refused");
    return 0;
  }
  CheckScript(*parsed, replacements);
  return 0;
}
