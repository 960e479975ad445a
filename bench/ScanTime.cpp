// scan_time: the scan engine alone on the platform's directory search, without
// a window: how long a scan of a folder takes, what it found, and how many
// identities and volumes it looked up (each costs an open) and for how long.
// Usage: scan_time [--threads=N] [--disk] FOLDER   (--disk: also sizes on disk)
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <memory>
#include <string>

#include "core/WideText.h"
#include "scan/DirectorySearch.h"
#include "scan/FolderNode.h"

namespace {

using Clock = std::chrono::steady_clock;

// The platform's search, timing the identity lookups the scan asks for.
class TimedSearch final : public DirectorySearch {
 public:
  std::unique_ptr<DirectoryListing> Open(const std::u16string& path) override {
    m_inner->CountDiskUsage(CountsDiskUsage());  // what the scan asked of this search
    auto listing = m_inner->Open(path);
    // A failed open stays null instead of being wrapped, so the scan still sees the failure and
    // can ask LastError, which the inner search answers.
    if (!listing) return nullptr;
    // The listing keeps a reference to this search for its totals, so the search must outlive each
    // listing it hands out.
    return std::make_unique<TimedListing>(std::move(listing), *this);
  }
  int LastError() const override { return m_inner->LastError(); }
  FolderId IdentityOf(const std::u16string& path) override {
    const auto start = Clock::now();
    const FolderId id = m_inner->IdentityOf(path);
    m_byPath.Add(Clock::now() - start);
    return id;
  }
  // Timed apart from IdentityOf, so that completing an identity with its volume shows up as a cost
  // of its own.
  FolderId WithVolume(const FolderId& id, const std::u16string& path) override {
    const auto start = Clock::now();
    const FolderId whole = m_inner->WithVolume(id, path);
    m_volumes.Add(Clock::now() - start);
    return whole;
  }

  // Atomic because the scan may run several threads that add to the same totals. Times are summed
  // over the threads, so they can exceed the scan's own: four threads spending 0.5 s each give 2.0
  // s. Count and time are two separate updates, so a pair read during a scan may not match; main
  // reads them after Scan has returned.
  struct Lookups {
    std::atomic<unsigned long> count{0};
    std::atomic<long long> nanoseconds{0};
    void Add(Clock::duration took) {
      ++count;
      nanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(took).count();
    }
    double Seconds() const { return static_cast<double>(nanoseconds.load()) / 1e9; }
  };
  const Lookups& OfListings() const { return m_ofListings; }
  const Lookups& ByPath() const { return m_byPath; }
  const Lookups& Volumes() const { return m_volumes; }

 private:
  // Passes each call on to the wrapped listing and times only Identity. Timing Next as well would
  // add two clock reads per entry to the scan being measured.
  class TimedListing final : public DirectoryListing {
   public:
    TimedListing(std::unique_ptr<DirectoryListing> inner, TimedSearch& owner)
        : m_inner(std::move(inner)), m_owner(owner) {}
    Step Next(DirectoryEntry& entry) override { return m_inner->Next(entry); }
    uint64_t Allocated() const override { return m_inner->Allocated(); }
    int64_t Changed() const override { return m_inner->Changed(); }
    FolderId Identity() override {
      const auto start = Clock::now();
      const FolderId id = m_inner->Identity();
      // A nested class may reach the private members of the class around it, so the total needs no
      // public way to change it.
      m_owner.m_ofListings.Add(Clock::now() - start);
      return id;
    }
    int LastError() const override { return m_inner->LastError(); }

   private:
    std::unique_ptr<DirectoryListing> m_inner;
    TimedSearch& m_owner;
  };

  std::unique_ptr<DirectorySearch> m_inner = MakePlatformDirectorySearch();
  Lookups m_ofListings;
  Lookups m_byPath;
  Lookups m_volumes;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  ScanOptions options;
  options.ignoreErrors = true;
  const wchar_t* folder = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::wcsncmp(argv[i], L"--threads=", 10) == 0) {
      // The prefix is 10 characters long, so "--threads=8" leaves "8" to be read. Text without
      // leading digits gives 0.
      options.threads = static_cast<unsigned>(std::wcstoul(argv[i] + 10, nullptr, 10));
    } else if (std::wcscmp(argv[i], L"--disk") == 0) {
      options.diskUsage = true;
    } else {
      // Whatever is not a known option is taken as the folder, and the last one given wins.
      folder = argv[i];
    }
  }
  if (!folder) {
    std::fprintf(stderr, "usage: scan_time [--threads=N] [--disk] FOLDER\n");
    return 2;
  }
  // Declared outside the scan call because its totals are printed once the scan is over.
  TimedSearch search;
  FolderNode top;
  top.ResetForScan(U(folder));
  // The clock starts after the reset, so only the scan itself is timed.
  const auto start = Clock::now();
  if (top.Scan(options, search).end != ScanOutcome::End::kComplete) {
    std::fwprintf(stderr, L"scan_time: cannot read %ls\n", folder);
    return 1;
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf(
      "folders %u files %u bytes %llu on disk %llu seconds %.3f identities: of listings %lu (%.3f s), by path %lu (%.3f s), "
      "volumes %lu (%.3f s)\n",
      top.folderCount, top.fileCount, static_cast<unsigned long long>(top.totalSize),
      static_cast<unsigned long long>(top.totalDiskSize), seconds,
      search.OfListings().count.load(), search.OfListings().Seconds(), search.ByPath().count.load(),
      search.ByPath().Seconds(), search.Volumes().count.load(), search.Volumes().Seconds());
  return 0;
}
