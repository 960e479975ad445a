// registry-entries: prints the keys and values that registry scripts write, for the package to turn into its rows.
//
// Usage: registry-entries [--replace NAME=VALUE]... [--] SCRIPT...
// The scripts are read in the order given (UTF-16LE with a byte-order mark, or
// else UTF-8) and parsed with the server's own grammar and replacements; a
// VALUE is put in as given, so one that stands inside quotes must have its
// apostrophes doubled. The lines (com/tools/EntryLines.h) go to standard output
// only when every script parsed. Exit status: 0, 1 when a script cannot be read
// or does not parse, 2 for a usage error.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "com/RegistryScript.h"
#include "com/tools/EntryLines.h"
#include "core/Text.h"

namespace {

constexpr char kUsage[] = "usage: registry-entries [--replace NAME=VALUE]... [--] SCRIPT...\n";

int UsageError(const std::string& why) {
  std::fprintf(stderr, "registry-entries: %s\n%s", why.c_str(), kUsage);
  return 2;
}

bool ReadScript(const std::string& path, std::u16string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
    text.clear();
    // A lone last byte is no character: dropped, as the language files do.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                           static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
  } else {
    const bool bUtf8Mark = bytes.starts_with("\xEF\xBB\xBF");
    text = text::FromUtf8(std::string_view(bytes).substr(bUtf8Mark ? 3 : 0));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  com::Replacements replacements;
  std::vector<std::string> scripts;
  bool bOptions = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (bOptions && arg == "--") {
      bOptions = false;
    } else if (bOptions && arg == "--replace") {
      if (++i == argc) return UsageError("--replace needs NAME=VALUE");
      const std::string pair = argv[i];
      const size_t equals = pair.find('=');
      if (equals == std::string::npos || equals == 0) return UsageError("--replace needs NAME=VALUE, not '" + pair + "'");
      replacements.emplace_back(text::FromUtf8(pair.substr(0, equals)), text::FromUtf8(pair.substr(equals + 1)));
    } else if (bOptions && arg.starts_with("-") && arg != "-") {
      return UsageError("unknown option '" + arg + "'");
    } else {
      scripts.push_back(arg);
    }
  }
  if (scripts.empty()) return UsageError("no script given");

  std::string lines;
  for (const std::string& path : scripts) {
    std::u16string text;
    if (!ReadScript(path, text)) {
      std::fprintf(stderr, "registry-entries: cannot read %s\n", path.c_str());
      return 1;
    }
    com::ScriptError error;
    const std::optional<com::RegistryScript> script = com::ParseRegistryScript(text, replacements, &error);
    if (!script) {
      std::fprintf(stderr, "registry-entries: %s: %s (at character %zu after replacement)\n", path.c_str(),
                   error.message.c_str(), error.offset + 1);
      return 1;
    }
    lines += com::EntryLines(*script);
  }
  if (std::fwrite(lines.data(), 1, lines.size(), stdout) != lines.size() || std::fflush(stdout) != 0) {
    std::perror("registry-entries: standard output");
    return 1;
  }
  return 0;
}
