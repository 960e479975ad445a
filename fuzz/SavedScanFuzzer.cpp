// libFuzzer target: the saved-scan reader. The first byte picks whether the
// rest is a whole file (magic, version, compressed body) or a body this target
// compresses itself, so that the fuzzer reaches the records past zlib's
// checksum. A file either opens as a whole tree, which saved again opens the
// same, or is refused with a message; it never crashes or hangs.
#include <zlib.h>

#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "savedscan/SavedScan.h"

namespace {

savedscan::ReadResult ReadBytes(const std::string& bytes) {
  size_t at = 0;
  return savedscan::ReadSavedScan(
      [&](char* buffer, size_t capacity) -> std::ptrdiff_t {
        const size_t n = std::min(capacity, bytes.size() - at);
        std::copy_n(bytes.data() + at, n, buffer);
        at += n;
        return static_cast<std::ptrdiff_t>(n);
      },
      u"fuzz.tallyscan");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string file;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if ((data[0] & 1) != 0) {
    file = std::string(savedscan::kMagic) + '\x01' + '\x00';
    uLongf bound = compressBound(static_cast<uLong>(rest.size()));
    std::string body(bound, '\0');
    if (compress2(reinterpret_cast<Bytef*>(body.data()), &bound, reinterpret_cast<const Bytef*>(rest.data()),
                  static_cast<uLong>(rest.size()), 1) != Z_OK) {
      return 0;
    }
    file += body.substr(0, bound);
  } else {
    file = rest;
  }
  const savedscan::ReadResult read = ReadBytes(file);
  fuzz::Check(read.ok() == read.error.empty(), "a tree or a message, never both or neither");
  if (!read.ok()) {
    fuzz::Check(read.error.rfind("fuzz.tallyscan: ", 0) == 0, "the message names the file");
    return 0;
  }
  savedscan::SaveOptions options;
  options.info = read.info;
  options.files = read.info.hasFiles;
  std::string again;
  savedscan::WriteSavedScan(*read.root, options, [&again](std::string_view piece) {
    again += piece;
    return true;
  });
  const savedscan::ReadResult reread = ReadBytes(again);
  fuzz::Check(reread.ok(), "a tree that opened opens again once saved");
  fuzz::Check(reread.root->folderCount == read.root->folderCount && reread.root->fileCount == read.root->fileCount &&
                  reread.root->totalSize == read.root->totalSize &&
                  reread.root->totalDiskSize == read.root->totalDiskSize &&
                  reread.root->hasError == read.root->hasError && reread.info.folder == read.info.folder,
              "a tree saved again is the same tree");
  return 0;
}
