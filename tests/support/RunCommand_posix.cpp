// RunCommand on POSIX: fork and exec with both outputs in temporary files, so that neither pipe can fill and block.
#include "tests/support/RunCommand_posix.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

// RunCommand gives the child two fresh temporary files as its standard output and error, waits for
// it to end, and only then reads both files back through ReadAll and deletes them.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

CommandOutcome RunCommand(std::vector<std::string> command) {
  char outName[] = "/tmp/tallyra-test-out-XXXXXX";
  char errName[] = "/tmp/tallyra-test-err-XXXXXX";
  const int out = mkstemp(outName);
  const int err = mkstemp(errName);
  const pid_t child = fork();
  if (child == 0) {
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> argv;
    // execvp wants writable, null-terminated strings; these pointers stay valid because `command`
    // is this function's own copy.
    for (std::string& argument : command) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only when execvp fails. 127 is the shell's status for a command not found, and _exit
    // skips the exit handlers and buffers inherited from the test process.
    _exit(127);
  }
  CommandOutcome outcome;
  int status = 0;
  waitpid(child, &status, 0);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  close(out);
  close(err);
  outcome.out = ReadAll(outName);
  outcome.err = ReadAll(errName);
  unlink(outName);
  unlink(errName);
  return outcome;
}
