// TempTree on Windows: folders made and removed through the long-path form.
#include <windows.h>
#include <winioctl.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/TempTree.h"
#include "core/WideText.h"

namespace {

// Paths are stored plainly and get the long-path prefix from Long just before each system call,
// which lifts the MAX_PATH limit. Windows does not normalise prefixed paths, so they must be
// absolute and use backslashes; Path converts every "/" for that reason. The constructor and
// destructor share RemoveTree, so a tree starts empty and is cleared at the end.
std::u16string Long(const std::u16string& path) { return u"\\\\?\\" + path; }

}  // namespace

TempTree::TempTree() {
  // The process id keeps test processes running side by side apart, and the counter separates the
  // trees within one process.
  static int s_counter = 0;
  wchar_t temp[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
  if (length == 0) throw std::runtime_error("GetTempPathW");
  m_root = U(temp, length);
  // GetTempPathW ends its result with a backslash, and the name added below brings its own.
  if (m_root.back() == u'\\') m_root.pop_back();
  const std::wstring name = L"\\tallyra-scan-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(s_counter++);
  m_root += U(name.c_str());
  RemoveTree();  // a leftover of an earlier run
  if (!CreateDirectoryW(W(Long(m_root)), nullptr)) throw std::runtime_error("CreateDirectoryW");
}

TempTree::~TempTree() { RemoveTree(); }

// Without recursion: files go at once, folders after everything below them.
void TempTree::RemoveTree() {
  std::vector<std::u16string> folders{m_root};
  // Goes by index because the loop appends to `folders` while walking it, which would invalidate
  // iterators.
  for (size_t i = 0; i < folders.size(); ++i) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(W(Long(folders[i] + u"\\*")), &data);
    if (find == INVALID_HANDLE_VALUE) continue;
    do {
      const std::u16string name = U(data.cFileName);
      if (name == u"." || name == u"..") continue;
      const std::u16string path = folders[i] + u"\\" + name;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        folders.push_back(path);
      } else {
        // DeleteFileW refuses a read-only file, so the attributes are reset first.
        SetFileAttributesW(W(Long(path)), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(W(Long(path)));
      }
    } while (FindNextFileW(find, &data));
    FindClose(find);
  }
  // A folder is listed after its parent, so the reverse order empties parents first: root, a, b,
  // a\c is removed as a\c, b, a, root.
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) RemoveDirectoryW(W(Long(*it)));
}

std::u16string TempTree::Path(std::u16string_view relative) const {
  std::u16string path = m_root;
  if (!relative.empty()) path += u'\\';
  for (char16_t c : relative) path += c == u'/' ? u'\\' : c;
  return path;
}

void TempTree::Folder(std::u16string_view relative) {
  const std::u16string path = Path(relative);
  // Creates one prefix per separator, parents first, because CreateDirectoryW makes only the last
  // folder of a path.
  for (size_t cut = m_root.size() + 1; cut <= path.size(); ++cut) {
    if (cut == path.size() || path[cut] == u'\\') {
      if (!CreateDirectoryW(W(Long(path.substr(0, cut))), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        throw std::runtime_error("CreateDirectoryW");
    }
  }
}

void TempTree::File(std::u16string_view relative, uint64_t size) {
  const size_t slash = relative.rfind(u'/');
  if (slash != std::u16string_view::npos) Folder(relative.substr(0, slash));
  HANDLE file = CreateFileW(W(Long(Path(relative))), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("CreateFileW");
  DWORD returned = 0;
  DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);  // best effort
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  // SetEndOfFile cuts or extends at the file pointer, so the pointer moves first. The file was
  // marked sparse before that, so that a large size need not take up disk space.
  const bool ok = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
  CloseHandle(file);
  if (!ok) throw std::runtime_error("SetEndOfFile");
}

void TempTree::SetChanged(std::u16string_view relative, int64_t seconds) {
  // Backup semantics are required to open a folder, and the reparse-point flag opens a link itself
  // instead of its target.
  HANDLE handle = CreateFileW(W(Long(Path(relative))), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("CreateFileW (times)");
  // FILETIME counts 100 ns steps from 1601, so seconds are scaled by 10,000,000 and shifted to
  // 1970: 1 becomes 116444736010000000. Times before 1970 come out right too, as the unsigned sum
  // wraps back.
  const uint64_t ticks = static_cast<uint64_t>(seconds) * 10000000u + 116444736000000000ull;
  FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  const bool ok = SetFileTime(handle, nullptr, &time, &time);
  CloseHandle(handle);
  if (!ok) throw std::runtime_error("SetFileTime");
}

std::u16string TempTree::Chain(std::u16string_view relative, int depth, std::u16string_view name) {
  std::u16string deepest = Path(relative);
  for (int level = 0; level < depth; ++level) {
    deepest += u'\\';
    deepest += name;
    // Unlike Folder, this fails when a level already exists.
    if (!CreateDirectoryW(W(Long(deepest)), nullptr)) throw std::runtime_error("CreateDirectoryW (chain)");
  }
  return deepest;
}
