// libFuzzer target: the ncdu export reader. An export either opens as a whole
// tree, which written as an export again opens with the same folders and
// files, or is refused with a message; it never crashes or hangs.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "model/NcduExport.h"
#include "savedscan/NcduImport.h"

namespace {

savedscan::ReadResult ReadBytes(const std::string& bytes) {
  size_t at = 0;
  return savedscan::ReadNcduExport(
      [&](char* buffer, size_t capacity) -> std::ptrdiff_t {
        // Small pieces, so that tokens cross the reader's chunk boundaries.
        const size_t n = std::min({capacity, bytes.size() - at, size_t{13}});
        std::copy_n(bytes.data() + at, n, buffer);
        at += n;
        return static_cast<std::ptrdiff_t>(n);
      },
      u"fuzz.json");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const savedscan::ReadResult read = ReadBytes(std::string(reinterpret_cast<const char*>(data), size));
  fuzz::Check(read.ok() == read.error.empty(), "a tree or a message, never both or neither");
  if (!read.ok()) {
    fuzz::Check(read.error.rfind("fuzz.json: ", 0) == 0, "the message names the file");
    return 0;
  }
  model::NcduExportOptions options;
  options.diskSizes = read.info.diskUsage;
  const savedscan::ReadResult reread = ReadBytes(model::NcduExport(*read.root, options));
  fuzz::Check(reread.ok(), "a tree that opened opens again once exported");
  fuzz::Check(reread.root->folderCount == read.root->folderCount && reread.root->fileCount == read.root->fileCount &&
                  reread.root->name == read.root->name,
              "a tree exported again has the same folders and files");
  return 0;
}
