// The command line of tallyra-cli: GNU-style long options and one folder.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "model/Rows.h"

namespace cli {

enum class SortOrder { kNone, kName, kSize };
enum class Format { kText, kCsv, kJson, kNcdu };

struct Options {
  bool ignoreErrors = false;
  bool oneFileSystem = false;
  bool disk = false;  // sizes on disk, hard links once
  bool followLinks = false;  // enter symbolic links to folders, count links to files by their target
  SortOrder sort = SortOrder::kNone;
  bool reverse = false;
  bool langGiven = false;
  std::string langFile;  // bytes as given
  bool outputGiven = false;
  std::string outputFile;
  unsigned threads = 0;  // 0: the scan picks
  Format format = Format::kText;
  bool depthGiven = false;
  unsigned depth = 1;    // CSV and JSON: folders below the scanned one to list
  bool files = false;    // each folder's files as rows after its subfolders
  size_t largest = 0;    // --largest=N: the N largest files instead of the folders (0: not asked)
  bool types = false;    // the file types instead of the folders
  bool human = false;    // -h: sizes in units in text
  bool mapGiven = false;  // --map=FILE: also write the map as a PNG
  std::string mapFile;
  bool mapSizeGiven = false;
  int mapWidth = 1600;    // --map-size=WxH
  int mapHeight = 1000;
  std::string saveScanFile;  // --save-scan=FILE: also keep the tree as a saved scan (empty: not asked)
  std::string compareFile;   // --compare=FILE: each folder's change since the saved scan or export FILE
  std::string openFile;      // --open=FILE: the tree of a saved scan or export instead of a scan

  std::string folder;  // as given (empty with --open), without the slashes it ends in ("/" stays)
  bool help = false;
  bool version = false;
};

struct ParseResult {
  Options options;
  std::string error;  // empty when the command line is sound (or asks for --help / --version)
};

// Options may come before or after the folder; "--name=value" and "--name value"
// both work; a unique prefix of a long option stands for it ("--ign"); "--"
// ends the options; short options combine ("-xx"). --help and --version win
// over everything else.
ParseResult ParseArguments(const std::vector<std::string>& arguments);

// The rows' order and sizes the options ask for, the one answer every format
// follows: --sort=name ascending, --sort=size descending (--reverse turns
// either round), sizes on disk with --disk (so --sort=size orders by them).
RowSorting SortingOf(const Options& options);

// The text --help prints.
std::string UsageText();

// True when the options need the scan to keep each folder's files.
bool NeedsFiles(const Options& options);

}  // namespace cli
