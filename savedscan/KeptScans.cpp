/*
 * Stores each scan as its own file and thins out old ones, with the file names as the only index:
 * FileName writes key, UTC time and serial, and TimeOfName reads the time back. List turns the
 * folder's contents into a newest-first list, on which listing, trimming, forgetting and the
 * search for an earlier scan build. KeepScan writes first and trims afterwards, so a failed write
 * costs no old scan. Changing the key or the name layout would cut off files already kept.
 */
#include "savedscan/KeptScans.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "core/Text.h"
#include "savedscan/SavedScan.h"

namespace savedscan {
namespace {

namespace fs = std::filesystem;
constexpr std::u16string_view kExtension = u".tallyscan";

fs::path FsPath(const std::u16string& path) {
#ifdef _WIN32
  return fs::path(std::wstring(path.begin(), path.end()));
#else
  return fs::path(text::ToUtf8(path));
#endif
}

std::u16string FromFsPath(const fs::path& path) {
#ifdef _WIN32
  const std::wstring& native = path.native();
  return std::u16string(native.begin(), native.end());
#else
  return text::FromUtf8(path.native());
#endif
}

// 16 hex digits of the FNV-1a hash of the folder's path: the files of one folder share them.
std::u16string FolderKey(const std::u16string& folder) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (const char16_t unit : folder) {
    hash = (hash ^ (unit & 0xFF)) * 0x100000001b3ull;
    hash = (hash ^ (unit >> 8)) * 0x100000001b3ull;
  }
  std::u16string key;
  // Highest digit first with leading zeros kept, so the key is always 16 long, as the fixed
  // positions in TimeOfName need.
  for (int shift = 60; shift >= 0; shift -= 4) key += u"0123456789abcdef"[(hash >> shift) & 15];
  return key;
}

// KEY-YYYYMMDDTHHMMSSZ[-N].tallyscan, the time in UTC.
std::u16string FileName(const std::u16string& key, int64_t time, int serial) {
  const std::time_t seconds = static_cast<std::time_t>(time);
  std::tm utc{};
#ifdef _WIN32
  gmtime_s(&utc, &seconds);
#else
  gmtime_r(&seconds, &utc);
#endif
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  // Appended piece by piece: GCC 12 takes u"-" + ... for an overlapping copy in Release builds.
  std::u16string name = key;
  name += u'-';
  name += text::FromAscii(stamp);
  // Serial 0 adds nothing; time 0 with serial 2 gives KEY-19700101T000000Z-2.tallyscan.
  if (serial > 0) {
    name += u'-';
    name += text::Decimal(static_cast<uint64_t>(serial));
  }
  name += kExtension;
  return name;
}

// The time in a kept scan's name, or -1 when it is no kept scan's name.
int64_t TimeOfName(std::u16string_view name) {
  if (name.size() < 16 + 1 + 16 + kExtension.size() || !name.ends_with(kExtension) || name[16] != u'-') return -1;
  int fields[6];
  // The key fills 0 to 15 and a dash 16; the year starts at 17, and the T at 25 is skipped. The
  // length check above keeps these reads inside the name.
  const size_t starts[6] = {17, 21, 23, 26, 28, 30};
  const size_t widths[6] = {4, 2, 2, 2, 2, 2};
  for (int i = 0; i < 6; ++i) {
    int value = 0;
    for (size_t j = 0; j < widths[i]; ++j) {
      const char16_t digit = name[starts[i] + j];
      if (digit < u'0' || digit > u'9') return -1;
      value = value * 10 + (digit - u'0');
    }
    fields[i] = value;
  }
  // Days since 1970 by the civil calendar, so no time zone takes part.
  const int y = fields[0] - (fields[1] <= 2 ? 1 : 0);
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  // Years are counted from March, so a leap day comes last. 1970-01-01 gives y 1969, era 4, yoe
  // 369, mp 10, doy 306, doe 135080, and 4 * 146097 + 135080 - 719468 = 0 days.
  const int mp = (fields[1] + 9) % 12;
  const int doy = (153 * mp + 2) / 5 + fields[2] - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const int64_t days = static_cast<int64_t>(era) * 146097 + doe - 719468;
  return days * 86400 + fields[3] * 3600 + fields[4] * 60 + fields[5];
}

// Every kept scan in the folder (of one folder's key, or all), newest first;
// scans of one second in the order of their serial.
std::vector<KeptScan> List(const std::u16string& keepFolder, const std::u16string& key) {
  std::vector<std::pair<std::u16string, KeptScan>> found;
  std::error_code error;
  // A missing folder sets error at once, so the loop does not run; an error midway ends it with
  // what was found.
  for (fs::directory_iterator it(FsPath(keepFolder), error), end; !error && it != end; it.increment(error)) {
    const std::u16string name = FromFsPath(it->path().filename());
    const int64_t time = TimeOfName(name);
    if (time < 0 || (!key.empty() && !name.starts_with(key))) continue;
    std::error_code sizeError;
    const uintmax_t bytes = it->file_size(sizeError);
    if (sizeError) continue;
    // Newest first by the name's time, then its serial (a longer name after a shorter one).
    found.push_back({name.substr(17), KeptScan{FromFsPath(it->path()), time, static_cast<uint64_t>(bytes)}});
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    if (a.second.madeAt != b.second.madeAt) return a.second.madeAt > b.second.madeAt;
    // Longer means a higher serial: -10 must come before -9, which comparing text alone would
    // reverse.
    if (a.first.size() != b.first.size()) return a.first.size() > b.first.size();
    return a.first > b.first;
  });
  std::vector<KeptScan> scans;
  scans.reserve(found.size());
  for (auto& entry : found) scans.push_back(std::move(entry.second));
  return scans;
}

}  // namespace

std::vector<KeptScan> ListKeptScans(const std::u16string& keepFolder, const std::u16string& scannedFolder) {
  return List(keepFolder, scannedFolder.empty() ? std::u16string() : FolderKey(scannedFolder));
}

KeepResult KeepScan(const std::u16string& keepFolder, const FolderNode& root, const ScanInfo& info,
                    const KeepLimits& limits) {
  KeepResult result;
  std::error_code error;
  fs::create_directories(FsPath(keepFolder), error);
  if (error) {
    result.error = "cannot make the folder \"" + Shown(keepFolder) + "\": " + error.message();
    return result;
  }
  const std::u16string key = FolderKey(root.Path());
  std::u16string path;
  for (int serial = 0;; ++serial) {
    path = keepFolder;
    AppendName(path, FileName(key, info.scannedAt, serial));
    // A second scan of the same folder and second takes the next serial instead of overwriting. On
    // an error exists gives false, so the loop ends.
    if (!fs::exists(FsPath(path), error)) break;
  }
  SaveOptions options;
  options.info = info;
  options.files = false;
  const linesfile::WriteResult written = SaveScanFile(path, root, options);
  if (!written.ok) {
    result.error = "cannot keep the scan as \"" + Shown(path) + "\": " +
                   (written.osError != 0 ? std::strerror(written.osError) : "unknown error");
    return result;
  }
  result.ok = true;
  result.path = path;

  const auto remove = [&](const KeptScan& scan) {
    std::error_code removeError;
    // A file already gone is no error: its bytes are taken off the total, but it is not listed in
    // removed.
    if (fs::remove(FsPath(scan.path), removeError)) result.removed.push_back(scan.path);
    return !removeError;
  };
  const std::vector<KeptScan> mine = List(keepFolder, key);
  for (size_t i = 0; i < mine.size(); ++i) {
    // The new scan can stand past the limit when its scannedAt is older than the others', so it is
    // spared by path.
    if (i >= limits.perFolder && mine[i].path != path) remove(mine[i]);
  }
  const std::vector<KeptScan> all = List(keepFolder, u"");
  uint64_t bytes = 0;
  for (const KeptScan& scan : all) bytes += scan.bytes;
  // Goes from the oldest up: sizes 300, 200, 100 (newest first) with a limit of 500 lose just the
  // 100. A file that cannot be removed still counts, so the next newer one is tried.
  for (size_t i = all.size(); i-- > 0 && bytes > limits.totalBytes;) {
    if (all[i].path == path) continue;
    if (remove(all[i])) bytes -= all[i].bytes;
  }
  return result;
}

size_t ForgetKeptScans(const std::u16string& keepFolder) {
  size_t left = 0;
  for (const KeptScan& scan : List(keepFolder, u"")) {
    std::error_code error;
    if (!fs::remove(FsPath(scan.path), error)) ++left;
  }
  return left;
}

std::u16string NewestKeptBefore(const std::u16string& keepFolder, const std::u16string& scannedFolder, int64_t before) {
  for (const KeptScan& scan : ListKeptScans(keepFolder, scannedFolder)) {
    // Strictly earlier: of scans made at 100 and 200, a before of 200 gives the one at 100.
    if (scan.madeAt < before) return scan.path;
  }
  return {};
}

}  // namespace savedscan
