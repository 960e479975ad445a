// Scratch folders, settings key and host shell commands for the report tests.
#include "tests/support/WinTestEnv_win.h"

#include <atomic>
#include <fstream>
#include <iterator>

#include "win/Profile.h"

namespace testing_win {
namespace {

// The path helpers translate between the Z: drive and the host's root, which lets both sides work
// on the same files. RunHostShell builds on this: it writes a script into a scratch folder, starts
// the host's shell on it, polls for a status file and reads the output back. The settings
// functions keep the tests to the registry key named here.
const wchar_t kTestKey[] = L"Software\\Brimvale\\TallyraReportTests";

std::wstring Widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

}  // namespace

std::string UnixPath(const std::wstring& windowsPath) {
  std::string path;
  // Starts at 2 to skip the drive letter and colon: Z:\x\y becomes /x/y. Each character is
  // narrowed to one byte, so paths should be ASCII.
  for (size_t i = 2; i < windowsPath.size(); ++i) {
    path.push_back(windowsPath[i] == L'\\' ? '/' : static_cast<char>(windowsPath[i]));
  }
  return path;
}

std::wstring WindowsPath(const std::string& unixPath) {
  std::wstring path = L"Z:";
  for (char c : unixPath) path.push_back(c == '/' ? L'\\' : static_cast<wchar_t>(c));
  return path;
}

// The same name gives the same folder and empties it, so tests that run at the same time need
// different names. The closing backslash lets callers append a file name directly.
std::wstring ScratchFolder(const std::wstring& name) {
  const std::wstring base = WindowsPath(TALLYRA_BINARY_DIR "/tests/scratch");
  CreateDirectoryW(base.c_str(), nullptr);
  const std::wstring folder = base + L"\\" + name + L"\\";
  RemoveTree(folder);
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

// Takes the folder with or without its closing backslash. Contents go first, by recursion for
// subfolders, because RemoveDirectoryW removes only an empty folder.
void RemoveTree(const std::wstring& folder) {
  std::wstring root = folder;
  if (!root.empty() && root.back() == L'\\') root.pop_back();
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((root + L"\\*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = root + L"\\" + name;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path);
      } else {
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(find, &entry));
    // An open search holds a handle on the folder, so it is closed before the folder is removed.
    FindClose(find);
  }
  RemoveDirectoryW(root.c_str());
}

std::string ReadFileBytes(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out);
}

std::string RunHostShell(const std::string& command, int* exitCode, DWORD timeoutMs) {
  // Together with the process id, this gives each call a folder of its own, so no call can take
  // another's status file for its own.
  static std::atomic<int> counter{0};
  const std::wstring folder = ScratchFolder(L"shell" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                                            std::to_wstring(counter++));
  const std::string dir = UnixPath(folder);
  // The status file appears only once the output is complete.
  const std::string script = "{ " + command + "\n} >'" + dir + "out' 2>&1\necho $? >'" + dir + "rc.tmp'\nmv '" + dir +
                             "rc.tmp' '" + dir + "rc'\n";
  // Written as raw bytes, so line ends stay the single \n that sh expects. The script writes the
  // status to rc.tmp and renames it, so rc never shows up half written.
  WriteFileBytes(folder + L"run.sh", script);
  // CreateProcessW may modify its command line, so it needs a writable buffer.
  std::wstring commandLine = L"/bin/sh " + Widen(dir) + L"run.sh";
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    if (exitCode) *exitCode = -1;
    return "cannot start /bin/sh";
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  const ULONGLONG end = GetTickCount64() + timeoutMs;
  // The existence of rc is the only sign that the command has ended; the process handles are
  // already closed.
  while (GetFileAttributesW((folder + L"rc").c_str()) == INVALID_FILE_ATTRIBUTES) {
    if (GetTickCount64() >= end) {
      if (exitCode) *exitCode = -1;
      return "timed out: " + command;
    }
    Sleep(100);
  }
  // atoi stops at the newline that echo adds: "3\n" gives 3.
  if (exitCode) *exitCode = std::atoi(ReadFileBytes(folder + L"rc").c_str());
  std::string output = ReadFileBytes(folder + L"out");
  RemoveTree(folder);
  return output;
}

void UseTestSettingsKey() {
  // These two names must stay in step with kTestKey, which is what gets deleted.
  profile::SetRegistryKey(u"Brimvale", u"TallyraReportTests");
  DeleteTestSettingsKey();
}

void DeleteTestSettingsKey() { RegDeleteTreeW(HKEY_CURRENT_USER, kTestKey); }

}  // namespace testing_win
