// Speed of the scan on a generated tree and on a system folder (warm cache).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "core/Text.h"
#include "scan/FolderNode.h"
#include "scan/PosixDirectorySearch.h"

namespace {

// 4 levels of 8 subfolders below the top (4,680 folders), 20 files in each:
// about 94,000 entries, made once per run in the temporary folder.
class GeneratedTree {
 public:
  GeneratedTree() {
    // mkdtemp replaces the six X characters in place, so the pattern has to be a writable array;
    // afterwards it holds the path of the new folder.
    char pattern[] = "/tmp/tallyra-bench-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    m_root = pattern;
    Fill(m_root, 4);
  }
  ~GeneratedTree() {
    const std::string command = "rm -rf '" + m_root + "'";
    if (std::system(command.c_str()) != 0) std::abort();
  }
  const std::string& Root() const { return m_root; }

 private:
  // Files are made before the depth test, so the deepest folders get their 20 as well. From depth
  // 4 the recursion makes 8 + 64 + 512 + 4,096 = 4,680 folders below the top.
  static void Fill(const std::string& folder, int depth) {
    for (int i = 0; i < 20; ++i) {
      const std::string file = folder + "/file" + std::to_string(i) + ".dat";
      const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      // ftruncate sets the size without writing any data, here 1,000 to 1,019 bytes.
      if (fd < 0 || ftruncate(fd, 1000 + i) != 0) std::abort();
      close(fd);
    }
    if (depth == 0) return;
    for (int i = 0; i < 8; ++i) {
      const std::string sub = folder + "/folder" + std::to_string(i);
      if (mkdir(sub.c_str(), 0755) != 0) std::abort();
      Fill(sub, depth - 1);
    }
  }
  std::string m_root;
};

// The tree is made on the first call and shared by later ones, so a run that filters out the
// generated benchmark never builds it. Its destructor removes it at normal exit.
const GeneratedTree& Tree() {
  static const GeneratedTree s_tree;
  return s_tree;
}

void ScanOnce(benchmark::State& state, const std::string& folder, unsigned threads) {
  uint64_t entries = 0;
  for (auto _ : state) {
    // Node and search are new in each round, so no round starts from the results of another;
    // making and freeing them is part of the measured time.
    FolderNode root;
    root.ResetForScan(text::FromUtf8(folder));
    PosixDirectorySearch search;
    ScanOptions options;
    options.ignoreErrors = true;
    options.threads = threads;
    if (root.Scan(options, search).end != ScanOutcome::End::kComplete) {
      state.SkipWithError("the folder cannot be read");
      return;
    }
    benchmark::DoNotOptimize(root.totalSize);
    // Widened before the addition, so that the sum cannot wrap in 32 bits. The top folder is not
    // counted.
    entries = uint64_t{root.folderCount} + root.fileCount;
  }
  state.counters["entries"] = static_cast<double>(entries);
  // kIsRate divides by the measured time, so the entries of one round are multiplied by the
  // rounds: 1,000 entries over 10 rounds in 2 s give 5,000 per second.
  state.counters["entries/s"] = benchmark::Counter(static_cast<double>(entries) * state.iterations(), benchmark::Counter::kIsRate);
}

// The argument is the number of threads (0: as many as the scan picks itself).
void BM_GeneratedTree(benchmark::State& state) { ScanOnce(state, Tree().Root(), static_cast<unsigned>(state.range(0))); }

void BM_SystemFolder(benchmark::State& state) {
  const char* folder = std::getenv("TALLYRA_BENCH_DIR");
  ScanOnce(state, folder ? folder : "/usr", static_cast<unsigned>(state.range(0)));
}

}  // namespace

BENCHMARK(BM_GeneratedTree)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SystemFolder)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_MAIN();
