// ncdu's export: each folder an array whose first item describes it, then its
// files as objects and its subfolders as arrays of their own.
#include "model/NcduExport.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/Platform.h"
#include "scan/FolderNode.h"

namespace model {
namespace {

constexpr size_t kPieceBytes = 64 * 1024;

// A subfolder's name within its folder: its last part when its name is a whole path.
std::u16string NameInFolder(const FolderNode& node) {
  if (!node.parent || !node.nameIsPath) return node.name;
  const size_t cut = node.name.find_last_of(platform::kPathSeparator);
  return cut == std::u16string::npos ? node.name : node.name.substr(cut + 1);
}

// The part of a folder's own size on disk its kept files take; the rest is its listing's.
uint64_t FilesOnDisk(const FolderNode& node) {
  uint64_t sum = 0;
  for (size_t i = 0; i < node.files.size(); ++i) sum += node.files[i].allocated;
  return sum;
}

}  // namespace

bool WriteNcduExport(const FolderNode& root, const NcduExportOptions& options, const ExportSink& write) {
  std::string out;
  bool ok = true;
  const auto flush = [&](bool always) {
    if (always || out.size() >= kPieceBytes) {
      if (ok && !out.empty()) ok = write(out);
      out.clear();
    }
    return ok;
  };
  out = "[1,2,{\"progname\":";
  AppendJsonString(out, std::u16string(options.program.begin(), options.program.end()));
  out += ",\"progver\":";
  AppendJsonString(out, std::u16string(options.version.begin(), options.version.end()));
  out += ",\"timestamp\":" + std::to_string(options.timestamp) + "}";

  struct Level {
    const FolderNode* node;
    FolderChildren::iterator next;
  };
  std::vector<Level> stack;
  const auto enter = [&](const FolderNode& node) {
    out += ",\n[{\"name\":";
    AppendJsonString(out, stack.empty() ? node.Path() : NameInFolder(node));
    // The folder itself takes no bytes by length (said, since gdu would count a
    // block otherwise); on the disk, what its listing takes.
    out += ",\"asize\":0";
    if (options.diskSizes) out += ",\"dsize\":" + std::to_string(node.ownDiskSize - std::min(node.ownDiskSize, FilesOnDisk(node)));
    if (node.newestChange > 0) out += ",\"mtime\":" + std::to_string(node.newestChange);
    if (node.problem) out += ",\"read_error\":true";
    out += '}';
    for (size_t i = 0; i < node.files.size(); ++i) {
      const KeptFile file = node.files[i];
      out += ",\n{\"name\":";
      AppendJsonString(out, std::u16string(file.name));
      out += ",\"asize\":" + std::to_string(file.size);
      if (options.diskSizes) out += ",\"dsize\":" + std::to_string(file.allocated);
      if (file.changed > 0) out += ",\"mtime\":" + std::to_string(file.changed);
      out += '}';
      if (!flush(false)) return false;
    }
    stack.push_back({&node, node.children.begin()});
    return flush(false);
  };
  if (!enter(root)) return false;
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next == level.node->children.end()) {
      out += ']';
      stack.pop_back();
      continue;
    }
    const FolderNode& child = *(level.next++)->second;
    if (!enter(child)) return false;
  }
  out += "]\n";
  return flush(true);
}

std::string NcduExport(const FolderNode& root, const NcduExportOptions& options) {
  std::string all;
  WriteNcduExport(root, options, [&all](std::string_view piece) {
    all += piece;
    return true;
  });
  return all;
}

}  // namespace model
