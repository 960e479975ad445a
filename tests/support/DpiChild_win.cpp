// Starting a test program's own copy at another DPI.
#include "tests/support/DpiChild_win.h"

#include <windows.h>

#include <cstdlib>

#include "win/Handles.h"

namespace testing_win {
namespace {

// Starts the running executable again under a changed LogPixels value and hands the child the
// wanted DPI in an environment variable. RunSelfAtDpi holds a CRegistryDword across the whole run,
// so the registry goes back only after the child has exited or the wait for it has ended. In the
// child, AskedDpi reads the variable, while ScreenDpi tells what the system really gave.
const wchar_t kAskedDpiVariable[] = L"TALLYRA_TEST_DPI";

// Sets a registry DWORD and puts the old state back when it goes.
class CRegistryDword {
 public:
  CRegistryDword(HKEY root, const wchar_t* path, const wchar_t* name, DWORD value) : m_name(name) {
    RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, m_key.AddressOf(), nullptr);
    DWORD size = sizeof(m_old);
    // Read before the write below, which replaces what the destructor must put back; the type is
    // kept along with the data.
    m_bHadValue = RegQueryValueExW(m_key.Get(), name, nullptr, &m_type, reinterpret_cast<BYTE*>(&m_old), &size) == ERROR_SUCCESS;
    RegSetValueExW(m_key.Get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
  }
  ~CRegistryDword() {
    if (m_bHadValue) {
      RegSetValueExW(m_key.Get(), m_name.c_str(), 0, m_type, reinterpret_cast<const BYTE*>(&m_old), sizeof(m_old));
    } else {
      RegDeleteValueW(m_key.Get(), m_name.c_str());
    }
  }
  CRegistryDword(const CRegistryDword&) = delete;
  CRegistryDword& operator=(const CRegistryDword&) = delete;

 private:
  CScopedKey m_key;
  std::wstring m_name;
  DWORD m_type = REG_DWORD;
  DWORD m_old = 0;
  bool m_bHadValue = false;
};

}  // namespace

int ScreenDpi() {
  CWindowDC screen = CWindowDC::Client(nullptr);
  return GetDeviceCaps(screen.Get(), LOGPIXELSX);
}

// A value of "144" gives 144; text that does not start with a number gives 0, the same as an unset
// variable.
int AskedDpi() {
  const wchar_t* asked = _wgetenv(kAskedDpiVariable);
  return asked != nullptr ? static_cast<int>(std::wcstol(asked, nullptr, 10)) : 0;
}

int RunSelfAtDpi(int dpi, const std::wstring& filter) {
  wchar_t self[MAX_PATH] = L"";
  if (GetModuleFileNameW(nullptr, self, MAX_PATH) == 0) return -1;
  std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=" + filter;
  CRegistryDword logPixels(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LogPixels", static_cast<DWORD>(dpi));
  SetEnvironmentVariableW(kAskedDpiVariable, std::to_wstring(dpi).c_str());
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into its command line, so it gets the string's own mutable buffer.
  const BOOL started = CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
  // The child has its own copy of the environment by now; clearing the variable keeps later child
  // processes from inheriting it.
  SetEnvironmentVariableW(kAskedDpiVariable, nullptr);
  if (!started) return -1;
  CScopedHandle processHandle(process.hProcess);
  CScopedHandle threadHandle(process.hThread);
  // A bound on a hung child, not a speed check.
  if (WaitForSingleObject(process.hProcess, 180000) != WAIT_OBJECT_0) return -2;
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  return static_cast<int>(code);
}

}  // namespace testing_win
