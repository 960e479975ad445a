// Running a program from a test: its exit status and everything it wrote to standard output and error.
#pragma once

#include <string>
#include <vector>

struct CommandOutcome {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string out;
  std::string err;
};

// Runs command[0] (looked up in PATH) with the rest as its arguments and waits for it.
CommandOutcome RunCommand(std::vector<std::string> command);

// A file's whole content, or nothing when it cannot be read.
std::string ReadAll(const std::string& path);
