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
// --handle lists each folder from its handle instead, as a scan that counts
// sizes on disk does (CreateFileW, then GetFileInformationByHandleEx with
// FileIdBothDirectoryInfo in 64 KiB batches), and adds up the allocation
// sizes too: the floor of that listing, next to the floor of this one.
// Usage: find_walk [--skip-reparse-points] [--handle] FOLDER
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
  unsigned long long allocated = 0;  // --handle only
  unsigned long long reparsePoints = 0;  // entered
  unsigned long long loops = 0;          // reparse points leading to a folder above them, not entered
};

// The folder with exactly one separator after it ("E:\" stays "E:\").
std::wstring WithSeparator(std::wstring folder) {
  if (folder.empty() || (folder.back() != L'\\' && folder.back() != L'/')) folder += L'\\';
  return folder;
}

// One entry as either listing tells it.
struct Entry {
  const wchar_t* name;
  size_t nameLength;
  DWORD attributes;
  unsigned long long size;
  unsigned long long allocated;
};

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

// Lists `folder` (ending in a separator) with FindFirstFileExW / FindNextFileW;
// false when it cannot be opened.
template <class OnEntry>
bool ListFound(const std::wstring& folder, OnEntry&& onEntry) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirst(folder, data);
  if (find == INVALID_HANDLE_VALUE) return false;
  do {
    onEntry(Entry{data.cFileName, std::wcslen(data.cFileName), data.dwFileAttributes,
                  (ULONGLONG{data.nFileSizeHigh} << 32) | data.nFileSizeLow, 0});
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return true;
}

// Lists `folder` from its handle, as the scan does when it counts sizes on disk.
template <class OnEntry>
bool ListFromHandle(const std::wstring& folder, OnEntry&& onEntry) {
  const auto open = [](const std::wstring& name) {
    return CreateFileW(name.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  };
  HANDLE handle = open(L"\\\\?\\" + folder);
  if (handle == INVALID_HANDLE_VALUE) handle = open(folder);
  if (handle == INVALID_HANDLE_VALUE) return false;
  constexpr DWORD kBufferBytes = 64 * 1024;
  static std::vector<ULONGLONG> buffer(kBufferBytes / sizeof(ULONGLONG));  // 8-byte aligned
  FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
  while (GetFileInformationByHandleEx(handle, kind, buffer.data(), kBufferBytes)) {
    kind = FileIdBothDirectoryInfo;
    for (const BYTE* at = reinterpret_cast<const BYTE*>(buffer.data());;) {
      const auto* info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
      onEntry(Entry{info->FileName, info->FileNameLength / sizeof(wchar_t), info->FileAttributes,
                    static_cast<ULONGLONG>(info->EndOfFile.QuadPart),
                    static_cast<ULONGLONG>(info->AllocationSize.QuadPart)});
      if (info->NextEntryOffset == 0) break;
      at += info->NextEntryOffset;
    }
  }
  CloseHandle(handle);
  return true;
}

bool IsDotOrDotDot(const Entry& entry) {
  return (entry.nameLength == 1 && entry.name[0] == L'.') ||
         (entry.nameLength == 2 && entry.name[0] == L'.' && entry.name[1] == L'.');
}

// Depth first with an explicit stack: as deep a tree as paths allow.
// Every folder on the stack ends in one separator.
Tally Walk(const std::wstring& top, bool enterReparsePoints, bool fromHandles) {
  Tally tally;
  std::vector<std::wstring> stack{WithSeparator(top)};
  Ancestry ancestry(stack.back().size());
  while (!stack.empty()) {
    const std::wstring folder = std::move(stack.back());
    stack.pop_back();
    const size_t below = stack.size();
    const auto onEntry = [&](const Entry& entry) {
      if (IsDotOrDotDot(entry)) return;
      ++tally.entries;
      if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) {
        std::wstring subfolder = folder;
        subfolder.append(entry.name, entry.nameLength);
        subfolder += L'\\';
        if (entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
          if (!enterReparsePoints) return;
          if (ancestry.LeadsUp(subfolder)) {
            ++tally.loops;
            return;
          }
          ++tally.reparsePoints;
        }
        stack.push_back(std::move(subfolder));
      } else {
        tally.bytes += entry.size;
        tally.allocated += entry.allocated;
      }
    };
    if (!(fromHandles ? ListFromHandle(folder, onEntry) : ListFound(folder, onEntry))) {
      ++tally.unreadable;
      continue;
    }
    ++tally.folders;
    // The first listed on top, so the walk keeps the listing's order.
    std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(below), stack.end());
  }
  return tally;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  bool skip = false;
  bool fromHandles = false;
  int at = 1;
  for (; at < argc - 1; ++at) {
    if (std::wcscmp(argv[at], L"--skip-reparse-points") == 0) {
      skip = true;
    } else if (std::wcscmp(argv[at], L"--handle") == 0) {
      fromHandles = true;
    } else {
      break;
    }
  }
  if (at != argc - 1) {
    std::fprintf(stderr, "usage: find_walk [--skip-reparse-points] [--handle] FOLDER\n");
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
  const Tally tally = Walk(argv[at], !skip, fromHandles);
  QueryPerformanceCounter(&end);
  const double seconds = static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
  std::printf(
      "entries %llu folders %llu unreadable %llu bytes %llu on disk %llu reparse points entered %llu, loops %llu "
      "seconds %.3f\n",
      tally.entries, tally.folders, tally.unreadable, tally.bytes, tally.allocated, tally.reparsePoints, tally.loops,
      seconds);
  return tally.folders == 0 ? 1 : 0;
}
