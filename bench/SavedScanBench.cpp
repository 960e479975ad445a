// What saved scans cost, against what they are measured with. Run by hand
// (native build; build/native-release for the numbers that count):
//   saved_scan_bench scan [FOLDER] [ROUNDS]   keeping (saving) and opening a scan of FOLDER (default /usr)
//                                             against the scan's own time, interleaved, medians
//   saved_scan_bench compare [FOLDERS]        comparing two trees of FOLDERS folders (default 100,000)
//   saved_scan_bench export FOLDER [ROUNDS]   the ncdu export of FOLDER's scan (every file) read by
//                                             this reader and by `ncdu -f FILE -o /dev/null`, interleaved;
//                                             peak memory of the reading against a live scan of FOLDER
//                                             that keeps the files, each in a process of its own
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/Text.h"
#include "model/NcduExport.h"
#include "savedscan/Comparison.h"
#include "savedscan/SavedScan.h"
#include "scan/FolderNode.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

bool ScanInto(FolderNode& root, const std::string& folder, bool keepFiles) {
  root.ResetForScan(text::FromUtf8(folder));
  ScanOptions options;
  options.ignoreErrors = true;
  options.keepFiles = keepFiles;
  return root.Scan(options).end == ScanOutcome::End::kComplete;
}

std::string Scratch(const char* name) { return "/tmp/tallyra-bench-" + std::to_string(getpid()) + "-" + name; }

int ScanRun(const std::string& folder, int rounds) {
  const std::string file = Scratch("scan.tallyscan");
  std::vector<double> scans, saves, opens;
  uint64_t folders = 0;
  long bytes = 0;
  for (int round = 0; round < rounds; ++round) {
    FolderNode root;
    auto start = Clock::now();
    if (!ScanInto(root, folder, false)) return 1;
    scans.push_back(Seconds(start));
    folders = root.folderCount + 1ull;
    savedscan::SaveOptions options;
    options.info.scannedAt = 1;
    start = Clock::now();
    if (!savedscan::SaveScanFile(text::FromUtf8(file), root, options).ok) return 1;
    saves.push_back(Seconds(start));
    start = Clock::now();
    const savedscan::ReadResult read = savedscan::OpenScanFile(text::FromUtf8(file));
    opens.push_back(Seconds(start));
    if (!read.ok() || read.root->folderCount + 1ull != folders) return 1;
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    bytes = static_cast<long>(in.tellg());
  }
  std::remove(file.c_str());
  const double scan = Median(scans), save = Median(saves), open = Median(opens);
  std::printf("%s: %llu folders, saved scan %ld bytes (%.1f per folder, compressed)\n", folder.c_str(),
              static_cast<unsigned long long>(folders), bytes, static_cast<double>(bytes) / static_cast<double>(folders));
  std::printf("scan %.3f s   keep (save) %.4f s = %.1f%% of the scan (goal <= 10%%)   open %.4f s = %.1f%% (goal <= 20%%)\n",
              scan, save, 100 * save / scan, open, 100 * open / scan);
  return 0;
}

// A tree of `folders` folders, ten per folder, sizes from the index (`shift` moves some of them).
std::unique_ptr<FolderNode> MadeTree(size_t folders, uint64_t shift) {
  auto root = std::make_unique<FolderNode>();
  root->name = u"/bench";
  std::vector<FolderNode*> made{root.get()};
  for (size_t i = 1; i < folders; ++i) {
    auto node = std::make_unique<FolderNode>();
    node->name = u"folder" + text::Decimal(i);
    node->totalSize = i * 4096 + (i % 7 == 0 ? shift : 0);
    node->parent = made[(i - 1) / 10];
    made.push_back(node->parent->children.Insert(std::move(node)));
  }
  return root;
}

int CompareRun(size_t folders) {
  const auto earlier = MadeTree(folders, 0);
  const auto now = MadeTree(folders, 100);
  std::vector<double> times;
  for (int round = 0; round < 7; ++round) {
    const auto start = Clock::now();
    const savedscan::ComparisonResult result = savedscan::CompareTrees(*earlier, *now);
    times.push_back(Seconds(start));
    if (!result.ok()) return 1;
  }
  // The floor: a walk over both trees that only visits every folder (no lookup, nothing kept).
  std::vector<double> floors;
  uint64_t sum = 0;
  for (int round = 0; round < 7; ++round) {
    const auto start = Clock::now();
    for (const FolderNode* tree : {earlier.get(), now.get()}) {
      std::vector<const FolderNode*> stack{tree};
      while (!stack.empty()) {
        const FolderNode* node = stack.back();
        stack.pop_back();
        sum += node->totalSize;
        for (const auto& child : node->children) stack.push_back(child.second.get());
      }
    }
    floors.push_back(Seconds(start));
  }
  std::printf("comparing two trees of %zu folders: %.1f ms (median of 7; goal <= 50 ms); walking both: %.1f ms (%llu)\n",
              folders, 1000 * Median(times), 1000 * Median(floors), static_cast<unsigned long long>(sum % 10));
  return 0;
}

struct ChildRun {
  double seconds = 0;
  long peakKiB = 0;
  int status = -1;
};

// Spawned, not forked: a forked child's peak memory would count this process's pages until its exec.
ChildRun RunChild(const std::vector<std::string>& command) {
  ChildRun run;
  std::vector<char*> argv;
  for (const std::string& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = Clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return run;
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  run.seconds = Seconds(start);
  run.peakKiB = usage.ru_maxrss;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
  return run;
}

// The export of FOLDER's scan with every file, as FILE; the number of its entries in FILE.count.
int WriteExport(const std::string& folder, const std::string& file) {
  FolderNode root;
  if (!ScanInto(root, folder, true)) return 1;
  std::ofstream out(file, std::ios::binary);
  model::WriteNcduExport(root, model::NcduExportOptions{}, [&out](std::string_view piece) {
    out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    return true;
  });
  std::ofstream(file + ".count") << root.folderCount + 1ull + root.fileCount;
  std::_Exit(out ? 0 : 1);
}

int ExportRun(const std::string& self, const std::string& folder, int rounds) {
  const std::string file = Scratch("export.json");
  // Made in a process of its own, so that this one stays small: a child's peak
  // memory counts the pages it shared with this process until its exec.
  if (RunChild({self, "--child-export", folder, file}).status != 0) return 1;
  unsigned long long entries = 0;
  std::ifstream(file + ".count") >> entries;
  std::remove((file + ".count").c_str());
  std::vector<double> ours, ncdu;
  long oursPeak = 0, ncduPeak = 0, scanPeak = 0;
  for (int round = 0; round < rounds; ++round) {
    const ChildRun read = RunChild({self, "--child-read", file});
    const ChildRun other = RunChild({"ncdu", "-f", file, "-o", "/dev/null"});
    const ChildRun scan = RunChild({self, "--child-scan", folder});
    if (read.status != 0 || other.status != 0 || scan.status != 0) {
      std::fprintf(stderr, "a run failed: reader %d, ncdu %d, scan %d\n", read.status, other.status, scan.status);
      return 1;
    }
    ours.push_back(read.seconds);
    ncdu.push_back(other.seconds);
    oursPeak = std::max(oursPeak, read.peakKiB);
    ncduPeak = std::max(ncduPeak, other.peakKiB);
    scanPeak = std::max(scanPeak, scan.peakKiB);
  }
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  std::printf("export of %s: %llu entries, %lld bytes\n", folder.c_str(), entries,
              static_cast<long long>(in.tellg()));
  std::printf("read: this reader %.3f s, ncdu -f %.3f s (ratio %.2f; goal <= 1)\n", Median(ours), Median(ncdu),
              Median(ours) / Median(ncdu));
  std::printf("peak memory: reading %ld KiB, ncdu -f %ld KiB, live scan keeping the files %ld KiB (ratio %.2f; goal <= 1)\n",
              oursPeak, ncduPeak, scanPeak, static_cast<double>(oursPeak) / static_cast<double>(scanPeak));
  std::remove(file.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const auto arg = [&args](size_t i, const char* otherwise) { return i < args.size() ? args[i] : std::string(otherwise); };
  if (args.empty()) {
    std::fprintf(stderr, "usage: saved_scan_bench scan [FOLDER] [ROUNDS] | compare [FOLDERS] | export FOLDER [ROUNDS]\n");
    return 2;
  }
  // The children end once the tree is there, without freeing it, as a program
  // that goes on to show it would.
  if (args[0] == "--child-read") {
    const savedscan::ReadResult read = savedscan::OpenScanFile(text::FromUtf8(arg(1, "")));
    std::_Exit(read.ok() ? 0 : 1);
  }
  if (args[0] == "--child-export" && args.size() >= 3) return WriteExport(args[1], args[2]);
  if (args[0] == "--child-scan") {
    FolderNode root;
    std::_Exit(ScanInto(root, arg(1, "/usr"), true) ? 0 : 1);
  }
  if (args[0] == "scan") return ScanRun(arg(1, "/usr"), std::atoi(arg(2, "5").c_str()));
  if (args[0] == "compare") return CompareRun(static_cast<size_t>(std::atol(arg(1, "100000").c_str())));
  if (args[0] == "export" && args.size() >= 2) return ExportRun(argv[0], args[1], std::atoi(arg(2, "3").c_str()));
  std::fprintf(stderr, "saved_scan_bench: unknown command\n");
  return 2;
}
