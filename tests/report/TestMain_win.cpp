// Entry point of report_tests: the tests, or the restarted program of the "lastdir" test.
#include <windows.h>
#include <commdlg.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/DialogDriver_win.h"
#include "RestartCheck_win.h"
#include "report/ReportSave_win.h"
#include "win/Profile.h"

// Runs report_tests in one of two roles, which main picks by whether kRestartVariable is set. In
// the restarted role AskSaveFileName opens the dialog while the answerer's callback waits for it,
// copies its folder and presses Cancel. The folder is read only after Finish, and the exit code
// carries the result.
int RunRestartCheck() {
  wchar_t expected[MAX_PATH] = {};
  GetEnvironmentVariableW(kRestartVariable, expected, MAX_PATH);
  profile::SetRegistryKey(u"Brimvale", u"TallyraReportTests");
  std::wstring folder;
  testing_win::Answerer answerer([&folder](DWORD thread) {
    HWND dialog = testing_win::WaitForDialog(thread);
    if (dialog == nullptr) return;
    wchar_t path[MAX_PATH] = {};
    SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(path));
    folder = path;
    testing_win::PressButton(dialog, IDCANCEL);
    testing_win::WaitUntilGone(dialog);
  });
  const bool cancelled = report::AskSaveFileName(nullptr, {u"Save", u"Text", u"", u"%1?", u""}).path.empty();
  const bool quiet = answerer.Finish().empty();
  std::fwprintf(stderr, L"restarted program opened in %ls\n", folder.c_str());
  // The variable's folder ends in a backslash, so one is added before comparing. If no dialog was
  // found, folder is empty and the result is 1.
  return cancelled && quiet && folder + L"\\" == expected ? 0 : 1;
}

int main(int argc, char** argv) {
  // With no buffer the call returns the size needed, terminator included, so 0 means the variable
  // is not set.
  if (GetEnvironmentVariableW(kRestartVariable, nullptr, 0) != 0) return RunRestartCheck();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
