// Tallyra.exe started as its own process on a fixture folder; its window is
// read from outside.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/Resource.h"
#include "core/Text.h"
#include "tests/e2e/WindowDriver.h"
#include "tests/support/WinTestEnv_win.h"
#include "core/WideText.h"

namespace {

// A fixture tree on the Linux side: root with three 1,000-byte files and two subfolders.
std::filesystem::path MakeFixture() {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("tallyra-e2e-" + std::to_string(GetCurrentProcessId()));
  fs::remove_all(root);
  fs::create_directories(root / "Photos" / "2024");
  fs::create_directories(root / "Empty");
  for (auto name : {"a.bin", "b.bin", "c.bin"}) std::ofstream(root / name, std::ios::binary) << std::string(1000, 'x');
  std::ofstream(root / "Photos" / "2024" / "p.jpg", std::ios::binary) << std::string(12345, 'p');
  return root;
}

// Starts Tallyra.exe with the given arguments; the process ends with the object.
class TallyraProcess {
 public:
  explicit TallyraProcess(const std::u16string& arguments) {
    std::u16string command(1, u'"');
    command += U(testing_win::WindowsPath(TALLYRA_EXE).c_str());
    command += u"\" ";
    command += arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    m_started = CreateProcessW(nullptr, const_cast<wchar_t*>(W(command)), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &m_process) != FALSE;
  }
  ~TallyraProcess() {
    if (!m_started) return;
    if (WaitForSingleObject(m_process.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(m_process.hProcess, 1);
    CloseHandle(m_process.hThread);
    CloseHandle(m_process.hProcess);
  }
  bool Started() const { return m_started; }
  HWND Window() const { return driver::FindMainWindow(m_process.dwProcessId, 30000); }
  // Closes the window as the user would and waits for the program to end.
  bool Close(HWND window) const {
    PostMessageW(window, WM_CLOSE, 0, 0);
    return WaitForSingleObject(m_process.hProcess, 30000) == WAIT_OBJECT_0;
  }

 private:
  PROCESS_INFORMATION m_process{};
  bool m_started = false;
};

// Sets the saved "IgnoreErr" for one test and puts back what was there.
class SavedIgnoreErrors {
 public:
  explicit SavedIgnoreErrors(DWORD value) {
    RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &m_key, nullptr);
    DWORD size = sizeof(m_old);
    m_hadOld = RegQueryValueExW(m_key, L"IgnoreErr", nullptr, nullptr, reinterpret_cast<BYTE*>(&m_old), &size) == 0;
    RegSetValueExW(m_key, L"IgnoreErr", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
  }
  ~SavedIgnoreErrors() {
    if (m_hadOld) {
      RegSetValueExW(m_key, L"IgnoreErr", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&m_old), sizeof(m_old));
    } else {
      RegDeleteValueW(m_key, L"IgnoreErr");
    }
    RegCloseKey(m_key);
  }

 private:
  static constexpr const wchar_t* kKey = L"Software\\Brimvale\\Tallyra";
  HKEY m_key = nullptr;
  DWORD m_old = 0;
  bool m_hadOld = false;
};

}  // namespace

// The saved setting is read at start: a folder that cannot be read shows its
// "." row and zero totals instead of the error message.
TEST(EndToEnd, TheSavedIgnoreErrorsSettingHoldsAtStart) {
  SavedIgnoreErrors saved(1);
  TallyraProcess tallyra(u"\"C:\\no such folder\"");
  ASSERT_TRUE(tallyra.Started());
  HWND window = tallyra.Window();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(driver::WaitForRows(window, 30000));
  const auto rows = driver::ReadRows(GetDlgItem(window, IDC_LIST));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].size, u"0");
  EXPECT_EQ(driver::ReadText(GetDlgItem(window, IDC_TOTAL)), u"Total: 0 / 0 / 0");
  EXPECT_EQ(SendDlgItemMessageW(window, IDC_IGNOREERR, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_TRUE(tallyra.Close(window));
}

TEST(EndToEnd, TallyraShowsTheFolderGivenOnItsCommandLine) {
  const auto fixture = MakeFixture();
  const std::u16string folder = U(fixture.wstring().c_str());
  TallyraProcess tallyra(u"\"" + folder + u"\"");
  ASSERT_TRUE(tallyra.Started());
  HWND window = tallyra.Window();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(driver::WaitForRows(window, 30000));

  auto rows = driver::ReadRows(GetDlgItem(window, IDC_LIST));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].name, u".");
  EXPECT_EQ(rows[0].size, u"3,000");
  std::sort(rows.begin() + 1, rows.end(), [](auto& a, auto& b) { return a.name < b.name; });
  // The command line reaches the program upper-cased; names read from disk keep their case.
  const std::u16string upper = text::AsciiUpper(folder);
  EXPECT_EQ(rows[1].name, upper + u"\\Empty");
  EXPECT_EQ(rows[1].size, u"0");
  EXPECT_EQ(rows[2].name, upper + u"\\Photos");
  EXPECT_EQ(rows[2].size, u"12,345");
  EXPECT_EQ(driver::ReadText(GetDlgItem(window, IDC_TOTAL)), u"Total: 15,345 / 3 / 4");
  EXPECT_EQ(driver::ReadText(GetDlgItem(window, IDC_PATH)), upper);

  EXPECT_TRUE(tallyra.Close(window));
  std::filesystem::remove_all(fixture);
}
