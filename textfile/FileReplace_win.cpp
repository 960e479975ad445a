// Safe replacement on Windows: CREATE_NEW for a name of our own, written
// through that handle and flushed before ReplaceFileW puts it in the old
// file's place (MoveFileExW for a new name).
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "core/WideText.h"
#include "textfile/FileReplace.h"

namespace filereplace {
namespace {

// Closes a kernel handle when it goes (INVALID_HANDLE_VALUE and null are no handle).
class CScopedHandle {
 public:
  explicit CScopedHandle(HANDLE handle) noexcept : m_handle(handle) {}
  ~CScopedHandle() { Close(); }
  void Close() noexcept {
    if (*this) CloseHandle(m_handle);
    m_handle = nullptr;
  }
  CScopedHandle(const CScopedHandle&) = delete;
  CScopedHandle& operator=(const CScopedHandle&) = delete;
  HANDLE Get() const noexcept { return m_handle; }
  explicit operator bool() const noexcept { return m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE; }

 private:
  HANDLE m_handle;
};

std::u16string FolderOf(const std::u16string& path) {
  const size_t separator = path.find_last_of(u"\\/");
  if (separator != std::u16string::npos) return path.substr(0, separator + 1);
  // "C:report.txt" lies in the drive's current folder.
  return path.size() >= 2 && path[1] == u':' ? path.substr(0, 2) : std::u16string();
}

// The path a handle's file has, links resolved: "\\?\C:\..." or "\\?\UNC\...".
std::u16string FinalPath(HANDLE file) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetFinalPathNameByHandleW(file, buffer.data(), static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED);
    if (length == 0) return {};
    if (length < buffer.size()) return std::u16string(buffer.begin(), buffer.begin() + length);
    buffer.resize(length + 1);
  }
}

// A C stream over a kernel handle, which it then owns; null (and the handle
// closed) on failure.
std::FILE* StreamOf(HANDLE handle, int& osError) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    osError = ERROR_TOO_MANY_OPEN_FILES;
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* stream = _fdopen(fd, "wb");
  if (stream == nullptr) {
    osError = ERROR_NOT_ENOUGH_MEMORY;
    _close(fd);
  }
  return stream;
}

// The name beside the temporary file that the old file has while it is being replaced.
std::u16string BackupName(const std::u16string& temporary) { return temporary.substr(0, temporary.size() - 4) + u".old"; }

}  // namespace

ReplacePlan PlanReplace(const std::u16string& path) {
  ReplacePlan plan{ReplacePlan::Way::kInPlace, path};
  if (path.empty()) return plan;
  // No access asked: this only looks at what the name is, and cannot collide
  // with another program's sharing.
  CScopedHandle file(CreateFileW(W(path), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file) {
    if (GetLastError() == ERROR_FILE_NOT_FOUND) plan.way = ReplacePlan::Way::kReplace;  // a new file
    return plan;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(file.Get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(file.Get(), &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return plan;
  }
  // A link is replaced in the file it leads to, and stays a link.
  const std::u16string target = FinalPath(file.Get());
  if (target.empty()) return plan;
  file.Close();
  // A file that is read-only, or that another program holds without sharing,
  // could not be replaced either: the open in place then fails with the
  // reason the user needs ("used by another process"), before anything is written.
  CScopedHandle writable(CreateFileW(W(target), GENERIC_WRITE | DELETE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
  if (writable) {
    plan.way = ReplacePlan::Way::kReplace;
    plan.target = target;
    plan.exists = true;
  }
  return plan;
}

Temporary CreateTemporaryBeside(const std::u16string& target, int& osError) {
  const std::u16string folder = FolderOf(target);
  static unsigned s_counter = 0;
  const unsigned seed = GetTickCount() ^ (GetCurrentProcessId() << 16);
  // ReplaceFileW is meant to keep these, but not every implementation does.
  constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  const DWORD old = GetFileAttributesW(W(target));
  const DWORD attributes = old == INVALID_FILE_ATTRIBUTES || (old & kKept) == 0 ? FILE_ATTRIBUTE_NORMAL : old & kKept;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[64];
    std::snprintf(name, sizeof name, "~tallyra-report-%lu-%x.tmp", GetCurrentProcessId(), seed + ++s_counter);
    std::u16string path = folder;
    for (const char* c = name; *c != '\0'; ++c) path += static_cast<char16_t>(*c);
    // No sharing: nothing else writes, renames or removes it while it is ours.
    const HANDLE file = CreateFileW(W(path), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      std::FILE* stream = StreamOf(file, osError);
      if (stream == nullptr) {
        DeleteFileW(W(path));
        return {};
      }
      return {path, stream};
    }
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
    osError = static_cast<int>(error);
    return {};
  }
  osError = ERROR_FILE_EXISTS;
  return {};
}

bool FolderTakesNoNewFiles(int osError) { return osError == ERROR_ACCESS_DENIED; }

std::FILE* OpenInPlace(const std::u16string& path, const ReplacePlan& /*plan*/, int& osError) {
  _doserrno = 0;
  std::FILE* stream = _wfopen(W(path), L"wb");
  if (stream == nullptr) osError = _doserrno != 0 ? static_cast<int>(_doserrno) : ERROR_OPEN_FAILED;
  return stream;
}

bool MoveOver(const Temporary& temporary, const ReplacePlan& plan, int& osError) {
  if (!plan.exists) {
    if (MoveFileExW(W(temporary.path), W(plan.target), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    osError = static_cast<int>(GetLastError());
    return false;
  }
  // The old file's security and attributes stay; without a backup name a
  // failure half way could leave it under a name nobody knows.
  const std::u16string backup = BackupName(temporary.path);
  if (ReplaceFileW(W(plan.target), W(temporary.path), W(backup), REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
    DeleteFileW(W(backup));
    return true;
  }
  osError = static_cast<int>(GetLastError());
  // The new file could not take the name after the old one left it: the old one goes back.
  if (osError == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) MoveFileExW(W(backup), W(plan.target), MOVEFILE_WRITE_THROUGH);
  return false;
}

void RemoveFile(const std::u16string& path) { DeleteFileW(W(path)); }

}  // namespace filereplace
