// Registry script to entry lines: the tree walked in registration order, each field escaped to stay on its line.
#include "com/tools/EntryLines.h"

#include "core/Text.h"

namespace com {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void AppendHexByte(unsigned char byte, std::string& out) {
  out += kHex[byte >> 4];
  out += kHex[byte & 15];
}

// A tab or line end inside a name or a string would split the line, and '%'
// must be escaped itself so that the reader can undo the escapes.
void AppendField(std::u16string_view text, std::string& out) {
  out += '\t';
  for (const char c : text::ToUtf8(text)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || c == '%') {
      out += '%';
      AppendHexByte(byte, out);
    } else {
      out += c;
    }
  }
}

const char* RootName(RegRoot root) {
  switch (root) {
    case RegRoot::ClassesRoot:
      return "HKCR";
    case RegRoot::CurrentUser:
      return "HKCU";
    case RegRoot::LocalMachine:
      return "HKLM";
    case RegRoot::Users:
      return "HKU";
  }
  return "?";
}

const char* MarkName(KeyMark mark) {
  switch (mark) {
    case KeyMark::NoRemove:
      return "NoRemove";
    case KeyMark::ForceRemove:
      return "ForceRemove";
    case KeyMark::None:
      break;
  }
  return "-";
}

void AppendValue(const RegValue& value, std::string& out) {
  AppendField(value.name, out);
  switch (value.type) {
    case RegType::String:
      out += "\ts";
      AppendField(value.text, out);
      break;
    case RegType::ExpandString:
      out += "\te";
      AppendField(value.text, out);
      break;
    case RegType::DWord:
      out += "\td\t" + std::to_string(value.number);
      break;
    case RegType::Binary:
      out += "\tb\t";
      for (const uint8_t byte : value.bytes) AppendHexByte(byte, out);
      break;
  }
}

void AppendKey(const char* root, const std::u16string& parent, const ScriptKey& key, std::string& out) {
  const std::u16string path = parent.empty() ? key.name : parent + u'\\' + key.name;
  out += std::string("key\t") + root;
  AppendField(path, out);
  out += std::string("\t") + MarkName(key.mark) + "\n";
  for (const RegValue& value : key.values) {
    out += std::string("value\t") + root;
    AppendField(path, out);
    AppendValue(value, out);
    out += '\n';
  }
  for (const ScriptKey& sub : key.subkeys) AppendKey(root, path, sub, out);
}

}  // namespace

std::string EntryLines(const RegistryScript& script) {
  std::string out;
  for (const ScriptRoot& root : script.roots) {
    for (const ScriptKey& key : root.keys) AppendKey(RootName(root.root), u"", key, out);
  }
  return out;
}

}  // namespace com
