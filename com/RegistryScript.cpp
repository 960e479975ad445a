// Registry script parser: replacement of %NAME% parameters, tokens, and the recursive key grammar.
#include "com/RegistryScript.h"

namespace com {
namespace {

// Turns script text into a tree of roots, keys and values in two passes. Replace first expands the
// %NAME% parameters into a new string, and Parser then reads that string with one token of
// lookahead, Run taking the roots and Key calling itself for nested keys. All parser methods share
// one position and one sticky failure: after the first error the token readers return at once, the
// loops end, and Run discards the partly built tree. Callers therefore get either a complete
// script or none.
bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f'; }

// Folds ASCII letters only, so matching does not depend on the locale that registration sets for
// the thread.
char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool SameWord(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// Used for error messages; each UTF-16 unit from 0x80 up becomes one '?'.
std::string Narrow(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

// The registry holds no tree deeper than 512 levels, so a deeper script could
// never be written; refusing it also keeps the recursive parse off the stack's end.
constexpr int kMaxKeyDepth = 512;

struct Token {
  std::u16string text;
  // Tells a name written as '{' in quotes from a bare brace, which has the same text.
  bool quoted = false;
  // Start of the token, at the opening apostrophe for quoted text, so that an error points at its
  // beginning.
  size_t offset = 0;
};

// Reads the replaced text token by token; every failure is recorded once and
// then sticks, so that the grammar code can stay linear.
class Parser {
 public:
  // Keeps a view and not a copy, so the text must outlive the parser.
  explicit Parser(std::u16string_view text) : m_text(text) {}

  std::optional<RegistryScript> Run(ScriptError* error) {
    RegistryScript script;
    while (!Failed()) {
      Token t;
      // False both at the end of the text and on a bad token; the check after the loop tells them
      // apart. Empty text gives a valid script without roots.
      if (!Next(t)) break;
      ScriptRoot root;
      if (!RootOf(t, root.root)) {
        Fail(t.offset, "unknown root key '" + Narrow(t.text) + "'");
        break;
      }
      Expect(u"{");
      while (!Failed() && !PeekIs(u"}")) {
        // Key() would fail here as well, but would complain of a key name instead of the brace
        // left open.
        if (AtEnd()) {
          Fail(m_pos, "missing '}'");
          break;
        }
        root.keys.push_back(Key());
      }
      Expect(u"}");
      script.roots.push_back(std::move(root));
    }
    if (Failed()) {
      if (error) *error = m_error;
      return std::nullopt;
    }
    return script;
  }

 private:
  bool Failed() const { return m_bFailed; }

  void Fail(size_t offset, std::string message) {
    if (m_bFailed) return;
    m_bFailed = true;
    m_error = {offset, std::move(message)};
  }

  void SkipSpace() {
    while (m_pos < m_text.size() && IsSpace(m_text[m_pos])) ++m_pos;
  }

  bool AtEnd() {
    SkipSpace();
    return m_pos >= m_text.size();
  }

  // A bare token ends only at white space, so HKCR{ is one token and not a root followed by a
  // brace. An empty pair of apostrophes is a token with empty text.
  bool Next(Token& t) {
    if (Failed() || AtEnd()) return false;
    t = {};
    t.offset = m_pos;
    if (m_text[m_pos] == u'\'') {
      t.quoted = true;
      ++m_pos;
      for (;;) {
        if (m_pos >= m_text.size()) {
          Fail(t.offset, "unterminated quoted text");
          return false;
        }
        const char16_t c = m_text[m_pos++];
        if (c != u'\'') {
          t.text.push_back(c);
        } else if (m_pos < m_text.size() && m_text[m_pos] == u'\'') {
          // A doubled apostrophe stands for one: 'it''s' reads as it's. A single one closes the
          // token.
          t.text.push_back(u'\'');
          ++m_pos;
        } else {
          break;
        }
      }
      return true;
    }
    while (m_pos < m_text.size() && !IsSpace(m_text[m_pos])) t.text.push_back(m_text[m_pos++]);
    return true;
  }

  // After a failure the token may be empty or cut short and must not be used. If Next has already
  // recorded an error, such as an unterminated quote, the Fail here changes nothing.
  Token Need(const char* what) {
    Token t;
    if (!Next(t)) Fail(m_pos, std::string("expected ") + what);
    return t;
  }

  static bool IsWord(const Token& t, std::u16string_view word) { return !t.quoted && SameWord(t.text, word); }

  // Reads a token and goes back to where it was. A failure met on the way stays recorded even so,
  // which is harmless, as reading the token for real would give the same error.
  bool PeekIs(std::u16string_view word) {
    if (Failed() || AtEnd()) return false;
    const size_t save = m_pos;
    Token t;
    const bool is = Next(t) && IsWord(t, word);
    m_pos = save;
    return is;
  }

  void Expect(std::u16string_view word) {
    if (Failed()) return;
    Token t = Need(Narrow(word).c_str());
    if (!Failed() && !IsWord(t, word)) Fail(t.offset, "expected '" + Narrow(word) + "'");
  }

  static bool RootOf(const Token& t, RegRoot& root) {
    if (t.quoted) return false;
    static const std::pair<const char16_t*, RegRoot> kRoots[] = {
        {u"HKCR", RegRoot::ClassesRoot},  {u"HKEY_CLASSES_ROOT", RegRoot::ClassesRoot},
        {u"HKCU", RegRoot::CurrentUser},  {u"HKEY_CURRENT_USER", RegRoot::CurrentUser},
        {u"HKLM", RegRoot::LocalMachine}, {u"HKEY_LOCAL_MACHINE", RegRoot::LocalMachine},
        {u"HKU", RegRoot::Users},         {u"HKEY_USERS", RegRoot::Users},
    };
    for (const auto& [name, value] : kRoots) {
      if (SameWord(t.text, name)) {
        root = value;
        return true;
      }
    }
    return false;
  }

  ScriptKey Key() {
    ScriptKey key;
    // Counts the keys already open: 512 nested keys pass, and the 513th is refused before any of
    // it is read.
    if (m_depth == kMaxKeyDepth) {
      Fail(m_pos, "keys nested more than 512 deep");
      return key;
    }
    // Lowers the depth again on every return below, so that sibling keys all start from the same
    // count.
    const DepthScope nested(m_depth);
    Token t = Need("a key name");
    // Only the first word can be a mark. The token after it is the name even if it reads NoRemove,
    // while a key of that name without a mark has to be quoted.
    if (IsWord(t, u"NoRemove") || IsWord(t, u"ForceRemove")) {
      key.mark = IsWord(t, u"NoRemove") ? KeyMark::NoRemove : KeyMark::ForceRemove;
      t = Need("a key name");
    }
    if (Failed()) return key;
    // Bare punctuation means the name was left out; in quotes these characters are accepted as a
    // name.
    if (!t.quoted && (t.text == u"{" || t.text == u"}" || t.text == u"=")) {
      Fail(t.offset, "expected a key name");
      return key;
    }
    if (t.text.empty()) {
      Fail(t.offset, "empty key name");
      return key;
    }
    key.name = t.text;
    // The value after the key name keeps its empty name, which makes it the default value, and it
    // goes in before any val entry.
    if (PeekIs(u"=")) {
      Expect(u"=");
      RegValue v = Value();
      key.values.push_back(std::move(v));
    }
    if (PeekIs(u"{")) {
      Expect(u"{");
      // Each turn takes at least one token or records a failure, so the loop ends on any input.
      while (!Failed() && !PeekIs(u"}")) {
        if (AtEnd()) {
          Fail(m_pos, "missing '}'");
          break;
        }
        // A subkey that is itself called val must be quoted, or it is read as a value entry.
        if (PeekIs(u"val")) {
          Expect(u"val");
          Token name = Need("a value name");
          Expect(u"=");
          RegValue v = Value();
          v.name = name.text;
          key.values.push_back(std::move(v));
        } else {
          key.subkeys.push_back(Key());
        }
      }
      Expect(u"}");
    }
    return key;
  }

  RegValue Value() {
    RegValue v;
    Token type = Need("a value type");
    Token data = Need("a value");
    if (Failed()) return v;
    if (IsWord(type, u"s")) {
      v.type = RegType::String;
      v.text = data.text;
    } else if (IsWord(type, u"e")) {
      v.type = RegType::ExpandString;
      v.text = data.text;
    } else if (IsWord(type, u"d")) {
      v.type = RegType::DWord;
      if (!Number(data.text, v.number)) Fail(data.offset, "bad number");
    } else if (IsWord(type, u"b")) {
      v.type = RegType::Binary;
      if (!HexBytes(data.text, v.bytes)) Fail(data.offset, "bad binary data");
    } else {
      Fail(type.offset, "unknown value type '" + Narrow(type.text) + "'");
    }
    return v;
  }

  // The test against the base also rejects letters in decimal numbers: 'a' gives 10, which is not
  // below 10, so the result is -1.
  static int Digit(char16_t c, int base) {
    int d = -1;
    if (c >= u'0' && c <= u'9')
      d = c - u'0';
    else if (Lower(c) >= u'a' && Lower(c) <= u'f')
      d = Lower(c) - u'a' + 10;
    return d < base ? d : -1;
  }

  static bool Number(std::u16string_view s, uint32_t& out) {
    int base = 10;
    // Needs at least one digit after the prefix. A plain 0x stays decimal and fails at the x,
    // while 0x1F gives 1 * 16 + 15 = 31.
    if (s.size() > 2 && s[0] == u'0' && Lower(s[1]) == u'x') {
      base = 16;
      s.remove_prefix(2);
    }
    if (s.empty()) return false;
    uint64_t n = 0;
    for (char16_t c : s) {
      const int d = Digit(c, base);
      if (d < 0) return false;
      n = n * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
      // Checked after each digit, so n never exceeds 32 bits before the next step and the 64-bit
      // product cannot overflow. 4294967295 passes and 4294967296 fails.
      if (n > 0xFFFFFFFFull) return false;
    }
    out = static_cast<uint32_t>(n);
    return true;
  }

  static bool HexBytes(std::u16string_view s, std::vector<uint8_t>& out) {
    // Digits are taken in pairs: 0AFF gives the bytes 10 and 255, 0AF is refused, and empty text
    // gives a value of no bytes.
    if (s.size() % 2 != 0) return false;
    for (size_t i = 0; i < s.size(); i += 2) {
      const int hi = Digit(s[i], 16);
      const int lo = Digit(s[i + 1], 16);
      if (hi < 0 || lo < 0) return false;
      out.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    return true;
  }

  struct DepthScope {
    explicit DepthScope(int& depth) : m_depth(depth) { ++m_depth; }
    ~DepthScope() { --m_depth; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;
    int& m_depth;
  };

  std::u16string_view m_text;
  size_t m_pos = 0;
  int m_depth = 0;  // keys open around the one being read
  bool m_bFailed = false;
  ScriptError m_error;
};

// Expands %NAME% parameters; an unknown name is an error, since leaving it in
// place would write a wrong path or identifier silently.
bool Replace(std::u16string_view text, const Replacements& replacements, std::u16string& out, ScriptError* error) {
  out.clear();
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'%') {
      out.push_back(text[i]);
      continue;
    }
    const size_t end = text.find(u'%', i + 1);
    if (end == std::u16string_view::npos) {
      if (error) *error = {i, "unpaired '%'"};
      return false;
    }
    const std::u16string_view name = text.substr(i + 1, end - i - 1);
    // Two percent signs in a row enclose an empty name and give one sign, so 100%% becomes 100%.
    if (name.empty()) {
      out.push_back(u'%');
    } else {
      bool found = false;
      for (const auto& [key, value] : replacements) {
        if (SameWord(key, name)) {
          // The value is not scanned again, so a percent sign inside it stays as it is. If a name
          // is listed twice, the first entry wins.
          out += value;
          found = true;
          break;
        }
      }
      if (!found) {
        if (error) *error = {i, "unknown replacement '%" + Narrow(name) + "%'"};
        return false;
      }
    }
    // Moves to the closing sign; the loop's own step then goes past it.
    i = end;
  }
  return true;
}

}  // namespace

// Doubles the apostrophes but adds none around the value; the script supplies those. The parser
// turns it''s back into it's.
std::u16string QuoteForScript(std::u16string_view value) {
  std::u16string out;
  out.reserve(value.size());
  for (char16_t c : value) {
    out.push_back(c);
    if (c == u'\'') out.push_back(u'\'');
  }
  return out;
}

std::optional<RegistryScript> ParseRegistryScript(std::u16string_view text, const Replacements& replacements,
                                                  ScriptError* error) {
  std::u16string replaced;
  if (!Replace(text, replacements, replaced, error)) return std::nullopt;
  // The parser only views the replaced text, which lives until Run has returned; the script holds
  // its own copies of the strings.
  return Parser(replaced).Run(error);
}

}  // namespace com
