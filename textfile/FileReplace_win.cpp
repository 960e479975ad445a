// Safe replacement on Windows: CREATE_NEW for a name of our own, the data
// flushed before MoveFileExW replaces the old name in one step.
#include <windows.h>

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
  file.Close();
  // A file that is read-only, or that another program holds without sharing,
  // could not be replaced either: the open in place then fails with the
  // reason the user needs ("used by another process"), before anything is written.
  CScopedHandle writable(CreateFileW(W(path), GENERIC_WRITE | DELETE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
  if (writable) plan.way = ReplacePlan::Way::kReplace;
  return plan;
}

std::u16string CreateTemporaryBeside(const std::u16string& target, int& osError) {
  const std::u16string folder = FolderOf(target);
  static unsigned s_counter = 0;
  const unsigned seed = GetTickCount() ^ (GetCurrentProcessId() << 16);
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[64];
    std::snprintf(name, sizeof name, "~tallyra-report-%lu-%x.tmp", GetCurrentProcessId(), seed + ++s_counter);
    std::u16string path = folder;
    for (const char* c = name; *c != '\0'; ++c) path += static_cast<char16_t>(*c);
    CScopedHandle file(CreateFileW(W(path), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file) return path;
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
    osError = static_cast<int>(error);
    return {};
  }
  osError = ERROR_FILE_EXISTS;
  return {};
}

bool FolderTakesNoNewFiles(int osError) { return osError == ERROR_ACCESS_DENIED; }

bool MoveOver(const std::u16string& temporary, const std::u16string& target, int& osError) {
  if (MoveFileExW(W(temporary), W(target), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  osError = static_cast<int>(GetLastError());
  return false;
}

void RemoveFile(const std::u16string& path) { DeleteFileW(W(path)); }

}  // namespace filereplace
