// tallyra-cli: scans a folder and prints Tallyra's text report of it, or saves it.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CliOptions.h"
#include "cli/EndOnSignal.h"
#include "cli/ProgressLine.h"
#include "cli/VisibleText.h"
#include "core/Text.h"
#include "lang/LanguageTable.h"
#include "model/Rows.h"
#include "model/TreeExport.h"
#include "textfile/LinesFile.h"
#include "textfile/StdioFileEx.h"
#include "report/ReportLines.h"
#include "report/ReportWriter.h"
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

int Run(const cli::Options& options) {
  if (options.outputGiven) cli::RemoveTemporaryFileOnSignals();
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

  FolderNode root;
  root.ResetForScan(text::FromUtf8(options.folder));
  ScanOutcome outcome;
  ScanProgress progress;
  {
    cli::ProgressLine progressLine(progress, isatty(STDERR_FILENO) == 1);
    ScanOptions scan;
    scan.ignoreErrors = options.ignoreErrors;
    scan.oneFileSystem = options.oneFileSystem;
    scan.diskUsage = options.disk;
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

  const bool marked = root.hasError;
  if (options.format != cli::Format::kText) {
    model::TreeExportOptions exported;
    exported.depth = options.depth;
    exported.sorting = cli::SortingOf(options);
    exported.diskSizes = options.disk;
    // Written as it is made: a deep tree's document is never held whole.
    const auto exportTo = [&](const model::ExportSink& write) {
      return options.format == cli::Format::kCsv ? model::WriteTreeCsv(root, exported, write)
                                                 : model::WriteTreeJson(root, exported, write);
    };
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
  }

  std::vector<ListRow> rows = SortedRows(root, cli::SortingOf(options));
  const uint64_t total = options.disk ? root.totalDiskSize : root.totalSize;
  if (options.outputGiven) {
    // The saved report is the program's own format: names go in as they are.
    const std::vector<std::u16string> lines = report::BuildReportLines(
        texts.Lookup(u"IDS_DIRECTORY"), root.Path(), rows, texts.Lookup(u"IDS_TOTAL"), total);
    return SavedOrTold(report::WriteReportFile(text::FromUtf8(options.outputFile), lines), options.outputFile,
                       marked);
  }
  // On a terminal the language's texts are as untrusted as the names.
  for (ListRow& row : rows) row.name = cli::VisibleText(row.name);
  const std::vector<std::u16string> lines =
      report::BuildReportLines(cli::VisibleText(texts.Lookup(u"IDS_DIRECTORY")), cli::VisibleText(root.Path()), rows,
                               cli::VisibleText(texts.Lookup(u"IDS_TOTAL")), total);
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
