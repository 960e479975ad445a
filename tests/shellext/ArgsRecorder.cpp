// Stands in for Tallyra.exe in the extension's tests: records the command line it was started with beside itself.
#include <windows.h>

#include <string>
#include <vector>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  std::vector<wchar_t> self(32768);
  const DWORD n = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
  std::wstring dir(self.data(), n);
  dir.resize(dir.rfind(L'\\') + 1);
  // One record per start, written under another name and renamed, so that a reader never sees half of it.
  const std::wstring name = L"started-" + std::to_wstring(GetCurrentProcessId());
  const std::wstring partial = dir + name + L".tmp";
  const std::wstring done = dir + name + L".txt";
  const wchar_t* commandLine = GetCommandLineW();
  HANDLE h = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  const BOOL ok =
      WriteFile(h, commandLine, static_cast<DWORD>(lstrlenW(commandLine) * sizeof(wchar_t)), &written, nullptr);
  CloseHandle(h);
  if (!ok || !MoveFileExW(partial.c_str(), done.c_str(), MOVEFILE_REPLACE_EXISTING)) return 1;
  return 0;
}
