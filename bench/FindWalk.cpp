// find_walk: the plain baseline a scan of Tallyra is measured against. One
// thread walks a folder tree with FindFirstFileExW / FindNextFileW (basic
// information, large fetch) and nothing else: no identities, no nodes, no
// paths kept beyond the folders still to walk. Prints the entries met (".",
// ".." not counted), the folders listed, the files' total bytes and the time
// the walk took.
//
// Reparse points (junctions, folder links, mount points) are counted but not
// entered: a plain walk has no way to see a link that leads back up the tree.
// Usage: find_walk FOLDER
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

struct Tally {
  unsigned long long entries = 0;
  unsigned long long folders = 0;  // listed
  unsigned long long unreadable = 0;
  unsigned long long bytes = 0;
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

// Depth first with an explicit stack: as deep a tree as paths allow.
// Every folder on the stack ends in one separator.
Tally Walk(const std::wstring& top) {
  Tally tally;
  std::vector<std::wstring> stack{WithSeparator(top)};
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
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) stack.push_back(folder + data.cFileName + L'\\');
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
  if (argc != 2) {
    std::fprintf(stderr, "usage: find_walk FOLDER\n");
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
  const Tally tally = Walk(argv[1]);
  QueryPerformanceCounter(&end);
  const double seconds = static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
  std::printf("entries %llu folders %llu unreadable %llu bytes %llu seconds %.3f\n", tally.entries, tally.folders,
              tally.unreadable, tally.bytes, seconds);
  return tally.folders == 0 ? 1 : 0;
}
