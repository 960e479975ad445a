// The start-up command-line table through the shell's own splitter.
#include <gtest/gtest.h>

#include <string>

#include "app/CommandLine.h"
#include "app/TallyraApp.h"
#include "tests/app/CommandLineCases.h"

TEST(CommandLineWin, TableWithCommandLineToArgvW) {
  ExpectCommandLineTable(SplitCommandLine);
}
