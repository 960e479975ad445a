// Tallyra.exe started as its own process on a fixture folder; its window is
// read from outside.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
  // Closes the window as the user would and waits for the program to end with status 0.
  bool Close(HWND window) const {
    PostMessageW(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(m_process.hProcess, 30000) != WAIT_OBJECT_0) return false;
    DWORD status = 1;
    return GetExitCodeProcess(m_process.hProcess, &status) && status == 0;
  }
  DWORD Id() const { return m_process.dwProcessId; }

 private:
  PROCESS_INFORMATION m_process{};
  bool m_started = false;
};

// Sets one saved value of the settings key for one test and puts back what was there.
class SavedSetting {
 public:
  SavedSetting(const wchar_t* name, DWORD type, const void* data, DWORD size) : m_name(name) {
    RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &m_key, nullptr);
    DWORD oldSize = 0;
    m_hadOld = RegQueryValueExW(m_key, m_name, nullptr, &m_oldType, nullptr, &oldSize) == 0;
    m_old.resize(oldSize);
    if (m_hadOld) RegQueryValueExW(m_key, m_name, nullptr, &m_oldType, m_old.data(), &oldSize);
    RegSetValueExW(m_key, m_name, 0, type, static_cast<const BYTE*>(data), size);
  }
  ~SavedSetting() {
    if (m_hadOld) {
      RegSetValueExW(m_key, m_name, 0, m_oldType, m_old.data(), static_cast<DWORD>(m_old.size()));
    } else {
      RegDeleteValueW(m_key, m_name);
    }
    RegCloseKey(m_key);
  }
  SavedSetting(const SavedSetting&) = delete;
  SavedSetting& operator=(const SavedSetting&) = delete;

  std::u16string ReadString() const {
    wchar_t text[256] = {};
    DWORD size = sizeof(text) - sizeof(wchar_t);
    RegQueryValueExW(m_key, m_name, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
    return U(text);
  }

 private:
  static constexpr const wchar_t* kKey = L"Software\\Brimvale\\Tallyra";
  const wchar_t* m_name;
  HKEY m_key = nullptr;
  DWORD m_oldType = 0;
  std::vector<BYTE> m_old;
  bool m_hadOld = false;
};

}  // namespace

// The saved setting is read at start: a folder that cannot be read shows its
// "." row and zero totals instead of the error message.
TEST(EndToEnd, TheSavedIgnoreErrorsSettingHoldsAtStart) {
  const DWORD ignore = 1;
  const SavedSetting saved(L"IgnoreErr", REG_DWORD, &ignore, sizeof(ignore));
  TallyraProcess tallyra(u"\"C:\\no such folder\"");
  ASSERT_TRUE(tallyra.Started());
  HWND window = tallyra.Window();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(driver::WaitForScanEnd(window, 30000));
  const auto rows = driver::ReadRows(GetDlgItem(window, IDC_LIST));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].size, u"0");
  EXPECT_EQ(driver::ReadText(GetDlgItem(window, IDC_TOTAL)), u"Total: 0 / 0 / 0");
  EXPECT_EQ(SendDlgItemMessageW(window, IDC_IGNOREERR, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_TRUE(tallyra.Close(window));
}

// The columns kept in the settings key come back at the start, as another
// program reads the header; closing keeps them for the next start.
TEST(EndToEnd, TheKeptColumnsComeBackAtTheStart) {
  const wchar_t kept[] = L"share:70,files:60";
  const SavedSetting saved(L"Columns", REG_SZ, kept, sizeof(kept));
  const auto fixture = MakeFixture();
  // Appended, not u"\"" + U(...): GCC 12 at -O3 warns falsely (restrict) on
  // the inlined copy into a temporary's front.
  std::u16string quoted = u"\"";
  quoted += U(fixture.wstring().c_str());
  quoted += u"\"";
  TallyraProcess tallyra(quoted);
  ASSERT_TRUE(tallyra.Started());
  HWND window = tallyra.Window();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(driver::WaitForScanEnd(window, 30000));
  EXPECT_EQ(driver::ReadHeaders(GetDlgItem(window, IDC_LIST)),
            (std::vector<std::u16string>{u"Name", u"Size", u"% of folder", u"Files"}));
  EXPECT_TRUE(tallyra.Close(window));
  EXPECT_EQ(saved.ReadString(), u"share:70,files:60");
  std::filesystem::remove_all(fixture);
}

TEST(EndToEnd, TallyraShowsTheFolderGivenOnItsCommandLine) {
  const auto fixture = MakeFixture();
  const std::u16string folder = U(fixture.wstring().c_str());
  TallyraProcess tallyra(u"\"" + folder + u"\"");
  ASSERT_TRUE(tallyra.Started());
  HWND window = tallyra.Window();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(driver::WaitForScanEnd(window, 30000));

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

namespace {

std::vector<std::u16string> Names(HWND list) {
  std::vector<std::u16string> names;
  for (const auto& row : driver::ReadRows(list)) names.push_back(row.name);
  return names;
}

// Waits until the list shows exactly `names` (the program works while we look); false on timeout.
bool WaitForNames(HWND list, const std::vector<std::u16string>& names) {
  for (int tries = 0; tries < 300; ++tries) {
    if (Names(list) == names) return true;
    Sleep(100);
  }
  return false;
}

// Red pixels of one row once the list has painted it (0 if it never turns red).
int RedPixelsOfRow(HWND list, int row, bool waitForRed) {
  RECT rect{};
  if (!driver::ReadItemRect(list, row, rect)) return -1;
  int red = 0;
  int before = -1;
  for (int tries = 0; tries < (waitForRed ? 100 : 1); ++tries) {
    RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    red = driver::CountRedPixels(list, rect);
    // The other process paints on its own time: a count is taken once two reads agree.
    if (!waitForRed || (red > 0 && red == before)) break;
    before = red;
    Sleep(100);
  }
  return red;
}

int IndexOf(const std::vector<std::u16string>& names, const std::u16string& name) {
  const auto found = std::find(names.begin(), names.end(), name);
  return found == names.end() ? -1 : static_cast<int>(found - names.begin());
}

}  // namespace

// The views above the list, chosen with the keyboard in their tabs and read
// from outside: the largest files with their paths, then the file types.
TEST(EndToEnd, TheViewTabsShowTheLargestFilesAndTheFileTypes) {
  const auto fixture = MakeFixture();
  const std::u16string folder = U(fixture.wstring().c_str());
  TallyraProcess tallyra(u"\"" + folder + u"\"");
  ASSERT_TRUE(tallyra.Started());
  HWND window = tallyra.Window();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(driver::WaitForScanEnd(window, 30000));
  const HWND list = GetDlgItem(window, IDC_LIST);
  const HWND tabs = GetDlgItem(window, IDC_VIEWTABS);
  ASSERT_NE(tabs, nullptr);
  const auto nextTab = [tabs] {
    PostMessageW(tabs, WM_KEYDOWN, VK_RIGHT, 1);
    PostMessageW(tabs, WM_KEYUP, VK_RIGHT, 0xC0000001);
  };
  const std::u16string upper = text::AsciiUpper(folder);
  const auto rowsWithin = [list](size_t count) {
    std::vector<driver::ListRow> rows;
    for (int tries = 0; tries < 300 && rows.size() != count; ++tries) {
      Sleep(100);
      rows = driver::ReadRows(list);
    }
    return rows;
  };

  nextTab();
  auto largest = rowsWithin(4);
  ASSERT_EQ(largest.size(), 4u);
  EXPECT_EQ(largest[0].name, upper + u"\\Photos\\2024\\p.jpg");
  EXPECT_EQ(largest[0].size, u"12,345");
  for (size_t i = 1; i < largest.size(); ++i) EXPECT_EQ(largest[i].size, u"1,000") << i;

  nextTab();
  auto types = rowsWithin(2);
  for (int tries = 0; tries < 100 && (types.empty() || types[0].name != u".jpg"); ++tries) {
    Sleep(100);
    types = driver::ReadRows(list);
  }
  ASSERT_EQ(types.size(), 2u);
  EXPECT_EQ(types[0].name, u".jpg");
  EXPECT_EQ(types[0].size, u"12,345");
  EXPECT_EQ(types[1].name, u".bin");
  EXPECT_EQ(types[1].size, u"3,000");

  EXPECT_TRUE(tallyra.Close(window));
  std::filesystem::remove_all(fixture);
}

// A folder the scan marked is drawn in red on screen, "." and the others are
// not; a sort by size holds when stepping into a folder and back up.
TEST(EndToEnd, MarkedFolderIsRedAndTheSortHoldsThroughTheTree) {
  const std::u16string top = text::AsciiUpper(u"" TALLYRA_MARKED_TREE);
  TallyraProcess tallyra(u"/I \"" + top + u"\"");
  ASSERT_TRUE(tallyra.Started());
  HWND window = tallyra.Window();
  ASSERT_NE(window, nullptr);
  HWND list = GetDlgItem(window, IDC_LIST);
  ASSERT_TRUE(driver::WaitForScanEnd(window, 30000));
  auto names = Names(list);
  ASSERT_EQ(names.size(), 5u);

  const int loop = IndexOf(names, top + u"\\Loop");
  ASSERT_NE(loop, -1);
  EXPECT_GT(RedPixelsOfRow(list, loop, true), 20) << "the marked folder's row is not red";
  for (const auto* name : {u".", u"\\Big", u"\\Small"}) {
    const std::u16string full = name[0] == u'.' ? std::u16string(name) : top + name;
    EXPECT_EQ(RedPixelsOfRow(list, IndexOf(names, full), false), 0) << "red row: " << W(full);
  }

  // Sizes ascending: Loop 0, Small 10, "." 1,000, Mid 2,000, Big 74,300.
  const std::vector<std::u16string> bySize = {top + u"\\Loop", top + u"\\Small", u".", top + u"\\Mid",
                                              top + u"\\Big"};
  driver::ClickHeaderItem(list, 1);
  ASSERT_TRUE(WaitForNames(list, bySize)) << "after the click on Size";

  driver::DoubleClickRow(list, 4);
  const std::vector<std::u16string> bigBySize = {top + u"\\Big\\Sub1", top + u"\\Big\\Sub3",
                                                 top + u"\\Big\\Sub2", u"."};
  EXPECT_TRUE(WaitForNames(list, bigBySize)) << "inside Big";
  EXPECT_EQ(driver::ReadText(GetDlgItem(window, IDC_PATH)), top + u"\\Big");

  SendMessageW(GetDlgItem(window, IDC_UP), BM_CLICK, 0, 0);
  EXPECT_TRUE(WaitForNames(list, bySize)) << "back at the top";
  EXPECT_GT(RedPixelsOfRow(list, 0, true), 20) << "the marked folder's row lost its red";
  EXPECT_EQ(RedPixelsOfRow(list, 2, false), 0) << "the \".\" row is red";

  EXPECT_TRUE(tallyra.Close(window));
}

namespace {

// 6,420 folders below the top, 25,684 files (tests/app/make-big-tree.py): seconds to scan.
const std::u16string kBigTree = text::AsciiUpper(u"" TALLYRA_BIG_TREE);

struct OtherWindowSearch {
  DWORD pid;
  HWND main;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectOtherWindow(HWND hwnd, LPARAM data) {
  auto* search = reinterpret_cast<OtherWindowSearch*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(hwnd, &owner);
  if (owner == search->pid && hwnd != search->main && IsWindowVisible(hwnd)) search->found.push_back(hwnd);
  return TRUE;
}

// Visible top-level windows of the process other than `main` (a message box, a dialog).
std::vector<HWND> OtherWindows(DWORD pid, HWND main) {
  OtherWindowSearch search{pid, main, {}};
  EnumWindows(CollectOtherWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Reads the totals line until it has shown `count` different progress texts
// during the scan; every read must be answered while the scan runs.
std::vector<std::u16string> WatchProgress(HWND window, size_t count, DWORD& slowestMs) {
  std::vector<std::u16string> seen;
  slowestMs = 0;
  for (int tries = 0; tries < 600 && seen.size() < count && driver::IsScanning(window); ++tries) {
    std::u16string line;
    const DWORD start = GetTickCount();
    // A frozen window answers nothing until its scan is over, and then no progress any more.
    if (!driver::ReadTextWithin(GetDlgItem(window, IDC_TOTAL), 30000, line)) break;
    slowestMs = std::max<DWORD>(slowestMs, GetTickCount() - start);
    if (line.starts_with(u"Reading: ") && (seen.empty() || seen.back() != line)) seen.push_back(line);
    Sleep(50);
  }
  return seen;
}

}  // namespace

// Started on a large folder, the window is there at once and answers while it
// scans: the totals line shows the progress, the window moves, Stop ends the
// scan as an aborted one (empty list, no message, the totals line saying so),
// and the program closes cleanly.
TEST(EndToEnd, TheWindowAnswersWhileItScansAndStopEndsTheScan) {
  const DWORD stopAtErrors = 0;
  const SavedSetting saved(L"IgnoreErr", REG_DWORD, &stopAtErrors, sizeof(stopAtErrors));
  TallyraProcess tallyra(u"\"" + kBigTree + u"\"");
  ASSERT_TRUE(tallyra.Started());
  HWND window = tallyra.Window();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(driver::IsScanning(window)) << "the scan ended before the window was found";

  DWORD slowestMs = 0;
  const auto progress = WatchProgress(window, 3, slowestMs);
  ASSERT_GE(progress.size(), 3u) << "the totals line did not move on during the scan";
  RecordProperty("slowest_answer_ms", static_cast<int>(slowestMs));
  for (const auto& line : progress) EXPECT_NE(line.find(u" - " + kBigTree.substr(0, 3)), std::u16string::npos) << W(line);

  // The window follows a move while the scan runs.
  RECT before{};
  GetWindowRect(window, &before);
  SetWindowPos(window, nullptr, before.left + 40, before.top + 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT after{};
  GetWindowRect(window, &after);
  EXPECT_EQ(after.left, before.left + 40);
  EXPECT_EQ(after.top, before.top + 30);

  HWND refresh = GetDlgItem(window, IDC_REFRESH);
  ASSERT_TRUE(driver::IsScanning(window)) << "the scan ended too soon for the test";
  EXPECT_EQ(driver::ReadText(refresh), u"Stop");
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, IDC_UP))) << "Up waits for the scan's end";
  SendMessageW(refresh, BM_CLICK, 0, 0);
  ASSERT_TRUE(driver::WaitForScanEnd(window, 30000));
  EXPECT_EQ(driver::ReadText(refresh), u"Refresh");
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, IDC_UP)));
  EXPECT_TRUE(driver::ReadRows(GetDlgItem(window, IDC_LIST)).empty());
  EXPECT_EQ(driver::ReadText(GetDlgItem(window, IDC_TOTAL)), u"Scan stopped");
  EXPECT_TRUE(OtherWindows(tallyra.Id(), window).empty()) << "a window (a message?) came after Stop";
  EXPECT_TRUE(tallyra.Close(window));
}

// Closed while it scans, the program stops the scan and ends with status 0.
TEST(EndToEnd, ClosingTheWindowDuringAScanEndsTheProgramCleanly) {
  TallyraProcess tallyra(u"\"" + kBigTree + u"\"");
  ASSERT_TRUE(tallyra.Started());
  HWND window = tallyra.Window();
  ASSERT_NE(window, nullptr);
  DWORD slowestMs = 0;
  ASSERT_GE(WatchProgress(window, 1, slowestMs).size(), 1u);
  ASSERT_TRUE(driver::IsScanning(window)) << "the scan ended too soon for the test";
  EXPECT_TRUE(tallyra.Close(window));
}
