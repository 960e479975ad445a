// Parsing tallyra-cli's arguments.
#include "cli/CliOptions.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

#include "treemap/TreeMap.h"

namespace cli {
namespace {

// Turns the argument list into Options plus at most one error text, and answers questions that
// follow from the finished options. ParseArguments walks the list once, finds long names in
// kOptions through FindOption and switches on the Id to store the value, while small parsers check
// numbers and sizes. A fault does not end the walk: the first message is kept, so that a later
// --help can still win. Rules about combinations wait until the walk is over, because options may
// come in any order. SortingOf and NeedsFiles read the result, and nothing is remembered between
// calls.
enum class Id {
  kIgnoreErrors, kOneFileSystem, kSort, kReverse, kLang, kOutput, kThreads, kFormat, kDepth, kDisk, kFollowLinks,
  kFiles, kLargest, kTypes, kHuman, kMap, kMapSize, kSaveScan, kCompare, kOpen, kHelp, kVersion
};

// ParseThreads takes at most two characters, which fits this limit; a limit of 100 or more needs
// that length check widened as well.
constexpr unsigned kMostThreads = 64;

// The name is kept without its two dashes. takesValue decides whether the parser may consume the
// following argument, so a wrong flag here would also shift how the rest of the line is read.
struct LongOption {
  std::string_view name;
  Id id;
  bool takesValue;
};

// The order of entries does not change what is found: an exact name wins wherever it stands, and
// prefixes are counted over the whole table. A new entry needs its case in the switch of
// ParseArguments, and it can make a prefix ambiguous that was unique before, as "--s" already fits
// both sort and save-scan.
constexpr LongOption kOptions[] = {
    {"ignore-errors", Id::kIgnoreErrors, false}, {"sort", Id::kSort, true},   {"reverse", Id::kReverse, false},
    {"lang", Id::kLang, true},                   {"output", Id::kOutput, true}, {"help", Id::kHelp, false},
    {"version", Id::kVersion, false},            {"one-file-system", Id::kOneFileSystem, false},
    {"threads", Id::kThreads, true},             {"format", Id::kFormat, true},   {"depth", Id::kDepth, true},
    {"disk", Id::kDisk, false},                  {"follow-links", Id::kFollowLinks, false},
    {"files", Id::kFiles, false},                {"largest", Id::kLargest, true},
    {"types", Id::kTypes, false},                {"human-readable", Id::kHuman, false},
    {"map", Id::kMap, true},                     {"map-size", Id::kMapSize, true},
    {"save-scan", Id::kSaveScan, true},          {"compare", Id::kCompare, true},
    {"open", Id::kOpen, true},
};

// The most files --largest may ask for: the list is held whole.
constexpr uint64_t kMostLargest = 10'000'000;

// A whole number from 1 to kMostLargest, digits only.
bool ParseLargest(const std::string& value, size_t& count) {
  // Eight characters are enough for 10,000,000 and keep the sum below 100,000,000, so it cannot
  // overflow. Leading zeros count too: "000000001" is refused for its length.
  if (value.empty() || value.size() > 8) return false;
  uint64_t number = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + static_cast<uint64_t>(c - '0');
  }
  if (number < 1 || number > kMostLargest) return false;
  // Written only on success, so a refused value leaves the caller's count as it was. For "250" the
  // number grows 2, 25, 250.
  count = static_cast<size_t>(number);
  return true;
}

// A whole number from 1 to kMostThreads, digits only.
bool ParseThreads(const std::string& value, unsigned& threads) {
  if (value.empty() || value.size() > 2) return false;
  unsigned number = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + static_cast<unsigned>(c - '0');
  }
  // 0 is refused as well, so a 0 in Options::threads can only mean that no number was given.
  if (number < 1 || number > kMostThreads) return false;
  threads = number;
  return true;
}

// A whole number from 0 to the largest unsigned, digits only.
bool ParseDepth(const std::string& value, unsigned& depth) {
  if (value.empty() || value.size() > 10) return false;
  // Summed in 64 bits: ten digits reach at most 9,999,999,999, which fits here but not in a 32-bit
  // unsigned.
  uint64_t number = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + static_cast<uint64_t>(c - '0');
  }
  // The length check alone is not enough: with a 32-bit unsigned, "4294967296" has ten digits too
  // and would turn into 0 in the cast below.
  if (number > UINT_MAX) return false;
  depth = static_cast<unsigned>(number);
  return true;
}

// "WIDTHxHEIGHT", each a whole number from 1 to the map's largest side, digits only.
bool ParseMapSize(const std::string& value, int& width, int& height) {
  // Only the first small x splits the text. "800x600x2" leaves "600x2" for the height, which then
  // fails at its own x.
  const size_t cross = value.find('x');
  if (cross == std::string::npos) return false;
  const auto side = [](std::string_view digits, int& out) {
    // Either side may be empty, as in "x600" or "800x". Five digits give at most 99,999, so the
    // int cannot overflow before the range check.
    if (digits.empty() || digits.size() > 5) return false;
    int number = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      number = number * 10 + (c - '0');
    }
    if (number < 1 || number > treemap::TreeMap::kMostSide) return false;
    out = number;
    return true;
  };
  const std::string_view text(value);
  // The width is stored before the height is looked at: "800x0" returns false with width already
  // 800. A caller must not use either number after a failure.
  return side(text.substr(0, cross), width) && side(text.substr(cross + 1), height);
}

// The option a name stands for: the exact name, or the one option it begins.
const LongOption* FindOption(std::string_view name, std::string& error) {
  const LongOption* found = nullptr;
  int matches = 0;
  for (const LongOption& option : kOptions) {
    // An exact name must win at once: "map" also begins "map-size" and would otherwise count as
    // two matches and be called ambiguous.
    if (option.name == name) return &option;
    // substr stops at the option's end, so a name longer than the option cannot match. An empty
    // name, as in "--=5", begins every option and ends up ambiguous.
    if (option.name.substr(0, name.size()) == name) {
      found = &option;
      ++matches;
    }
  }
  // "--sa" fits save-scan alone and is taken, while "--fo" fits format and follow-links and is
  // not. A null return comes with a filled error, which ParseArguments relies on.
  if (matches == 1) return found;
  error = matches == 0 ? "unrecognized option '--" + std::string(name) + "'"
                       : "option '--" + std::string(name) + "' is ambiguous";
  return nullptr;
}

// "./h//" is "./h", so that the paths below read "./h/a"; "/" and "//" stay "/".
std::string WithoutTrailingSlashes(std::string folder) {
  // A name of slashes only, or an empty one, has no last other character and gives npos. For
  // "./h//" the result is 2, and erasing from 3 leaves "./h".
  const size_t last = folder.find_last_not_of('/');
  // The min is for the empty name: erasing from position 1 of an empty string would throw, from 0
  // it does nothing.
  folder.erase(last == std::string::npos ? std::min<size_t>(folder.size(), 1) : last + 1);
  return folder;
}

}  // namespace

// The list must not hold the program's own name, which would count as the folder. Options are
// filled in even when an error is returned, so a caller has to look at the error before using
// them.
ParseResult ParseArguments(const std::vector<std::string>& arguments) {
  ParseResult result;
  Options& options = result.options;
  std::vector<std::string> operands;
  std::string firstError;
  bool optionsEnded = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // The size test comes first because the code below reads the first two characters. A lone "-"
    // and an empty argument are therefore operands, not options.
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      operands.push_back(argument);
      continue;
    }
    // Reached only for the first "--": once optionsEnded is set, a second one is taken as an
    // operand above.
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    std::string error;
    if (argument[1] != '-') {
      // Short options combine as getopt takes them: "-xx" is -x twice, and
      // "-xy" blames the y.
      for (size_t k = 1; k < argument.size() && error.empty(); ++k) {
        // Letters before a wrong one keep their effect, and those after it are not read: "-xqh"
        // sets oneFileSystem, blames the q and never comes to the h.
        if (argument[k] == 'x') {
          options.oneFileSystem = true;
        } else if (argument[k] == 'h') {
          options.human = true;
        } else {
          error = "invalid option -- '" + argument.substr(k, 1) + "'";
        }
      }
    } else {
      const size_t equals = argument.find('=');
      // Only the first equals sign separates. In "--output=a=b" it stands at 8, so the name is the
      // 6 characters from 2, "output", and the value is "a=b".
      const std::string name = argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
      const LongOption* option = FindOption(name, error);
      std::string value;
      if (option && option->takesValue) {
        if (equals != std::string::npos) {
          // May be empty, as for "--map="; this is not yet an error, and each case below judges
          // the value itself.
          value = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
          // The next argument is taken whatever it looks like: "--sort --reverse" makes
          // "--reverse" the sort key. Advancing i keeps it from being read again as an option.
          value = arguments[++i];
        } else {
          error = "option '--" + std::string(option->name) + "' requires an argument";
        }
      } else if (option && equals != std::string::npos) {
        error = "option '--" + std::string(option->name) + "' doesn't allow an argument";
      }
      // After an error the value may be missing, and the cases below would overwrite the message:
      // a final "--sort" would be reported as an invalid empty argument instead of one that
      // requires an argument.
      if (option && error.empty()) {
        // A repeated option simply overwrites its field, so "--threads=8 --threads=4" gives 4. An
        // invalid earlier value still fails the whole line.
        switch (option->id) {
          case Id::kIgnoreErrors: options.ignoreErrors = true; break;
          case Id::kOneFileSystem: options.oneFileSystem = true; break;
          case Id::kDisk: options.disk = true; break;
          case Id::kFollowLinks: options.followLinks = true; break;
          case Id::kReverse: options.reverse = true; break;
          case Id::kFiles: options.files = true; break;
          case Id::kTypes: options.types = true; break;
          case Id::kHuman: options.human = true; break;
          case Id::kLargest:
            if (!ParseLargest(value, options.largest))
              error = "invalid argument '" + value + "' for '--largest' (a number from 1 to " +
                      std::to_string(kMostLargest) + ")";
            break;
          case Id::kMap:
            options.mapGiven = true;
            options.mapFile = value;
            if (value.empty()) error = "option '--map' needs a file name";
            break;
          case Id::kMapSize:
            // The flag is needed because the width and height have defaults: the numbers alone
            // cannot tell whether the option was used.
            options.mapSizeGiven = true;
            if (!ParseMapSize(value, options.mapWidth, options.mapHeight))
              error = "invalid argument '" + value + "' for '--map-size' (WIDTHxHEIGHT, each from 1 to " +
                      std::to_string(treemap::TreeMap::kMostSide) + ")";
            break;
          case Id::kHelp: options.help = true; break;
          case Id::kVersion: options.version = true; break;
          case Id::kSort:
            if (value == "name") {
              options.sort = SortOrder::kName;
            } else if (value == "size") {
              options.sort = SortOrder::kSize;
            } else {
              error = "invalid argument '" + value + "' for '--sort' (valid arguments: 'name', 'size')";
            }
            break;
          case Id::kLang:
            options.langGiven = true;
            options.langFile = value;
            if (value.empty()) error = "option '--lang' needs a file name";
            break;
          case Id::kThreads:
            if (!ParseThreads(value, options.threads))
              error = "invalid argument '" + value + "' for '--threads' (a number from 1 to " +
                      std::to_string(kMostThreads) + ")";
            break;
          case Id::kFormat:
            if (value == "text") {
              options.format = Format::kText;
            } else if (value == "csv") {
              options.format = Format::kCsv;
            } else if (value == "json") {
              options.format = Format::kJson;
            } else if (value == "ncdu") {
              options.format = Format::kNcdu;
            } else {
              error = "invalid argument '" + value +
                      "' for '--format' (valid arguments: 'text', 'csv', 'json', 'ncdu')";
            }
            break;
          case Id::kDepth:
            // Likewise "--depth=1" equals the default, and only this flag lets the checks after
            // the loop notice it.
            options.depthGiven = true;
            if (!ParseDepth(value, options.depth))
              error = "invalid argument '" + value + "' for '--depth' (a number from 0 to " + std::to_string(UINT_MAX) + ")";
            break;
          // These three have no flag of their own: a non-empty name is what marks them as given,
          // so an empty one has to be refused here. The conditional picks the field to assign.
          case Id::kSaveScan:
          case Id::kCompare:
          case Id::kOpen:
            (option->id == Id::kSaveScan ? options.saveScanFile
             : option->id == Id::kCompare ? options.compareFile
                                           : options.openFile) = value;
            if (value.empty()) error = "option '--" + std::string(option->name) + "' needs a file name";
            break;
          case Id::kOutput:
            options.outputGiven = true;
            options.outputFile = value;
            if (value.empty()) error = "option '--output' needs a file name";
            break;
        }
      }
    }
    // error starts empty for each argument, while firstError lasts for the whole walk, so of
    // several faults the leftmost is reported.
    if (!error.empty() && firstError.empty()) firstError = error;
  }
  // Leaves before firstError is copied, so "--bogus --help" returns no error. The folder is not
  // filled in either.
  if (options.help || options.version) return result;
  if (firstError.empty()) {
    const bool opens = !options.openFile.empty();
    if (opens && !operands.empty()) {
      firstError = "option '--open' reads the tree from its file: it takes no FOLDER";
    } else if (opens) {
      // no folder to look at
    } else if (operands.empty()) {
      firstError = "missing folder operand";
    } else if (operands.size() > 1) {
      // Names the second operand, since the first would have been accepted as the folder.
      firstError = "extra operand '" + operands[1] + "'";
    } else if (!opens && operands[0].empty()) {
      firstError = "the folder name is empty";
    } else if (options.mapSizeGiven && !options.mapGiven) {
      firstError = "option '--map-size' needs '--map'";
    } else if (options.reverse && options.sort == SortOrder::kNone) {
      // Without a sort the rows have no set order to turn round, and SortingOf would ignore the
      // flag.
      firstError = "option '--reverse' needs '--sort'";
    } else if (options.depthGiven && (options.format == Format::kText || options.format == Format::kNcdu)) {
      firstError = "option '--depth' needs '--format=csv' or '--format=json'";
    } else if (options.largest != 0 && options.types) {
      firstError = "options '--largest' and '--types' exclude each other";
    } else if (options.format == Format::kNcdu && (options.largest != 0 || options.types || options.files)) {
      firstError = "'--format=ncdu' writes the whole tree with its files: it takes no '--files', '--largest' or '--types'";
    } else if ((options.largest != 0 || options.types) && (options.files || options.depthGiven)) {
      // Both options together were refused further up, so exactly one of them is set here and the
      // message names the right one.
      firstError = std::string("option '") + (options.types ? "--types" : "--largest") +
                   "' lists files, not folders: it takes no '--files' or '--depth'";
    }
  }
  // Stands outside the chain above so that it is also reached when --open has ended that chain, as
  // --open and --compare may be used together.
  if (firstError.empty() && !options.compareFile.empty() &&
      (options.largest != 0 || options.types || options.files || options.format == Format::kNcdu)) {
    firstError = "option '--compare' lists folders: it takes no '--files', '--largest', '--types' or '--format=ncdu'";
  }
  // Done even when an error was found; the first operand is used then, however many were given.
  if (!operands.empty()) options.folder = WithoutTrailingSlashes(operands[0]);
  result.error = firstError;
  return result;
}

// An option that lists or draws single files must be added here, or the scan will not be asked to
// keep them. --save-scan is left out on purpose of its format: it saves folders, and files only
// with --files.
bool NeedsFiles(const Options& options) {
  return options.files || options.largest != 0 || options.types || options.format == Format::kNcdu || options.mapGiven;
}

RowSorting SortingOf(const Options& options) {
  RowSorting sorting;
  // Set before the sort is looked at, because --disk chooses the sizes of unsorted rows too.
  sorting.sizes = options.disk ? SizeKind::kOnDisk : SizeKind::kApparent;
  // Without --sort the order and direction keep the defaults of RowSorting.
  if (options.sort != SortOrder::kNone) {
    const bool bySize = options.sort == SortOrder::kSize;
    sorting.order = bySize ? RowOrder::kSize : RowOrder::kName;
    // Sizes start out descending and names ascending, and --reverse flips either: size alone gives
    // true != false, so descending; size with reverse gives false; name alone gives false; name
    // with reverse gives true.
    sorting.descending = bySize != options.reverse;
  }
  return sorting;
}

std::string UsageText() {
  // The limits and defaults in this text are typed by hand and do not follow the constants or
  // Options: a change to kMostThreads, the map's largest side or the default map size must be
  // repeated here. Backslashes are doubled so that the reader sees escapes such as \n as written.
  return "Usage: tallyra-cli [OPTION]... FOLDER\n"
         "  or:  tallyra-cli [OPTION]... --open=FILE\n"
         "Scan FOLDER and print the size of its own files and of each subfolder,\n"
         "laid out as Tallyra's text report.\n"
         "\n"
         "      --ignore-errors  name each folder or file that cannot be read on\n"
         "                         standard error and go on instead of stopping\n"
         "      --disk           sizes on disk (the blocks files and folders take),\n"
         "                         a file with several hard links counted once\n"
         "  -x, --one-file-system  do not enter folders on other file systems: they\n"
         "                         are listed with size 0\n"
         "      --follow-links   enter symbolic links to folders (what they lead to\n"
         "                         counts again) and count a link to a file by the\n"
         "                         file's size; by default links are not followed\n"
         "                         and count as files of their own size\n"
         "      --sort=KEY       order the rows by KEY: 'name' (ascending, ignoring\n"
         "                         the case of A-Z) or 'size' (largest first)\n"
         "      --reverse        reverse the order --sort gives\n"
         "      --lang=FILE      take the texts from the language file FILE, a file\n"
         "                         or a pipe of at most 1 MiB (default: English.txt\n"
         "                         beside the program)\n"
         "      --output=FILE    write the report to FILE as UTF-16 with CR LF line\n"
         "                         ends, as Tallyra's \"Save as...\" does, instead of\n"
         "                         printing it (csv and json: their UTF-8 bytes)\n"
         "      --threads=N      list folders on N threads (1 to 64; default: 8)\n"
         "      --format=FORMAT  'text' (default): the report; 'csv' or 'json': one\n"
         "                         record or object per folder, for other programs,\n"
         "                         in UTF-8 (see docs/formats.md); 'ncdu': the whole\n"
         "                         tree with its files in ncdu's JSON export format,\n"
         "                         which ncdu and gdu read with -f\n"
         "      --depth=N        with csv or json, list the folders down to N levels\n"
         "                         below FOLDER (default 1: FOLDER and its subfolders)\n"
         "      --files          also list each folder's files, as rows after its\n"
         "                         subfolders (csv: a last column type, 'folder' or\n"
         "                         'file'; json: a \"type\" key, files in \"children\")\n"
         "      --largest=N      list the N largest files in and below FOLDER instead\n"
         "                         (largest first; text, csv or json)\n"
         "      --types          list the file types (extensions, case ignored) in and\n"
         "                         below FOLDER instead: size, files, size on disk\n"
         "  -h, --human-readable  sizes in the text report in units (\"12.4 GB\",\n"
         "                         \"980 KB\", 1,024-based, three digits, cut off)\n"
         "      --map=FILE       also write the map of FOLDER to FILE as a PNG: each\n"
         "                         subfolder and file a tile whose area is its size\n"
         "                         (on disk with --disk), files in their type's colour,\n"
         "                         names and sizes on the tiles that hold them; goes\n"
         "                         with every --format\n"
         "      --map-size=WxH   the map's width and height in pixels (default\n"
         "                         1600x1000, each at most 16384)\n"
         "      --save-scan=FILE  also save the scanned tree as FILE, a compressed\n"
         "                         saved scan (folders; with --files their files too)\n"
         "                         that --open and --compare read, here or on Windows\n"
         "      --open=FILE      report the tree of the saved scan or ncdu export\n"
         "                         FILE instead of scanning (no FOLDER; the disk is\n"
         "                         not read)\n"
         "      --compare=FILE   also tell each folder's change since the saved scan\n"
         "                         or ncdu export FILE of the same folder: a column in\n"
         "                         the text report (+N, -N bytes, 'new'), a 'change'\n"
         "                         and a 'status' field in csv and json; folders that\n"
         "                         went are listed after the others\n"
         "      --help           display this help and exit\n"
         "      --version        output version information and exit\n"
         "\n"
         "Without --sort the subfolders come in no particular order. While it scans,\n"
         "a line on standard error tells how far it has come, when that is a terminal.\n"
         "\n"
         "Names in the text report and on standard error show control characters\n"
         "as escapes: \\\\ for a backslash, \\n, \\t and \\r, \\xHH for the other control\n"
         "characters below 0x20, DEL and a lone byte 0x80 to 0x9F that is not UTF-8,\n"
         "\\u0080 to \\u009F for the C1 characters, and \\uHHHH for the bidirectional\n"
         "controls (\\u202E). The --output file keeps names as they are (bytes that\n"
         "are not UTF-8 as U+DC80 to U+DCFF).\n"
         "\n"
         "The names on the map are drawn in the font file TALLYRA_MAP_FONT names, or\n"
         "else in DejaVu Sans; without a font the map is written without names.\n"
         "\n"
         "--output replaces only a file of your own (keeping its mode); another user's\n"
         "file is written where it is if you may write it. SIGINT, SIGTERM or SIGHUP\n"
         "while the report is written leave the old file as it was.\n"
         "\n"
         "Exit status:\n"
         " 0  the scan ended and everything could be read,\n"
         " 1  the scan stopped at a folder or file it could not read, or the report\n"
         "    or the map could not be written,\n"
         " 2  the command line was wrong,\n"
         " 3  the scan ended, but parts could not be read (--ignore-errors; they\n"
         "    are named on standard error and counted as 0 bytes) or a folder leads\n"
         "    back up the tree (listed with size 0, not entered): FOLDER's error\n"
         "    mark in csv and json.\n";
}

}  // namespace cli
