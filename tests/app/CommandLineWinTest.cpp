// The start-up command-line table through the shell's own splitter.
#include <gtest/gtest.h>

#include <string>

#include "app/CommandLine.h"
#include "app/TallyraApp.h"
#include "tests/app/CommandLineCases.h"

TEST(CommandLineWin, TableWithCommandLineToArgvW) {
  for (const auto& c : kCommandLineCases) {
    StartupOptions options;
    options.ignoreErrors = c.savedIgnore;
    ReadCommandLine(c.line, SplitCommandLine, options);
    const std::string where(c.line, c.line + std::char_traits<char16_t>::length(c.line));
    EXPECT_EQ(options.folder, c.folder) << where;
    EXPECT_EQ(options.ignoreErrors, c.ignore) << where;
    EXPECT_EQ(options.programDir, c.programDir) << where;
  }
}
