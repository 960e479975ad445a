// The map's cost. Run by hand (a Release build gives the real figures):
//   treemap_bench [FOLDER] [ROUNDS]   (default /usr, 9 rounds)
// 1. FOLDER scanned once with its files kept (as the window and --map keep
//    them), then its map laid out and shaded into 1920 × 1080 on one thread;
// 2. a generated tree of 100,000 folders (each hung under an earlier one,
//    sizes spread over six decades), the same;
//    for both: the median time, the drawn tiles, the bytes the map holds
//    beside the picture per tile, and the most allocated at once while drawing
//    beside the picture, per tile;
// 3. tallyra-cli on FOLDER: the scan with kept files and a one-line report,
//    against the same with --map, rounds interleaved (the picture's share).
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "core/Text.h"
#include "scan/FolderNode.h"
#include "treemap/TreeMap.h"

extern char** environ;

namespace {

// Bytes allocated now and the most at once since the last reset.
std::atomic<size_t> g_allocated{0};
std::atomic<size_t> g_peak{0};

void Count(void* block) {
  if (!block) return;
  const size_t now = g_allocated += malloc_usable_size(block);
  size_t peak = g_peak.load();
  while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
  }
}

}  // namespace

void* operator new(size_t size) {
  void* block = std::malloc(size ? size : 1);
  if (!block) throw std::bad_alloc();
  Count(block);
  return block;
}
void operator delete(void* block) noexcept {
  if (block) g_allocated -= malloc_usable_size(block);
  std::free(block);
}
void operator delete(void* block, size_t) noexcept { operator delete(block); }

namespace {

double Milliseconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void MeasureMap(const char* what, const FolderNode& root, int rounds) {
  std::vector<double> times;
  size_t tiles = 0;
  size_t held = 0;
  size_t peakBeside = 0;
  for (int round = 0; round < rounds; ++round) {
    treemap::TreeMap map;
    const size_t before = g_allocated.load();
    g_peak = before;
    const auto start = std::chrono::steady_clock::now();
    map.Draw(root, 1920, 1080);
    times.push_back(Milliseconds(start));
    tiles = map.Tiles().size();
    held = map.BytesBesidePixels();
    peakBeside = g_peak.load() - before - map.Pixels().capacity() * sizeof(uint32_t);
  }
  std::printf("%s: 1920x1080 in %.1f ms (median of %d; min %.1f, max %.1f), %zu tiles, %.1f B/tile held, "
              "%.1f B/tile at most while drawing\n",
              what, Median(times), rounds, *std::min_element(times.begin(), times.end()),
              *std::max_element(times.begin(), times.end()), tiles, static_cast<double>(held) / tiles,
              static_cast<double>(peakBeside) / tiles);
}

// 100,000 folders, each under one of the folders made before it (more often a
// recent one, so the tree is both broad and some levels deep).
void Generate(FolderNode& root, int folders) {
  std::mt19937_64 random(20261218);
  std::vector<FolderNode*> made{&root};
  root.name = u"/generated";
  for (int i = 1; i < folders; ++i) {
    const size_t span = made.size();
    const size_t pick = span - 1 - std::min<size_t>(span - 1, static_cast<size_t>(std::exponential_distribution<>(0.002)(random)));
    auto child = std::make_unique<FolderNode>();
    child->name = u"f" + text::Decimal(static_cast<uint64_t>(i));
    child->parent = made[pick];
    child->ownSize = static_cast<uint64_t>(std::pow(10.0, std::uniform_real_distribution<>(2, 8)(random)));
    made.push_back(made[pick]->children.Insert(std::move(child)));
  }
  for (auto it = made.rbegin(); it != made.rend(); ++it) {
    FolderNode& node = **it;
    node.totalSize += node.ownSize;
    if (node.parent) node.parent->totalSize += node.totalSize;
  }
}

// Wall milliseconds of one run of `arguments`, its output thrown away.
double RunTimed(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  int status = 0;
  if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0 || waitpid(child, &status, 0) < 0) {
    std::fprintf(stderr, "treemap_bench: cannot run %s\n", argv[0]);
    std::exit(1);
  }
  posix_spawn_file_actions_destroy(&actions);
  return Milliseconds(start);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : "/usr";
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
  {
    FolderNode root;
    root.ResetForScan(text::FromUtf8(folder));
    ScanOptions options;
    options.keepFiles = true;
    options.ignoreErrors = true;
    root.Scan(options);
    std::printf("%s: %u folders, %u files\n", folder.c_str(), root.folderCount, root.fileCount);
    MeasureMap(folder.c_str(), root, rounds);
  }
  {
    FolderNode root;
    Generate(root, 100'000);
    MeasureMap("generated, 100,000 folders", root, rounds);
  }
  const std::string picture = "/tmp/treemap_bench_" + std::to_string(getpid()) + ".png";
  const std::vector<std::string> scan{TALLYRA_CLI, "--ignore-errors", "--files", "--format=csv", "--depth=0", folder};
  std::vector<std::string> withMap = scan;
  withMap.insert(withMap.end() - 1, "--map=" + picture);
  std::vector<double> scanTimes;
  std::vector<double> mapTimes;
  for (int round = 0; round < rounds; ++round) {
    scanTimes.push_back(RunTimed(scan));
    mapTimes.push_back(RunTimed(withMap));
  }
  std::remove(picture.c_str());
  const double scanMs = Median(scanTimes);
  const double mapMs = Median(mapTimes);
  std::printf("tallyra-cli on %s (kept files): %.0f ms; with --map (1600x1000 PNG with names): %.0f ms; "
              "the picture %.0f ms, %.0f%% of the scan (medians of %d interleaved rounds)\n",
              folder.c_str(), scanMs, mapMs, mapMs - scanMs, 100 * (mapMs - scanMs) / scanMs, rounds);
  return 0;
}
