// Command lines and what start-up must read from them, shared by the portable
// and the Wine runs of the same table.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "app/CommandLine.h"

struct CommandLineCase {
  const char16_t* line;
  bool savedIgnore;
  const char16_t* folder;
  bool ignore;
  const char16_t* programDir;
};

inline constexpr CommandLineCase kCommandLineCases[] = {
    {uR"("C:\Apps\Tallyra\Tallyra.exe" "D:\Data")", false, uR"(D:\DATA)", false, uR"(C:\APPS\TALLYRA\)"},
    {uR"("C:\Apps\Tallyra\Tallyra.exe" "D:\Data")", true, uR"(D:\DATA)", true, uR"(C:\APPS\TALLYRA\)"},
    {uR"("C:\Apps\Tallyra\Tallyra.exe" "D:\")", false, uR"(D:\)", false, uR"(C:\APPS\TALLYRA\)"},
    {uR"("C:\T\Tallyra.exe" /i E:\X)", false, uR"(E:\X)", true, uR"(C:\T\)"},
    {uR"("C:\T\Tallyra.exe" E:\First E:\Second)", false, uR"(E:\SECOND)", false, uR"(C:\T\)"},
    {uR"("C:\T\Tallyra.exe" /X)", false, u"/X", false, uR"(C:\T\)"},
    {uR"("C:\T\Tallyra.exe")", false, u"", false, uR"(C:\T\)"},
    {uR"("C:\T\Other.exe" "D:\My Photos")", false, uR"(D:\MY PHOTOS)", false, u""},
    {uR"("C:\T\Tallyra.exe" "E:\Long folder name\" /I)", false, uR"(E:\LONG FOLDER NAME\)", true, uR"(C:\T\)"},
    // A program path typed without quotes keeps its drive letter.
    {uR"(C:\Apps\Tallyra.exe D:\Data)", false, uR"(D:\DATA)", false, uR"(C:\APPS\)"},
};

// Runs the whole table through ReadCommandLine with the given splitter.
inline void ExpectCommandLineTable(const CommandLineSplitter& split) {
  for (const auto& c : kCommandLineCases) {
    StartupOptions options;
    options.ignoreErrors = c.savedIgnore;
    ReadCommandLine(c.line, split, options);
    const std::string where(c.line, c.line + std::char_traits<char16_t>::length(c.line));
    EXPECT_EQ(options.folder, c.folder) << where;
    EXPECT_EQ(options.ignoreErrors, c.ignore) << where;
    EXPECT_EQ(options.programDir, c.programDir) << where;
  }
}
