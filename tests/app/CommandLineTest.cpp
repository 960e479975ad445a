// Start-up command-line rules: folder argument, "/I", drive roots, program folder.
#include "app/CommandLine.h"

#include <string>
#include "tests/app/CommandLineCases.h"

#include <gtest/gtest.h>

namespace {

// A splitter for the rules the program relies on: blanks separate arguments,
// quotes group, a backslash before a quote escapes it. Under Wine the same
// table runs through the real CommandLineToArgvW (AppCommandLineWin).
std::vector<std::u16string> SimpleSplit(const std::u16string& line) {
  std::vector<std::u16string> out;
  std::u16string current;
  bool quoted = false, any = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char16_t c = line[i];
    if (c == u'\\' && i + 1 < line.size() && line[i + 1] == u'"') {
      current.push_back(u'"'), ++i, any = true;
    } else if (c == u'"') {
      quoted = !quoted, any = true;
    } else if (c == u' ' && !quoted) {
      if (any) out.push_back(current);
      current.clear(), any = false;
    } else {
      current.push_back(c), any = true;
    }
  }
  if (any) out.push_back(current);
  return out;
}

}  // namespace

TEST(CommandLine, TableWithPortableSplitter) {
  ExpectCommandLineTable(SimpleSplit);
}

TEST(CommandLine, PrepareInsertsBlankBetweenBackslashAndQuote) {
  EXPECT_EQ(PrepareCommandLine(uR"("c:\x\tallyra.exe" "d:\")"), uR"("C:\X\TALLYRA.EXE" "D:\ ")");
  EXPECT_EQ(ProgramDirFromCommandLine(u""), u"");
}
