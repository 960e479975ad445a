// libFuzzer target: the program's command-line rules, with a splitter that
// follows the shell's documented rules for the arguments. The first byte picks
// what the rest is: a whole command line as UTF-8 (0) or UTF-16LE (1), or a
// program folder and arguments, separated by zero bytes, that are quoted into a
// command line as the shell extension and users write them (2).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/CommandLine.h"
#include "core/Text.h"
#include "fuzz/FuzzSupport.h"

namespace {

using Arguments = std::vector<std::u16string>;

using fuzz::Check;

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// The program name ends at its closing quotation mark, or unquoted at the first
// blank, with no escapes. After it: blanks separate arguments outside quotes;
// 2n backslashes before a quotation mark give n backslashes and the mark
// toggles quoting, 2n+1 give n and a literal mark; inside quotes "" is one
// literal mark; other backslashes are literal.
Arguments ShellSplit(const std::u16string& line) {
  Arguments out;
  size_t i = 0;
  std::u16string program;
  if (i < line.size() && line[i] == u'"') {
    for (++i; i < line.size() && line[i] != u'"'; ++i) program.push_back(line[i]);
    if (i < line.size()) ++i;
  } else {
    for (; i < line.size() && !IsBlank(line[i]); ++i) program.push_back(line[i]);
  }
  out.push_back(program);
  for (;;) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size()) break;
    std::u16string argument;
    bool quoted = false;
    while (i < line.size() && (quoted || !IsBlank(line[i]))) {
      if (line[i] == u'\\') {
        size_t slashes = 0;
        while (i < line.size() && line[i] == u'\\') ++slashes, ++i;
        if (i < line.size() && line[i] == u'"') {
          argument.append(slashes / 2, u'\\');
          if (slashes % 2 == 1) {
            argument.push_back(u'"');
            ++i;
          }
        } else {
          argument.append(slashes, u'\\');
        }
      } else if (line[i] == u'"') {
        if (quoted && i + 1 < line.size() && line[i + 1] == u'"') {
          argument.push_back(u'"');
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        argument.push_back(line[i++]);
      }
    }
    out.push_back(argument);
  }
  return out;
}

bool HasLowerAscii(std::u16string_view s) {
  for (char16_t c : s) {
    if (c >= u'a' && c <= u'z') return true;
  }
  return false;
}

// Whatever the line: the prepared line, the program folder and the options
// keep the rules they are built on.
void CheckAnyLine(const std::u16string& line, bool savedIgnore) {
  const std::u16string prepared = PrepareCommandLine(line);
  Check(!HasLowerAscii(prepared), "prepared line upper-cased");
  Check(prepared.find(u"\\\"") == std::u16string::npos, "a backslash still directly before a quotation mark");
  size_t pairs = 0;
  for (size_t at = line.find(u"\\\""); at != std::u16string::npos; at = line.find(u"\\\"", at + 1)) ++pairs;
  Check(prepared.size() == line.size() + pairs, "one blank per backslash and quotation mark, nothing else added");

  const std::u16string dir = ProgramDirFromCommandLine(prepared);
  // Only a quotation mark before the program's path is dropped; a path typed
  // without quotes keeps its drive letter.
  std::u16string_view rest = prepared;
  if (!rest.empty() && rest[0] == u'"') rest.remove_prefix(1);
  const size_t at = rest.find(u"TALLYRA.EXE");
  Check(at == std::u16string_view::npos ? dir.empty() : dir == rest.substr(0, at), "program folder");

  StartupOptions options;
  options.ignoreErrors = savedIgnore;
  ReadCommandLine(line, ShellSplit, options);
  const Arguments arguments = ShellSplit(prepared);
  std::u16string folder;
  bool ignore = savedIgnore;
  for (size_t i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == u"/I") {
      ignore = true;
    } else {
      folder = std::u16string(text::TrimRight(arguments[i]));
    }
  }
  Check(options.folder == folder, "the last folder argument, trimmed");
  Check(options.ignoreErrors == ignore, "/I or the saved setting");
  Check(options.programDir == dir, "program folder of the whole reading");
  Check(!HasLowerAscii(options.folder), "folder upper-cased");
  Check(text::TrimRight(options.folder).size() == options.folder.size(), "folder without trailing white space");
}

// A line written the way the shell extension and users write one: every
// folder (no quotation marks in a path) reaches the dialog whole, upper-cased,
// trailing blanks gone, a trailing backslash kept.
void CheckWrittenLine(std::string_view bytes, bool savedIgnore) {
  std::vector<std::string_view> fields;
  for (size_t start = 0;;) {
    const size_t end = bytes.find('\0', start);
    fields.push_back(bytes.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  auto clean = [](std::string_view field, bool blanksToo) {
    std::u16string out;
    for (char16_t c : text::FromUtf8(field)) {
      if (c != u'"' && c != u'\0' && !(blanksToo && IsBlank(c))) out.push_back(c);
    }
    return out;
  };
  const std::u16string programDir = clean(fields[0], false);
  std::u16string line = u"\"" + programDir + u"\\Tallyra.exe\"";
  std::u16string folder;
  bool ignore = savedIgnore;
  for (size_t i = 1; i < fields.size(); ++i) {
    if (fields[i].empty()) continue;
    const uint8_t how = static_cast<uint8_t>(fields[i][0]);
    const bool quoted = how & 1;
    const std::u16string argument = clean(fields[i].substr(1), !quoted);
    if (!quoted && argument.empty()) continue;  // nothing to write
    line += (how & 2) ? u"\t" : u" ";
    line += quoted ? u"\"" + argument + u"\"" : argument;
    const std::u16string upper = text::AsciiUpper(argument);
    if (upper == u"/I") {
      ignore = true;
    } else {
      folder = std::u16string(text::TrimRight(upper));
    }
  }
  StartupOptions options;
  options.ignoreErrors = savedIgnore;
  ReadCommandLine(line, ShellSplit, options);
  Check(options.folder == folder, "a written folder read back");
  Check(options.ignoreErrors == ignore, "a written /I read back");
  const std::u16string upperDir = text::AsciiUpper(programDir);
  if (upperDir.find(u"TALLYRA.EXE") == std::u16string::npos) {
    Check(options.programDir == upperDir + u"\\", "a written program folder read back");
  }
  CheckAnyLine(line, savedIgnore);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  const bool savedIgnore = (mode & 0x80) != 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  switch ((mode & 0x7F) % 3) {
    case 0:
      CheckAnyLine(text::FromUtf8(rest), savedIgnore);
      break;
    case 1: {
      std::u16string line;
      for (size_t i = 0; i + 1 < rest.size(); i += 2) {
        line.push_back(static_cast<char16_t>(static_cast<uint8_t>(rest[i]) | static_cast<uint8_t>(rest[i + 1]) << 8));
      }
      CheckAnyLine(line, savedIgnore);
      break;
    }
    default:
      CheckWrittenLine(rest, savedIgnore);
      break;
  }
  return 0;
}
