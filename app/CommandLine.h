// How the program reads its command line: the folder to scan, the "/I" switch
// and the folder it was started from.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct StartupOptions {
  std::u16string folder;      // the last folder argument, trailing white space removed
  bool ignoreErrors = false;  // "/I" given, or the saved setting
  std::u16string programDir;  // the part before "TALLYRA.EXE", with its backslash
};

// Upper-cases a-z and puts a blank between every backslash and a following
// quotation mark, so that a quoted drive root keeps its backslash when split.
std::u16string PrepareCommandLine(std::u16string_view line);

// The text before the first "TALLYRA.EXE" of the prepared line, its first
// character dropped; empty when the name is not there.
std::u16string ProgramDirFromCommandLine(std::u16string_view prepared);

// Applies the split arguments (the program itself first) to the options.
void ApplyArguments(const std::vector<std::u16string>& arguments, StartupOptions& options);

using CommandLineSplitter = std::function<std::vector<std::u16string>(const std::u16string&)>;

// The whole reading: prepare, split with the platform's splitter, apply, program folder.
// `options` comes in with the saved ignore-errors setting.
void ReadCommandLine(std::u16string_view line, const CommandLineSplitter& split, StartupOptions& options);
