// What keeping each folder's files costs the scan, and how fast the largest
// files and the file types of the kept tree are made. Run by hand:
//   kept_files_bench --make FOLDER FILES FOLDERS   makes a tree (FILES spread over FOLDERS)
//   kept_files_bench FOLDER off|on                 one scan (8 threads); prints time, peak memory
//                                                  and, with "on", the kept bytes per file and the views' times
// Each run is its own process, so its peak memory is its own.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/Text.h"
#include "model/FileViews.h"
#include "scan/FolderNode.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// FOLDERS folders in a tree of 50 per level, FILES files spread evenly, sizes varied.
int Make(const std::string& root, long files, long folders) {
  if (mkdir(root.c_str(), 0755) != 0) return 1;
  std::vector<std::string> made{root};
  for (long i = 1; i < folders; ++i) {
    const std::string folder = made[static_cast<size_t>((i - 1) / 50)] + "/folder" + std::to_string(i);
    if (mkdir(folder.c_str(), 0755) != 0) return 1;
    made.push_back(folder);
  }
  for (long i = 0; i < files; ++i) {
    const std::string file = made[static_cast<size_t>(i % folders)] + "/file" + std::to_string(i) +
                             (i % 7 == 0 ? ".txt" : i % 7 == 1 ? ".jpg" : i % 7 == 2 ? "" : ".dat");
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ftruncate(fd, (i * 7919) % 100000) != 0) return 1;
    close(fd);
  }
  return 0;
}

int Scan(const std::string& folder, bool keep) {
  FolderNode root;
  root.ResetForScan(text::FromUtf8(folder));
  ScanOptions options;
  options.keepFiles = keep;
  options.ignoreErrors = true;
  const auto start = std::chrono::steady_clock::now();
  root.Scan(options);
  const double scan = Seconds(start);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%s keep=%s: %u files, %u folders, scan %.3f s, peak memory %ld KiB\n", folder.c_str(),
              keep ? "on" : "off", root.fileCount, root.folderCount, scan, usage.ru_maxrss);
  if (!keep) return 0;
  uint64_t blocks = 0, nameBytes = 0, files = 0;
  std::vector<const FolderNode*> pending{&root};
  while (!pending.empty()) {
    const FolderNode& node = *pending.back();
    pending.pop_back();
    blocks += node.files.BlockBytes();
    for (size_t i = 0; i < node.files.size(); ++i) nameBytes += node.files[i].name.size() * sizeof(char16_t);
    files += node.files.size();
    for (const auto& [name, child] : node.children) pending.push_back(child.get());
  }
  std::printf("  kept: %llu bytes in blocks, %.1f bytes per file beyond its name\n",
              static_cast<unsigned long long>(blocks), files ? double(blocks - nameBytes) / double(files) : 0.0);
  auto at = std::chrono::steady_clock::now();
  const auto largest = model::LargestFiles(root, 1000);
  const double largestTime = Seconds(at);
  at = std::chrono::steady_clock::now();
  const auto types = model::FileTypes(root);
  const double typesTime = Seconds(at);
  std::printf("  largest 1,000 files: %.1f ms (%zu); file types: %.1f ms (%zu)\n", largestTime * 1000, largest.size(),
              typesTime * 1000, types.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 4 && args[0] == "--make") return Make(args[1], std::stol(args[2]), std::stol(args[3]));
  if (args.size() == 2 && (args[1] == "on" || args[1] == "off")) return Scan(args[0], args[1] == "on");
  std::fprintf(stderr, "usage: kept_files_bench --make FOLDER FILES FOLDERS | FOLDER off|on\n");
  return 2;
}
