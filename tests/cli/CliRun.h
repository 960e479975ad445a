// What the tests of tallyra-cli share: running the built program, and the text
// report's row layout.
#pragma once

#include <string>
#include <vector>

#include "core/Text.h"
#include "tests/support/RunCommand_posix.h"

// Runs the program (behind `prefix`, e.g. setpriv, when given).
inline CommandOutcome RunCli(std::vector<std::string> arguments, std::vector<std::string> prefix = {}) {
  std::vector<std::string> command = std::move(prefix);
  command.push_back(TALLYRA_CLI);
  command.insert(command.end(), arguments.begin(), arguments.end());
  return RunCommand(command);
}

inline std::string U8(const std::u16string& s) { return text::ToUtf8(s); }

// "%-60s%20s" for ASCII text.
inline std::string Row(const std::string& name, const std::string& size) {
  return name + std::string(name.size() < 60 ? 60 - name.size() : 0, ' ') +
         std::string(size.size() < 20 ? 20 - size.size() : 0, ' ') + size;
}
