// tallyra-cli: scans a folder and prints Tallyra's text report of it, or saves it;
// with --map also its map as a PNG.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CliOptions.h"
#include "cli/EndOnSignal.h"
#include "cli/MapPicture.h"
#include "cli/ProgressLine.h"
#include "cli/VisibleText.h"
#include "core/Text.h"
#include "lang/LanguageTable.h"
#include "model/CsvField.h"
#include "model/FileRows.h"
#include "model/FileViews.h"
#include "model/NcduExport.h"
#include "model/Rows.h"
#include "model/SizeFormat.h"
#include "model/SizeUnits.h"
#include "model/TreeExport.h"
#include "textfile/LinesFile.h"
#include "textfile/StdioFileEx.h"
#include "report/ReportLines.h"
#include "report/ReportWriter.h"
#include "savedscan/ChangeExport.h"
#include "savedscan/Comparison.h"
#include "savedscan/SavedScan.h"
#include "scan/DirectorySearch.h"
#include "scan/FolderNode.h"
#include "scan/ScanProgress.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitTrouble = 1;
constexpr int kExitUsage = 2;
constexpr int kExitMarked = 3;
constexpr char kProgram[] = "tallyra-cli";

int UsageError(const std::string& message) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", kProgram, message.c_str(), kProgram);
  return kExitUsage;
}

// English.txt beside the program's own file.
std::string DefaultLanguageFile() {
  std::vector<char> buffer(PATH_MAX + 1);
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return "English.txt";
  std::string self(buffer.data(), static_cast<size_t>(length));
  const size_t slash = self.rfind('/');
  return (slash == std::string::npos ? std::string() : self.substr(0, slash + 1)) + "English.txt";
}

// A name as the user gave it or as the scan met it, for a message.
std::string Shown(std::u16string_view name) { return cli::VisibleUtf8(name); }
std::string Shown(const std::string& bytes) { return cli::VisibleUtf8(text::FromUtf8(bytes)); }

// The exit status once the result is out: 3 when the scanned folder is marked
// (parts could not be read, or a folder leads back up), the one mark CSV and
// JSON give as its "error"; so the two always agree.
int Ended(bool marked) { return marked ? kExitMarked : kExitOk; }

bool Print(std::string_view out) { return std::fwrite(out.data(), 1, out.size(), stdout) == out.size(); }

// Once standard output got everything (`printed`: every Print succeeded); a
// failure to write it is told and ends the run.
int PrintedOrTold(bool printed, bool marked) {
  if (!printed || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "%s: write error: %s\n", kProgram, std::strerror(errno));
    return kExitTrouble;
  }
  return Ended(marked);
}

// The same for a file written with --output.
int SavedOrTold(const linesfile::WriteResult& written, const std::string& file, bool marked) {
  if (!written.ok) {
    std::fprintf(stderr, "%s: cannot write '%s': %s\n", kProgram, Shown(file).c_str(), std::strerror(written.osError));
    return kExitTrouble;
  }
  return Ended(marked);
}

// A size as the text outputs show it: grouped bytes, or in units with -h.
std::u16string TextSize(uint64_t bytes, const cli::Options& options) {
  return options.human ? FormatSizeInUnits(bytes) : FormatGroupedSize(bytes);
}

// The --largest list in the asked format (text for a terminal: names made visible).
std::string LargestDocument(const FolderNode& root, const cli::Options& options) {
  const std::vector<model::LargestFile> files = model::LargestFiles(root, options.largest);
  std::string out;
  if (options.format == cli::Format::kCsv) {
    out = options.disk ? "path,size,size_on_disk,changed\r\n" : "path,size,changed\r\n";
    for (const model::LargestFile& file : files) {
      model::AppendCsvField(out, text::ToUtf8(file.path));
      out += ',' + std::to_string(file.size);
      if (options.disk) out += ',' + std::to_string(file.sizeOnDisk);
      out += ',' + std::to_string(file.changed) + "\r\n";
    }
  } else if (options.format == cli::Format::kJson) {
    out = "[";
    for (size_t i = 0; i < files.size(); ++i) {
      out += i == 0 ? "\n  {\"path\": " : ",\n  {\"path\": ";
      model::AppendJsonString(out, files[i].path);
      out += ", \"size\": " + std::to_string(files[i].size);
      if (options.disk) out += ", \"size_on_disk\": " + std::to_string(files[i].sizeOnDisk);
      out += ", \"changed\": " + std::to_string(files[i].changed) + "}";
    }
    out += files.empty() ? "]\n" : "\n]\n";
  } else {
    for (const model::LargestFile& file : files) {
      std::u16string line = report::PadLeft(TextSize(file.size, options), report::kSizeColumns);
      if (options.disk) line += report::PadLeft(TextSize(file.sizeOnDisk, options), report::kSizeColumns);
      line += u"  ";
      line += options.outputGiven ? file.path : cli::VisibleText(file.path);
      out += text::ToUtf8(line) + '\n';
    }
  }
  return out;
}

// The --types list in the asked format; files without an extension under "(none)" in text.
std::string TypesDocument(const FolderNode& root, const cli::Options& options) {
  const std::vector<model::FileType> types = model::FileTypes(root);
  std::string out;
  if (options.format == cli::Format::kCsv) {
    out = options.disk ? "extension,size,files,size_on_disk\r\n" : "extension,size,files\r\n";
    for (const model::FileType& type : types) {
      model::AppendCsvField(out, text::ToUtf8(type.extension));
      out += ',' + std::to_string(type.size) + ',' + std::to_string(type.files);
      if (options.disk) out += ',' + std::to_string(type.sizeOnDisk);
      out += "\r\n";
    }
  } else if (options.format == cli::Format::kJson) {
    out = "[";
    for (size_t i = 0; i < types.size(); ++i) {
      out += i == 0 ? "\n  {\"extension\": " : ",\n  {\"extension\": ";
      model::AppendJsonString(out, types[i].extension);
      out += ", \"size\": " + std::to_string(types[i].size) + ", \"files\": " + std::to_string(types[i].files);
      if (options.disk) out += ", \"size_on_disk\": " + std::to_string(types[i].sizeOnDisk);
      out += "}";
    }
    out += types.empty() ? "]\n" : "\n]\n";
  } else {
    for (const model::FileType& type : types) {
      std::u16string line = report::PadLeft(TextSize(type.size, options), report::kSizeColumns);
      line += report::PadLeft(text::Decimal(type.files), 12);
      if (options.disk) line += report::PadLeft(TextSize(type.sizeOnDisk, options), report::kSizeColumns);
      line += u"  ";
      const std::u16string shown = type.extension.empty() ? u"(none)" : type.extension;
      line += options.outputGiven ? shown : cli::VisibleText(shown);
      out += text::ToUtf8(line) + '\n';
    }
  }
  return out;
}

// A change as the text report shows it: "+1,234", "-52,000", "0", or "new".
std::u16string ChangeText(int64_t bytes, bool isNew, const cli::Options& options) {
  if (isNew) return u"new";
  if (bytes == 0) return u"0";
  const uint64_t magnitude = bytes < 0 ? 0 - static_cast<uint64_t>(bytes) : static_cast<uint64_t>(bytes);
  return (bytes < 0 ? u"-" : u"+") + TextSize(magnitude, options);
}

// The tree of --open, or why there is none; checked against what the options ask of it.
std::string OpenedTree(const cli::Options& options, std::unique_ptr<FolderNode>& root, savedscan::ScanInfo& info) {
  savedscan::ReadResult read = savedscan::OpenScanFile(text::FromUtf8(options.openFile));
  if (!read.ok()) return read.error;
  if (options.disk && !read.info.diskUsage) {
    return "'" + Shown(options.openFile) + "' holds no sizes on disk (its scan counted none)";
  }
  if (cli::NeedsFiles(options) && !read.info.hasFiles) {
    return "'" + Shown(options.openFile) + "' holds no files (it was saved without them)";
  }
  root = std::move(read.root);
  info = std::move(read.info);
  return {};
}

std::string Utf8Lines(const std::vector<std::u16string>& lines) {
  std::string out;
  for (const std::u16string& line : lines) {
    out += text::ToUtf8(line);  // a name's bytes that are not UTF-8 (and no control) come out as they are
    out += '\n';
  }
  return out;
}

// The system's reason for a failure, or what the scan saw when it gave none.
std::string Reason(int osError, const char* whenNone) { return osError != 0 ? std::strerror(osError) : whenNone; }

// Why a language file could not be used, the two refusals of the loader in its own words.
std::string LanguageFileReason(const LanguageFileStatus& loaded) {
  if (!loaded.opened && loaded.osError == CStdioFile::DeviceRefusedCode()) return "it is a device, not a file or a pipe";
  if (loaded.opened && loaded.osError == CStdioFile::TooLargeCode()) {
    return "it holds more than " + std::to_string(kMostLanguageFileBytes / 1024) + " KiB";
  }
  return Reason(loaded.osError, "unknown error");
}

// The line on standard error for a place the scan could not read, as it is met.
std::string ProblemLine(const ScanProblem& problem, bool isTop) {
  const std::string path = Shown(problem.path);
  const std::string prefix = std::string(kProgram) + ": ";
  switch (problem.kind) {
    case ScanProblem::Kind::kFolder:
      // Below the scanned folder the system's "No such file or directory" would
      // hide that a file or link may have taken the folder's place.
      if (!isTop && ReasonOf(problem) == ProblemReason::kVanished)
        return prefix + "cannot read " + path + ": it is gone or no longer a folder\n";
      return prefix + "cannot read " + path + ": " + Reason(problem.osError, "it lists no entries") + "\n";
    case ScanProblem::Kind::kListing:
    case ScanProblem::Kind::kEntry:
      return prefix + "cannot read " + path + ": " + Reason(problem.osError, "unknown error") + "\n";
    case ScanProblem::Kind::kLoop:
      return prefix + "not entering " + path + ": it is a folder above itself\n";
  }
  return prefix + "cannot read " + path + "\n";
}

// What a scan that gave up means, in the command line's own words; the way
// past it only when it was not taken (the scanned folder itself failed).
std::string StoppedLine(const ScanOutcome& outcome, bool ignoreErrors) {
  const std::string prefix = std::string(kProgram) + ": ";
  if (outcome.end != ScanOutcome::End::kGaveUp || outcome.failure.path.empty()) return prefix + "the scan stopped";
  return prefix + "the scan stopped: " + Shown(outcome.failure.path) + " could not be read" +
         (ignoreErrors ? "" : " (--ignore-errors goes on past what cannot be read)");
}

int Report(const FolderNode& root, const cli::Options& options, const LanguageTable& texts,
           const savedscan::ScanInfo& info, const std::optional<savedscan::Comparison>& changes);

// --map: the picture, or why it could not be written (the report's own exit status otherwise).
int WriteMap(const FolderNode& root, const cli::Options& options) {
  cli::MapRequest request;
  request.file = options.mapFile;
  request.width = options.mapWidth;
  request.height = options.mapHeight;
  request.sizes = options.disk ? SizeKind::kOnDisk : SizeKind::kApparent;
  const cli::MapOutcome outcome = cli::WriteMapPicture(root, request);
  if (!outcome.labelled) {
    std::fprintf(stderr, "%s: no font found (%s): the map is written without names\n", kProgram,
                 Shown(outcome.fontTried).c_str());
  }
  if (!outcome.written.ok) {
    std::fprintf(stderr, "%s: cannot write '%s': %s\n", kProgram, Shown(options.mapFile).c_str(),
                 std::strerror(outcome.written.osError));
    return kExitTrouble;
  }
  return kExitOk;
}

int Run(const cli::Options& options) {
  if (options.outputGiven || options.mapGiven || !options.saveScanFile.empty()) cli::RemoveTemporaryFileOnSignals();
  LanguageTable texts;
  const std::string langFile = options.langGiven ? options.langFile : DefaultLanguageFile();
  LanguageFileStatus loaded;
  try {
    loaded = LoadLanguageFileFromPath(texts, text::FromUtf8(langFile));
  } catch (const CFileException& e) {
    loaded.opened = true;
    loaded.osError = e.m_lOsError;
  }
  if (!loaded.opened || loaded.osError != 0) {
    // A file that breaks off while it is read is as unusable as one that cannot be opened.
    texts.Clear();
    const std::string problem = std::string(loaded.opened ? "cannot read" : "cannot open") + " language file '" +
                                Shown(langFile) + "': " + LanguageFileReason(loaded);
    if (options.langGiven) return UsageError(problem);
    std::fprintf(stderr, "%s: warning: %s; texts are empty\n", kProgram, problem.c_str());
  }

  auto owned = std::make_unique<FolderNode>();
  savedscan::ScanInfo info;
  info.scannedAt = static_cast<int64_t>(std::time(nullptr));
  info.ignoreErrors = options.ignoreErrors;
  info.oneFileSystem = options.oneFileSystem;
  info.diskUsage = options.disk;
  info.followLinks = options.followLinks;
  ScanOutcome outcome;
  if (!options.openFile.empty()) {
    // The tree as it was saved: the disk is not read.
    if (const std::string error = OpenedTree(options, owned, info); !error.empty()) {
      std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
      return kExitTrouble;
    }
  }
  FolderNode& root = *owned;
  const bool scans = options.openFile.empty();
  if (scans) root.ResetForScan(text::FromUtf8(options.folder));
  ScanProgress progress;
  if (scans) {
    cli::ProgressLine progressLine(progress, isatty(STDERR_FILENO) == 1);
    ScanOptions scan;
    scan.ignoreErrors = options.ignoreErrors;
    scan.oneFileSystem = options.oneFileSystem;
    scan.diskUsage = options.disk;
    scan.keepFiles = cli::NeedsFiles(options);
    scan.threads = options.threads;
    scan.progress = &progress;
    const std::u16string rootPath = root.Path();
    scan.onProblem = [&progressLine, &rootPath](const ScanProblem& problem) {
      progressLine.Print(ProblemLine(problem, problem.path == rootPath));
    };
    // Links to folders are entered only when asked (as du -L does); the
    // POSIX search lists them as files of their own otherwise.
    const std::unique_ptr<DirectorySearch> search = MakePlatformDirectorySearch();
    search->FollowFolderLinks(options.followLinks);
    outcome = root.Scan(scan, *search);
  }
  if (outcome.end != ScanOutcome::End::kComplete) {
    // The line above named the place and the reason; this says what it means.
    std::fprintf(stderr, "%s\n", StoppedLine(outcome, options.ignoreErrors).c_str());
    return kExitTrouble;
  }

  if (!options.saveScanFile.empty()) {
    savedscan::SaveOptions saved;
    saved.info = info;
    saved.info.program = std::string(kProgram) + " " + TALLYRA_VERSION;
    saved.files = options.files;  // the tree holds them: the scan kept them, or --open found them
    const linesfile::WriteResult written = savedscan::SaveScanFile(text::FromUtf8(options.saveScanFile), root, saved);
    if (!written.ok) {
      std::fprintf(stderr, "%s: cannot write '%s': %s\n", kProgram, Shown(options.saveScanFile).c_str(),
                   std::strerror(written.osError));
      return kExitTrouble;
    }
  }
  std::optional<savedscan::Comparison> changes;
  if (!options.compareFile.empty()) {
    const savedscan::ReadResult earlier = savedscan::OpenScanFile(text::FromUtf8(options.compareFile));
    if (!earlier.ok()) {
      std::fprintf(stderr, "%s: %s\n", kProgram, earlier.error.c_str());
      return kExitTrouble;
    }
    if (options.disk && !earlier.info.diskUsage) {
      std::fprintf(stderr, "%s: '%s' holds no sizes on disk to compare with\n", kProgram, Shown(options.compareFile).c_str());
      return kExitTrouble;
    }
    savedscan::ComparisonResult compared = savedscan::CompareTrees(
        *earlier.root, root, options.disk ? savedscan::ComparedSizes::kOnDisk : savedscan::ComparedSizes::kLength);
    if (!compared.ok()) {
      std::fprintf(stderr, "%s: cannot compare with '%s': %s\n", kProgram, Shown(options.compareFile).c_str(),
                   compared.error.c_str());
      return kExitTrouble;
    }
    changes = std::move(compared.comparison);
  }

  const int reported = Report(root, options, texts, info, changes);
  const int mapped = options.mapGiven ? WriteMap(root, options) : kExitOk;
  return mapped != kExitOk ? mapped : reported;
}

// The report (or list) of the tree in the asked format, to standard output or
// the --output file; with the change since an earlier scan when one was compared.
int Report(const FolderNode& root, const cli::Options& options, const LanguageTable& texts,
           const savedscan::ScanInfo& info, const std::optional<savedscan::Comparison>& changes) {
  const bool marked = root.hasError;
  // Bytes written as they are made, to standard output or the --output file.
  const auto emit = [&](const std::function<bool(const model::ExportSink&)>& exportTo) {
    if (options.outputGiven) {
      const auto produce = [&exportTo](const linesfile::BytesWriter& write) {
        exportTo([&write](std::string_view piece) {
          write(piece);
          return true;
        });
      };
      return SavedOrTold(linesfile::WriteBytesFrom(text::FromUtf8(options.outputFile), produce), options.outputFile,
                         marked);
    }
    return PrintedOrTold(exportTo(Print), marked);
  };
  if (options.largest != 0 || options.types) {
    const std::string document = options.types ? TypesDocument(root, options) : LargestDocument(root, options);
    return emit([&document](const model::ExportSink& write) { return write(document); });
  }
  if (options.format == cli::Format::kNcdu) {
    model::NcduExportOptions exported;
    exported.version = TALLYRA_VERSION;
    exported.timestamp = info.scannedAt;  // an opened file's own time
    exported.diskSizes = options.disk;
    return emit([&](const model::ExportSink& write) { return model::WriteNcduExport(root, exported, write); });
  }
  if (options.format != cli::Format::kText) {
    model::TreeExportOptions exported;
    exported.depth = options.depth;
    exported.sorting = cli::SortingOf(options);
    exported.diskSizes = options.disk;
    exported.files = options.files;
    // Written as it is made: a deep tree's document is never held whole.
    if (changes) {
      return emit([&](const model::ExportSink& write) {
        return options.format == cli::Format::kCsv ? savedscan::WriteChangeCsv(root, *changes, exported, write)
                                                   : savedscan::WriteChangeJson(root, *changes, exported, write);
      });
    }
    return emit([&](const model::ExportSink& write) {
      return options.format == cli::Format::kCsv ? model::WriteTreeCsv(root, exported, write)
                                                 : model::WriteTreeJson(root, exported, write);
    });
  }

  std::vector<ListRow> rows = SortedRows(root, cli::SortingOf(options));
  if (options.files) {
    // The files in place of ".", after the subfolders.
    std::erase_if(rows, [](const ListRow& row) { return row.IsOwnFiles(); });
    std::vector<ListRow> files = model::FileRows(root, root.Path(), cli::SortingOf(options));
    rows.insert(rows.end(), std::make_move_iterator(files.begin()), std::make_move_iterator(files.end()));
  }
  const uint64_t total = options.disk ? root.totalDiskSize : root.totalSize;
  if (options.human) {
    for (ListRow& row : rows) row.size = FormatSizeInUnits(row.bytes);
  }
  if (changes) {
    // The change in a column of its own after the size; the folders that went after the others.
    for (ListRow& row : rows) {
      const savedscan::FolderChange* change = row.node ? changes->ChangeOf(*row.node) : nullptr;
      if (!change) continue;
      const bool own = row.IsOwnFiles();
      row.size = report::PadLeft(row.size, report::kSizeColumns) +
                 report::PadLeft(ChangeText(own ? change->ownBytes : change->bytes, change->isNew && !own, options),
                                 report::kSizeColumns);
    }
    for (const savedscan::VanishedFolder& gone : changes->VanishedUnder(root)) {
      ListRow row;
      row.name = root.Path();
      AppendName(row.name, gone.name);
      row.size = report::PadLeft(TextSize(0, options), report::kSizeColumns) +
                 report::PadLeft(ChangeText(gone.change, false, options), report::kSizeColumns);
      rows.push_back(std::move(row));
    }
  }
  // With -h the total line's figure in units too.
  const auto withTotal = [&](std::vector<std::u16string> lines, std::u16string_view totalText) {
    if (options.human) {
      // Appended, not "u" " + ...": GCC 12 takes that for an overlapping copy in Release builds.
      std::u16string figure = u" ";
      figure += FormatSizeInUnits(total);
      lines.back() = report::PadRight(totalText, report::kNameColumns) + report::PadLeft(figure, report::kSizeColumns);
    }
    if (changes) {
      lines.back() += report::PadLeft(ChangeText(changes->TotalChange(), false, options), report::kSizeColumns);
    }
    return lines;
  };
  if (options.outputGiven) {
    // The saved report is the program's own format: names go in as they are.
    const std::vector<std::u16string> lines = withTotal(
        report::BuildReportLines(texts.Lookup(u"IDS_DIRECTORY"), root.Path(), rows, texts.Lookup(u"IDS_TOTAL"), total),
        texts.Lookup(u"IDS_TOTAL"));
    return SavedOrTold(report::WriteReportFile(text::FromUtf8(options.outputFile), lines), options.outputFile,
                       marked);
  }
  // On a terminal the language's texts are as untrusted as the names.
  for (ListRow& row : rows) row.name = cli::VisibleText(row.name);
  const std::u16string totalText = cli::VisibleText(texts.Lookup(u"IDS_TOTAL"));
  const std::vector<std::u16string> lines = withTotal(
      report::BuildReportLines(cli::VisibleText(texts.Lookup(u"IDS_DIRECTORY")), cli::VisibleText(root.Path()), rows,
                               totalText, total),
      totalText);
  return PrintedOrTold(Print(Utf8Lines(lines)), marked);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const cli::ParseResult parsed = cli::ParseArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.options.help) {
      std::fputs(cli::UsageText().c_str(), stdout);
      return std::fflush(stdout) == 0 ? kExitOk : kExitTrouble;
    }
    if (parsed.options.version) {
      std::printf("%s (Tallyra) %s\n", kProgram, TALLYRA_VERSION);
      return std::fflush(stdout) == 0 ? kExitOk : kExitTrouble;
    }
    if (!parsed.error.empty()) return UsageError(parsed.error);
    return Run(parsed.options);
  } catch (const CFileException& e) {
    std::fprintf(stderr, "%s: cannot read '%s': %s\n", kProgram, Shown(e.m_strFileName).c_str(),
                 std::strerror(e.m_lOsError));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", kProgram, e.what());
  }
  return kExitTrouble;
}
