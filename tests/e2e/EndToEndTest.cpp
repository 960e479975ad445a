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
#include "win/WinText.h"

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

}  // namespace

TEST(EndToEnd, TallyraShowsTheFolderGivenOnItsCommandLine) {
  const auto fixture = MakeFixture();
  const std::u16string folder = U(fixture.wstring().c_str());
  std::u16string command = u"\"" + U(testing_win::WindowsPath(TALLYRA_EXE).c_str()) + u"\" \"" + folder + u"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessW(nullptr, const_cast<wchar_t*>(W(command)), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &process));
  HWND window = driver::FindMainWindow(process.dwProcessId, 30000);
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

  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  std::filesystem::remove_all(fixture);
}
