// "Save as..." for real under Wine: the system's save dialog answered by the
// test, the report file's bytes, "lastdir", overwriting and failures.
#include <windows.h>
#include <commdlg.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/DialogDriver_win.h"
#include "RestartCheck_win.h"
#include "tests/support/WinTestEnv_win.h"
#include "report/ReportSave_win.h"
#include "tests/support/GoldenFile.h"
#include "win/ErrorText.h"
#include "win/Profile.h"
#include "core/WideText.h"

using namespace testing_win;

namespace {

constexpr int kFileNameBox = 0x47C;  // the file name's combo box and its edit field
constexpr int kFileTypeBox = 0x470;

// What a person saw and did in one run of the save command.
struct SaveRun {
  std::wstring typed;                // empty: press Cancel
  std::u16string offered;            // the file name the dialog is to offer
  bool acceptsOffer = false;         // Save with the offered name as it is
  std::wstring shownName;            // the file name the dialog opened with
  std::vector<int> promptAnswers;    // buttons for the message boxes that follow, in order
  std::wstring title;
  std::wstring folder;               // the folder the dialog opened in
  std::wstring fileType;             // the preselected file type
  RECT placed{};                     // where the dialog opened, on the screen
  std::vector<std::wstring> prompts; // texts of the message boxes answered
  std::vector<std::wstring> strays;  // dialogs nobody expected
  bool saved = false;
};

std::wstring Text(const std::u16string& s) { return W(s); }
std::u16string Text16(const std::wstring& s) { return U(s.c_str()); }

class ReportSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseTestSettingsKey();
    m_folder = ScratchFolder(std::wstring(L"save_") + Widen(::testing::UnitTest::GetInstance()->current_test_info()->name())) +
               L"my.reports\\";
    CreateDirectoryW(m_folder.c_str(), nullptr);
    m_owner = CreateWindowExW(0, L"STATIC", L"Tallyra", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                              nullptr);
  }
  void TearDown() override {
    DestroyWindow(m_owner);
    DeleteTestSettingsKey();
    RemoveTree(m_folder.substr(0, m_folder.size() - std::wstring(L"my.reports\\").size()));
  }

  static std::wstring Widen(const char* s) { return std::wstring(s, s + strlen(s)); }

  // Runs the save command with rows sorted by size, answering as `run` says.
  void Save(SaveRun& run) {
    Answerer answerer([&run](DWORD thread) {
      HWND dialog = WaitForDialog(thread);
      if (dialog == nullptr) return;
      run.title = TextOf(dialog);
      GetWindowRect(dialog, &run.placed);
      wchar_t folder[MAX_PATH] = {};
      SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(folder));
      run.folder = folder;
      for (const ChildInfo& child : Children(dialog)) {
        if (child.id == kFileTypeBox && child.className == L"ComboBox") run.fileType = child.text;
        if (child.id == kFileNameBox && child.className == L"Edit") {
          run.shownName = child.text;
          if (!run.acceptsOffer) SendMessageW(child.hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(run.typed.c_str()));
        }
      }
      PressButton(dialog, run.typed.empty() && !run.acceptsOffer ? IDCANCEL : IDOK);
      std::vector<HWND> seen = {dialog};
      for (int answer : run.promptAnswers) {
        HWND box = WaitForDialog(thread, seen, 15000);
        if (box == nullptr) {
          run.prompts.push_back(L"(no message box)");
          break;
        }
        seen.push_back(box);
        run.prompts.push_back(StaticTexts(box));
        PressButton(box, answer);
        WaitUntilGone(box);
      }
      WaitUntilGone(dialog);
    });
    // What the main window's Save command does with these rows.
    const std::u16string file = report::AskSaveFileName(m_owner, {u"Save report...", u"Text file", u"",
                                                                  u"Replace %1?", run.offered}).path;
    run.saved = !file.empty() &&
                report::WriteReportOrTell(m_owner, file,
                                          report::BuildReportLines(u"Folder:", u"C:\\data", Rows(),
                                                                   u"Total:", 1234567));
    run.strays = answerer.Finish();
  }

  static std::vector<ListRow> Rows() {
    return {{u"C:\\data\\big", u"1,200,000"}, {u".", u"30,000"}, {u"C:\\data\\small", u"4,567"}};
  }

  // The report of Rows() as a file.
  static constexpr const char* kExpected = "save-three-rows.txt";

  static std::wstring LastDir() { return Text(profile::GetString(u"lastdir")); }

  std::wstring m_folder;  // a folder with a dot in its name, ending in a backslash
  HWND m_owner = nullptr;
};

TEST_F(ReportSaveTest, WritesTheReportAsListedAndRemembersTheFolder) {
  SaveRun run;
  run.typed = m_folder + L"report";
  Save(run);
  EXPECT_TRUE(run.saved);
  EXPECT_TRUE(run.strays.empty()) << (run.strays.empty() ? std::wstring() : run.strays[0]);
  // The button's "..." says that a dialog follows; the dialog's title has none.
  EXPECT_EQ(run.title, L"Save report");
  EXPECT_EQ(run.fileType, L"Text file (*.txt)");
  EXPECT_EQ(run.shownName, L"");
  // The folder's dot does not count: the name gets its ending.
  EXPECT_TRUE(golden::Matches(ReadFileBytes(m_folder + L"report.txt"), kExpected));
  EXPECT_EQ(GetFileAttributesW((m_folder + L"report").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(LastDir(), m_folder);
}

// The system's dialog would open at its owner's corner: it opens centred on it.
TEST_F(ReportSaveTest, TheDialogOpensCentredOnItsOwner) {
  SetWindowPos(m_owner, nullptr, 150, 120, 760, 560, SWP_NOZORDER | SWP_SHOWWINDOW);
  RECT owner{};
  GetWindowRect(m_owner, &owner);
  SaveRun run;  // Cancel
  Save(run);
  ASSERT_GT(run.placed.right, run.placed.left) << run.placed.left << "," << run.placed.top << " " << run.title << " strays " << run.strays.size();
  EXPECT_NEAR((run.placed.left + run.placed.right) / 2, (owner.left + owner.right) / 2, 1);
  EXPECT_NEAR((run.placed.top + run.placed.bottom) / 2, (owner.top + owner.bottom) / 2, 1);
}

TEST_F(ReportSaveTest, NameWithAnEndingIsKeptAsTyped) {
  SaveRun run;
  run.typed = m_folder + L"report.csv";
  Save(run);
  EXPECT_TRUE(run.saved);
  EXPECT_TRUE(golden::Matches(ReadFileBytes(m_folder + L"report.csv"), kExpected));
  EXPECT_EQ(GetFileAttributesW((m_folder + L"report.csv.txt").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(ReportSaveTest, CancelWritesNothingAndSaysNothing) {
  profile::WriteString(u"lastdir", Text16(m_folder));
  SaveRun run;  // nothing typed: Cancel
  Save(run);
  EXPECT_FALSE(run.saved);
  EXPECT_TRUE(run.prompts.empty());
  EXPECT_TRUE(run.strays.empty());
  EXPECT_EQ(LastDir(), m_folder);
  EXPECT_EQ(GetFileAttributesW((m_folder + L"report.txt").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(ReportSaveTest, NextDialogOpensInTheLastFolderAlsoAfterARestart) {
  SaveRun first;
  first.typed = m_folder + L"first";
  Save(first);
  ASSERT_TRUE(first.saved);

  EXPECT_EQ(LastDir(), m_folder);
  // Only the setting may lead back to the folder: not the current folder the
  // dialog left behind, nor the system's own list of recent folders.
  const std::wstring elsewhere = ScratchFolder(L"elsewhere");
  SetCurrentDirectoryW(elsewhere.c_str());
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32");

  SaveRun second;  // in this run
  Save(second);
  EXPECT_EQ(second.folder + L"\\", m_folder);
  SetCurrentDirectoryW(elsewhere.c_str());
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32");

  // A new process of this program reads the setting afresh and opens there.
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring commandLine = L"\"" + std::wstring(self) + L"\"";
  SetEnvironmentVariableW(kRestartVariable, m_folder.c_str());
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, elsewhere.c_str(),
                             &startup, &process));
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
  DWORD exitCode = 1;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  SetEnvironmentVariableW(kRestartVariable, nullptr);
  EXPECT_EQ(exitCode, 0u) << "the restarted program did not open in the last folder";
  SetCurrentDirectoryW(m_folder.c_str());
  RemoveTree(elsewhere);
}

TEST_F(ReportSaveTest, OverwritingAsksAndReplacesTheOldFileCompletely) {
  const std::string old(5000, 'x');
  ASSERT_TRUE(WriteFileBytes(m_folder + L"old.txt", old));
  SaveRun run;
  run.typed = m_folder + L"old.txt";
  run.promptAnswers = {IDYES};  // the dialog's own question
  Save(run);
  EXPECT_TRUE(run.saved);
  EXPECT_EQ(run.prompts.size(), 1u);
  EXPECT_TRUE(golden::Matches(ReadFileBytes(m_folder + L"old.txt"), kExpected));
}

// The dialog asks about the name as typed; the ".txt" the program adds must
// not let an existing file of that name be replaced unasked.
// The dialog opens with the offered name; taken as it is, the name gets its
// type's ending even when it holds a dot of its own.
TEST_F(ReportSaveTest, TheOfferedNameIsShownAndSavedWithItsEnding) {
  profile::WriteString(u"lastdir", Text16(m_folder));
  for (const std::u16string name : {u"usr", u"my.docs"}) {
    SaveRun run;
    run.offered = name;
    run.acceptsOffer = true;
    Save(run);
    EXPECT_EQ(run.shownName, Text(name));
    EXPECT_TRUE(run.saved);
    EXPECT_TRUE(golden::Matches(ReadFileBytes(m_folder + Text(name) + L".txt"), kExpected)) << Text(name);
    EXPECT_EQ(GetFileAttributesW((m_folder + Text(name)).c_str()), INVALID_FILE_ATTRIBUTES);
  }
}

TEST_F(ReportSaveTest, AddedEndingAsksBeforeReplacingAnExistingFile) {
  const std::string old(5000, 'x');
  ASSERT_TRUE(WriteFileBytes(m_folder + L"report.txt", old));
  SaveRun refused;
  refused.typed = m_folder + L"report";
  refused.promptAnswers = {IDNO};
  Save(refused);
  EXPECT_FALSE(refused.saved);
  ASSERT_EQ(refused.prompts.size(), 1u);
  EXPECT_NE(refused.prompts[0].find(L"Replace " + m_folder + L"report.txt?"), std::wstring::npos) << refused.prompts[0];
  EXPECT_EQ(ReadFileBytes(m_folder + L"report.txt"), old);

  SaveRun accepted;
  accepted.typed = m_folder + L"report";
  accepted.promptAnswers = {IDYES};
  Save(accepted);
  EXPECT_TRUE(accepted.saved);
  EXPECT_TRUE(golden::Matches(ReadFileBytes(m_folder + L"report.txt"), kExpected));
}

// Names in a folder, "." and ".." left out.
std::vector<std::wstring> FolderEntries(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((folder + L"*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = data.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  std::sort(names.begin(), names.end());
  return names;
}

// Saving over an old report on a full disk (a small tmpfs mounted on the
// host): the old report survives whole, no temporary file is left, and the
// user is told why.
TEST_F(ReportSaveTest, FullDiskKeepsTheOldReportAndSaysWhy) {
  const std::wstring disk = m_folder + L"disk\\";
  ASSERT_TRUE(CreateDirectoryW(disk.c_str(), nullptr));
  const std::string unixDisk = UnixPath(disk);
  int status = -1;
  const std::string mounted = RunHostShell("mount -t tmpfs -o size=64k tmpfs '" + unixDisk + "' && printf 'the old report' > '" +
                                               unixDisk + "/r.txt' && { cat /dev/zero > '" + unixDisk + "/fill'; true; }",
                                           &status);
  if (status != 0) GTEST_SKIP() << "no tmpfs mount here: " << mounted;
  struct Unmount {
    std::string folder;
    ~Unmount() { RunHostShell("umount '" + folder + "'"); }
  } unmount{unixDisk};

  SaveRun run;
  run.typed = disk + L"r.txt";
  run.promptAnswers = {IDYES, IDOK};  // replace it? yes; then the error
  Save(run);
  EXPECT_FALSE(run.saved);
  ASSERT_EQ(run.prompts.size(), 2u);
  EXPECT_NE(run.prompts[1].find(disk + L"r.txt"), std::wstring::npos) << "the message names the file";
  EXPECT_NE(run.prompts[1].find(Text(SystemErrorText(ERROR_DISK_FULL))), std::wstring::npos) << run.prompts[1];
  EXPECT_EQ(ReadFileBytes(disk + L"r.txt"), "the old report");
  EXPECT_EQ(FolderEntries(disk), (std::vector<std::wstring>{L"fill", L"r.txt"}));
  EXPECT_TRUE(run.strays.empty());
}

TEST_F(ReportSaveTest, FileThatCannotBeWrittenIsReportedWithItsNameAndReason) {
  const std::wstring file = m_folder + L"busy.txt";
  ASSERT_TRUE(WriteFileBytes(file, "in use"));
  // Another program holds the file open and shares it with nobody.
  HANDLE holder = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  SaveRun run;
  run.typed = file;
  run.promptAnswers = {IDYES, IDOK};  // replace it? yes; then the error
  Save(run);
  CloseHandle(holder);
  EXPECT_FALSE(run.saved);
  ASSERT_EQ(run.prompts.size(), 2u);
  const std::wstring& message = run.prompts[1];
  EXPECT_NE(message.find(file), std::wstring::npos) << "the message names the file";
  EXPECT_NE(message.find(Text(SystemErrorText(ERROR_SHARING_VIOLATION))), std::wstring::npos)
      << "the message gives the system's reason";
  EXPECT_EQ(ReadFileBytes(file), "in use");
  EXPECT_TRUE(run.strays.empty());
}

}  // namespace
