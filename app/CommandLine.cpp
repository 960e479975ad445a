// Command-line rules of the program's start-up.
#include "app/CommandLine.h"

#include "core/Text.h"

std::u16string PrepareCommandLine(std::u16string_view line) {
  const std::u16string upper = text::AsciiUpper(line);
  std::u16string prepared;
  prepared.reserve(upper.size() + 8);
  for (size_t i = 0; i < upper.size(); ++i) {
    prepared.push_back(upper[i]);
    if (upper[i] == u'\\' && i + 1 < upper.size() && upper[i + 1] == u'"') prepared.push_back(u' ');
  }
  return prepared;
}

std::u16string ProgramDirFromCommandLine(std::u16string_view prepared) {
  if (prepared.empty()) return {};
  // Only a quotation mark is dropped: a program path typed without quotes
  // (there is no blank in it) would otherwise lose its drive letter.
  const std::u16string_view rest = prepared[0] == u'"' ? prepared.substr(1) : prepared;
  const size_t at = rest.find(u"TALLYRA.EXE");
  if (at == std::u16string_view::npos) return {};
  return std::u16string(rest.substr(0, at));
}

void ApplyArguments(const std::vector<std::u16string>& arguments, StartupOptions& options) {
  for (size_t i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == u"/I") {
      options.ignoreErrors = true;
    } else {
      options.folder = std::u16string(text::TrimRight(arguments[i]));
    }
  }
}

void ReadCommandLine(std::u16string_view line, const CommandLineSplitter& split, StartupOptions& options) {
  const std::u16string prepared = PrepareCommandLine(line);
  ApplyArguments(split(prepared), options);
  options.programDir = ProgramDirFromCommandLine(prepared);
}
