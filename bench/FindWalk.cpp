// find_walk: the plain baseline a scan of Tallyra is measured against. One
// thread walks a folder tree with FindFirstFileExW / FindNextFileW (basic
// information, large fetch) and nothing else: no nodes, no paths kept beyond
// the folders still to walk and the identities asked for. Prints the entries
// met (".", ".." not counted), the folders listed, the files' total bytes, the
// reparse points entered and the time the walk took.
//
// Reparse points (junctions, folder links, mount points; under Wine a Unix
// link to a folder) are entered as the scan enters them, and only they are
// checked for leading back up the tree, the way the scan checks them: the
// reparse point's identity against each folder above it, each of those looked
// up once, when first compared. So the walk reads what the scan must read.
// --skip-reparse-points counts them without entering them.
// Usage: find_walk [--skip-reparse-points] FOLDER
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cwchar>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

struct Tally {
  unsigned long long entries = 0;
  unsigned long long folders = 0;  // listed
  unsigned long long unreadable = 0;
  unsigned long long bytes = 0;
  unsigned long long reparsePoints = 0;  // entered
  unsigned long long loops = 0;          // reparse points leading to a folder above them, not entered
};

bool IsDotOrDotDot(const wchar_t* name) { return std::wcscmp(name, L".") == 0 || std::wcscmp(name, L"..") == 0; }

// The folder with exactly one separator after it ("E:\" stays "E:\").
std::wstring WithSeparator(std::wstring folder) {
  if (folder.empty() || (folder.back() != L'\\' && folder.back() != L'/')) folder += L'\\';
  return folder;
}

HANDLE FindFirst(const std::wstring& folder, WIN32_FIND_DATAW& data) {
  // The long form first (paths over 260 characters), the plain one for what has none.
  HANDLE find = FindFirstFileExW((L"\\\\?\\" + folder + L"*.*").c_str(), FindExInfoBasic, &data,
                                 FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find != INVALID_HANDLE_VALUE) return find;
  return FindFirstFileExW((folder + L"*.*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                          FIND_FIRST_EX_LARGE_FETCH);
}

// A folder's file index (0: unknown), and its volume serial when asked: the
// cheapest identity there is, the index from the open handle alone.
struct Identity {
  unsigned long long index = 0;
  unsigned long volume = 0;
};

Identity IdentityOf(const std::wstring& folder, bool withVolume) {
  using QueryFn = LONG(WINAPI*)(HANDLE, void*, void*, ULONG, int);
  static const auto query = reinterpret_cast<QueryFn>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationFile")));
  HANDLE handle = CreateFileW((L"\\\\?\\" + folder).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  Identity id;
  if (handle == INVALID_HANDLE_VALUE) return id;
  if (withVolume) {
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(handle, &info)) {
      id.index = (ULONGLONG{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
      id.volume = info.dwVolumeSerialNumber;
    }
  } else {
    struct {
      void* pointer;
      ULONG_PTR information;
    } status{};
    LARGE_INTEGER index{};
    if (query && query(handle, &status, &index, sizeof index, 6 /* FileInternalInformation */) >= 0) {
      id.index = static_cast<unsigned long long>(index.QuadPart);
    }
  }
  CloseHandle(handle);
  return id;
}

// Whether the reparse point `folder` leads to one of the folders above it
// (those from `top` down), as the scan tells: indexes first, looked up once per
// folder; volumes only where two indexes match.
class Ancestry {
 public:
  explicit Ancestry(size_t topLength) : m_topLength(topLength) {}

  bool LeadsUp(const std::wstring& folder) {
    Identity own = IdentityOf(folder, false);
    if (own.index == 0) return false;
    // Every folder above it: each prefix ending in a separator, from the top down.
    for (size_t end = m_topLength; end < folder.size(); end = folder.find(L'\\', end) + 1) {
      const std::wstring above = folder.substr(0, end);
      Known& known = m_known[above];
      if (!known.index.index) known.index = IdentityOf(above, false);
      if (known.index.index != own.index) continue;
      if (!known.withVolume.index) known.withVolume = IdentityOf(above, true);
      if (!own.volume) own = IdentityOf(folder, true);
      if (known.withVolume.index == own.index && known.withVolume.volume == own.volume) return true;
    }
    return false;
  }

 private:
  struct Known {
    Identity index;
    Identity withVolume;
  };
  const size_t m_topLength;
  std::unordered_map<std::wstring, Known> m_known;
};

// Depth first with an explicit stack: as deep a tree as paths allow.
// Every folder on the stack ends in one separator.
Tally Walk(const std::wstring& top, bool enterReparsePoints) {
  Tally tally;
  std::vector<std::wstring> stack{WithSeparator(top)};
  Ancestry ancestry(stack.back().size());
  WIN32_FIND_DATAW data;
  while (!stack.empty()) {
    const std::wstring folder = std::move(stack.back());
    stack.pop_back();
    HANDLE find = FindFirst(folder, data);
    if (find == INVALID_HANDLE_VALUE) {
      ++tally.unreadable;
      continue;
    }
    ++tally.folders;
    const size_t below = stack.size();
    do {
      if (IsDotOrDotDot(data.cFileName)) continue;
      ++tally.entries;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        std::wstring subfolder = folder + data.cFileName + L'\\';
        if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
          if (!enterReparsePoints) continue;
          if (ancestry.LeadsUp(subfolder)) {
            ++tally.loops;
            continue;
          }
          ++tally.reparsePoints;
        }
        stack.push_back(std::move(subfolder));
      } else {
        tally.bytes += (ULONGLONG{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
      }
    } while (FindNextFileW(find, &data));
    FindClose(find);
    // The first listed on top, so the walk keeps the listing's order.
    std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(below), stack.end());
  }
  return tally;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const bool skip = argc == 3 && std::wcscmp(argv[1], L"--skip-reparse-points") == 0;
  if (argc != 2 && !skip) {
    std::fprintf(stderr, "usage: find_walk [--skip-reparse-points] FOLDER\n");
    return 2;
  }
#ifndef _WIN64
  // A 32-bit walk would otherwise see SysWOW64 for System32, as a 32-bit scan would not.
  PVOID redirection = nullptr;
  Wow64DisableWow64FsRedirection(&redirection);
#endif
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  const Tally tally = Walk(argv[argc - 1], !skip);
  QueryPerformanceCounter(&end);
  const double seconds = static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
  std::printf("entries %llu folders %llu unreadable %llu bytes %llu reparse points entered %llu, loops %llu seconds %.3f\n",
              tally.entries, tally.folders, tally.unreadable, tally.bytes, tally.reparsePoints, tally.loops, seconds);
  return tally.folders == 0 ? 1 : 0;
}
