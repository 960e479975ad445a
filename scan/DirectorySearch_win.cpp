// Win32 directory search: FindFirstFileExW / FindNextFileW over the long-path
// form of a folder's pattern first and its plain form second.
//
// Why it looks the way it does:
// - FindExInfoBasic skips the short name and FIND_FIRST_EX_LARGE_FETCH asks for
//   bigger batches: the scan reads only the attributes, size, last write time and name;
// - a folder's identity (volume serial + file index of a handle opened with
//   backup semantics, following junctions and links) lets the scan see a
//   folder that is its own ancestor; it costs an open, so it is looked up only
//   when asked, and the scan asks only where a reparse point is entered. The
//   index comes alone (FileInternalInformation: no cost beyond the open); the
//   volume serial, which under Wine costs four opens (a round trip to its
//   mount manager), is read only for two folders whose indexes match. Only
//   a reparse point (junction, folder link, mounted folder) can lead back up
//   the tree; Wine lists a Unix symbolic link to a folder, and a Unix mount
//   point, as one too;
// - entries carry no identity. A listing read from a folder handle
//   (GetFileInformationByHandleEx with FileIdBothDirectoryInfo) has file ids,
//   but an id means nothing without its volume's serial, and under Wine asking
//   a handle for it (GetFileInformationByHandle, FileIdInfo) costs about twice
//   a whole listing, per folder; the listing itself costs the same as this one;
// - the scanned folder's path is opened as the disk spells it: the program
//   upper-cases a folder from its command line, and Wine would otherwise look
//   each of its names up case-insensitively, by reading the parent folder, on
//   every open below it;
// - counting disk usage, a folder is listed from its handle instead
//   (GetFileInformationByHandleEx with FileIdBothDirectoryInfo), which tells
//   each entry's allocation size and file id. The ids come without their
//   volume (reading it per folder would cost twice the listing under Wine):
//   the scan compares ids only within the part of the tree reached without a
//   reparse point, which is one volume. Measured under Wine 8 in one bare walk
//   of Z:\usr, this listing costs what FindFirstFileExW does; the classes
//   without short names (FileFullDirectoryInfo, and ntdll's
//   FileIdFullDirectoryInformation) and opens relative to the parent's handle
//   were no faster there, and FileIdExtdDirectoryInfo is refused, so the class
//   every Windows since Vista answers stays; what the scan paid on top was a
//   64 KiB buffer allocated per folder (see BatchBuffer);
// - a 32-bit process would otherwise be shown SysWOW64 for System32, so the
//   search turns WOW64 file-system redirection off around each open, on
//   whichever of the scan's threads opens.
#include <windows.h>

#include <cstdint>
#include <cwchar>
#include <memory>
#include <mutex>

#include "core/WideText.h"
#include "scan/DirectorySearch.h"
#include "scan/DiskSpelling_win.h"

namespace {

constexpr char16_t kLongPathPrefix[] = u"\\\\?\\";

// Turns WOW64 file-system redirection off for this thread while it lives,
// around every call that opens by path (a listing, an identity): any of the
// scan's threads may open, and a thread must get redirection back before it
// does anything else (loading a system DLL, say). The functions are looked up
// once, at run time: only WOW64 processes need them.
class Wow64RedirectionOff {
 public:
  Wow64RedirectionOff() {
#ifndef _WIN64
    const Functions& functions = Lookup();
    m_revert = functions.revert;
    m_active = functions.disable && m_revert && functions.disable(&m_oldValue);
#endif
  }
  ~Wow64RedirectionOff() {
    if (m_active) m_revert(m_oldValue);
  }
  Wow64RedirectionOff(const Wow64RedirectionOff&) = delete;
  Wow64RedirectionOff& operator=(const Wow64RedirectionOff&) = delete;

 private:
  using DisableFn = BOOL(WINAPI*)(PVOID*);
  using RevertFn = BOOL(WINAPI*)(PVOID);
  struct Functions {
    DisableFn disable = nullptr;
    RevertFn revert = nullptr;
  };
  [[maybe_unused]] static const Functions& Lookup() {
    static const Functions functions = [] {
      Functions found;
      if (HMODULE kernel = GetModuleHandleW(L"kernel32.dll")) {
        found.disable = reinterpret_cast<DisableFn>(
            reinterpret_cast<void (*)()>(GetProcAddress(kernel, "Wow64DisableWow64FsRedirection")));
        found.revert = reinterpret_cast<RevertFn>(
            reinterpret_cast<void (*)()>(GetProcAddress(kernel, "Wow64RevertWow64FsRedirection")));
      }
      return found;
    }();
    return functions;
  }

  PVOID m_oldValue = nullptr;
  RevertFn m_revert = nullptr;
  bool m_active = false;
};

// Volume serial and file index, both read from the handle.
FolderId IdentityOf(HANDLE folder) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(folder, &info)) return FolderId{};
  const uint64_t index = (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  // Some network redirectors report 0 for every file: that tells nothing.
  return index == 0 ? FolderId{} : FolderId{info.dwVolumeSerialNumber, index, true};
}

// The file index alone (NtQueryInformationFile, FileInternalInformation: the
// index GetFileInformationByHandle tells), the volume left unread; where ntdll
// has no such call, the whole identity.
FolderId IndexOf(HANDLE folder) {
  using QueryFn = LONG(WINAPI*)(HANDLE, void* status, void* information, ULONG length, int informationClass);
  static const auto query = reinterpret_cast<QueryFn>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationFile")));
  constexpr int kFileInternalInformation = 6;
  if (!query) return IdentityOf(folder);
  struct {
    void* pointer;
    ULONG_PTR information;
  } status{};
  LARGE_INTEGER index{};
  if (query(folder, &status, &index, sizeof index, kFileInternalInformation) < 0) return IdentityOf(folder);
  if (index.QuadPart == 0) return FolderId{};
  FolderId id{0, static_cast<uint64_t>(index.QuadPart), true};
  id.volumeUnread = true;
  return id;
}

// The folder's identity through a handle opened with backup semantics
// (following junctions and links): its index, or with `withVolume` also its
// volume serial, which under Wine costs a round trip to its mount manager,
// about four times the open.
FolderId IdentityOf(const std::u16string& folder, bool withVolume) {
  HANDLE handle = CreateFileW(W(folder), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return FolderId{};
  const FolderId id = withVolume ? IdentityOf(handle) : IndexOf(handle);
  CloseHandle(handle);
  return id;
}

// A file time (100 ns steps since 1601) as seconds since 1970; 0 stays unknown.
int64_t UnixSeconds(uint64_t fileTime) {
  constexpr uint64_t k1970 = 116444736000000000ull;
  if (fileTime == 0) return 0;
  return fileTime >= k1970 ? static_cast<int64_t>((fileTime - k1970) / 10000000u)
                           : -static_cast<int64_t>((k1970 - fileTime + 9999999u) / 10000000u);
}

HANDLE FindFirst(const std::u16string& pattern, WIN32_FIND_DATAW& data) {
  return FindFirstFileExW(W(pattern), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                          FIND_FIRST_EX_LARGE_FETCH);
}

class WinListing final : public DirectoryListing {
 public:
  WinListing(HANDLE find, const WIN32_FIND_DATAW& first, std::u16string folder)
      : m_find(find), m_data(first), m_folder(std::move(folder)) {}
  ~WinListing() override { Close(); }

  Step Next(DirectoryEntry& entry) override {
    if (m_pending) {
      m_pending = false;
    } else if (!FindNextFileW(m_find, &m_data)) {
      const DWORD error = GetLastError();
      // Ended: the scan keeps a listing until its subfolders are open, which
      // by path need nothing of it.
      Close();
      if (error == ERROR_NO_MORE_FILES) return Step::kEnd;
      m_error = static_cast<int>(error);
      return Step::kError;
    }
    entry.name = std::u16string_view(reinterpret_cast<const char16_t*>(m_data.cFileName), std::wcslen(m_data.cFileName));
    entry.isDirectory = (m_data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entry.size = (uint64_t{m_data.nFileSizeHigh} << 32) | m_data.nFileSizeLow;
    entry.changed =
        UnixSeconds((uint64_t{m_data.ftLastWriteTime.dwHighDateTime} << 32) | m_data.ftLastWriteTime.dwLowDateTime);
    entry.mayLeadBack = entry.isDirectory && (m_data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    entry.isLink = entry.mayLeadBack;
    return Step::kEntry;
  }

  FolderId Identity() override {
    if (!m_idLooked) {
      const Wow64RedirectionOff redirectionOff;
      m_id = IdentityOf(m_folder, false);
      m_idLooked = true;
    }
    return m_id;
  }
  int LastError() const override { return m_error; }

 private:
  void Close() {
    if (m_find != INVALID_HANDLE_VALUE) FindClose(m_find);
    m_find = INVALID_HANDLE_VALUE;
  }

  HANDLE m_find;
  WIN32_FIND_DATAW m_data;
  std::u16string m_folder;  // the form the search opened
  FolderId m_id;
  bool m_idLooked = false;
  bool m_pending = true;
  int m_error = 0;
};

// The buffer a handle listing reads its batches into, kept for the next
// listing of the same thread: under Wine a block this large costs about 80 us
// to allocate and free (a bare walk of 17,634 folders: 7.4 s with one buffer,
// 8.8 s with one per folder, on one thread; more with several), so each
// thread keeps one spare instead.
class BatchBuffer {
 public:
  static constexpr DWORD kBytes = 64 * 1024;
  using Pointer = std::unique_ptr<std::uint64_t[]>;  // 8-byte aligned, as the records need

  static Pointer Take() {
    if (t_spare) return std::move(t_spare);
    return std::make_unique_for_overwrite<std::uint64_t[]>(kBytes / sizeof(std::uint64_t));
  }
  // Kept as this thread's spare unless it has one.
  static void GiveBack(Pointer buffer) {
    if (buffer && !t_spare) t_spare = std::move(buffer);
  }

 private:
  static thread_local Pointer t_spare;
};

thread_local BatchBuffer::Pointer BatchBuffer::t_spare;

// A listing read from the folder's handle, for disk usage: allocation sizes and
// file ids come with the entries, the ids without their volume. The link
// count does not come, so every file is told apart by its id (links 0).
class WinDiskUsageListing final : public DirectoryListing {
 public:
  explicit WinDiskUsageListing(HANDLE folder) : m_folder(folder) {}
  ~WinDiskUsageListing() override { Close(); }

  // Reads the first batch; false when nothing could be read (LastError() tells why).
  bool Start() { return Fill(FileIdBothDirectoryRestartInfo); }

  Step Next(DirectoryEntry& entry) override {
    if (m_at == nullptr) {
      if (m_folder == INVALID_HANDLE_VALUE || !Fill(FileIdBothDirectoryInfo)) {
        Close();
        return m_error == 0 ? Step::kEnd : Step::kError;
      }
    }
    const auto* info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(m_at);
    m_at = info->NextEntryOffset == 0 ? nullptr : m_at + info->NextEntryOffset;
    entry.name = std::u16string_view(reinterpret_cast<const char16_t*>(info->FileName), info->FileNameLength / 2);
    entry.isDirectory = (info->FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entry.size = static_cast<uint64_t>(info->EndOfFile.QuadPart);
    entry.allocated = static_cast<uint64_t>(info->AllocationSize.QuadPart);
    entry.changed = UnixSeconds(static_cast<uint64_t>(info->LastWriteTime.QuadPart));
    entry.links = 0;
    const auto fileId = static_cast<uint64_t>(info->FileId.QuadPart);
    entry.id = entry.isDirectory || fileId == 0 ? FolderId{} : FolderId{0, fileId, true, true};
    entry.error = 0;
    entry.mayLeadBack = entry.isDirectory && (info->FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    entry.isLink = entry.mayLeadBack;
    return Step::kEntry;
  }

  // From the handle, which is open until the listing ends: the scan asks
  // before it reads the entries.
  FolderId Identity() override {
    if (!m_idLooked && m_folder != INVALID_HANDLE_VALUE) {
      m_id = IndexOf(m_folder);
      m_idLooked = true;
    }
    return m_id;
  }
  int LastError() const override { return m_error; }

 private:
  // The next batch into the buffer; false at the end (m_error 0) or on a failure.
  bool Fill(FILE_INFO_BY_HANDLE_CLASS kind) {
    if (!m_buffer) m_buffer = BatchBuffer::Take();
    if (!GetFileInformationByHandleEx(m_folder, kind, m_buffer.get(), BatchBuffer::kBytes)) {
      const DWORD error = GetLastError();
      m_error = error == ERROR_NO_MORE_FILES ? 0 : static_cast<int>(error);
      return false;
    }
    m_at = reinterpret_cast<const BYTE*>(m_buffer.get());
    return true;
  }
  void Close() {
    if (m_folder != INVALID_HANDLE_VALUE) CloseHandle(m_folder);
    m_folder = INVALID_HANDLE_VALUE;
    // An ended listing lives on until its subfolders are open; its buffer
    // serves the next listing at once.
    BatchBuffer::GiveBack(std::move(m_buffer));
  }

  HANDLE m_folder;
  FolderId m_id;
  bool m_idLooked = false;
  BatchBuffer::Pointer m_buffer;
  const BYTE* m_at = nullptr;
  int m_error = 0;
};

// The first folder a search opens (the scanned one) as the disk spells it,
// learned once; every path below it is opened through that spelling, so that
// Wine finds each name of the scanned folder's path directly (see
// DiskSpelling_win.h).
class Respelling {
 public:
  std::u16string Apply(const std::u16string& path) {
    std::call_once(m_learned, [&] {
      m_given = path;
      m_onDisk = SpellingOnDisk(path);
    });
    if (m_onDisk == m_given || path.compare(0, m_given.size(), m_given) != 0) return path;
    const bool atBoundary =
        path.size() == m_given.size() || m_given.back() == u'\\' || path[m_given.size()] == u'\\';
    return atBoundary ? m_onDisk + path.substr(m_given.size()) : path;
  }

 private:
  std::once_flag m_learned;
  std::u16string m_given;
  std::u16string m_onDisk;
};

class WinDirectorySearch final : public DirectorySearch {
 public:
  std::unique_ptr<DirectoryListing> Open(const std::u16string& path) override {
    const Wow64RedirectionOff redirectionOff;
    // The folder with exactly one separator after it ("E:\" stays "E:\"), then the pattern.
    std::u16string folder = m_respelling.Apply(path);
    if (folder.empty() || folder.back() != u'\\') folder += u'\\';
    std::u16string longFolder = kLongPathPrefix + folder;
    if (CountsDiskUsage()) return OpenForDiskUsage(longFolder, folder);
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirst(longFolder + u"*.*", data);
    bool longForm = true;
    if (find == INVALID_HANDLE_VALUE) {
      // A relative path, a \\server\share path or one with forward slashes has no long form.
      find = FindFirst(folder + u"*.*", data);
      longForm = false;
    }
    if (find == INVALID_HANDLE_VALUE) {
      t_lastError = static_cast<int>(GetLastError());  // the plain form's reason
      return nullptr;
    }
    t_lastError = 0;
    try {
      return std::make_unique<WinListing>(find, data, longForm ? std::move(longFolder) : std::move(folder));
    } catch (...) {
      FindClose(find);
      throw;
    }
  }

  int LastError() const override { return t_lastError; }

  std::unique_ptr<DirectoryListing> OpenForDiskUsage(const std::u16string& longFolder, const std::u16string& folder) {
    const auto openFolder = [](const std::u16string& name) {
      return CreateFileW(W(name), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    };
    HANDLE handle = openFolder(longFolder);
    if (handle == INVALID_HANDLE_VALUE) handle = openFolder(folder);
    if (handle == INVALID_HANDLE_VALUE) {
      t_lastError = static_cast<int>(GetLastError());
      return nullptr;
    }
    std::unique_ptr<WinDiskUsageListing> listing;
    try {
      listing = std::make_unique<WinDiskUsageListing>(handle);
    } catch (...) {
      CloseHandle(handle);
      throw;
    }
    if (!listing->Start()) {
      t_lastError = listing->LastError();
      return nullptr;
    }
    t_lastError = 0;
    return listing;
  }

  FolderId IdentityOf(const std::u16string& path) override { return Identify(path, false); }

  FolderId WithVolume(const FolderId& id, const std::u16string& path) override {
    return id.volumeUnread ? Identify(path, true) : id;
  }

 private:
  FolderId Identify(const std::u16string& path, bool withVolume) {
    const Wow64RedirectionOff redirectionOff;
    std::u16string folder = m_respelling.Apply(path);
    if (folder.empty() || folder.back() != u'\\') folder += u'\\';
    const FolderId id = ::IdentityOf(kLongPathPrefix + folder, withVolume);
    return id.known ? id : ::IdentityOf(folder, withVolume);
  }

  static thread_local int t_lastError;
  Respelling m_respelling;
};

thread_local int WinDirectorySearch::t_lastError = 0;

}  // namespace

std::unique_ptr<DirectorySearch> MakePlatformDirectorySearch() { return std::make_unique<WinDirectorySearch>(); }
