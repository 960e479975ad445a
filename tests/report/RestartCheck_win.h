// The second half of the "lastdir" test: this test program started again as a
// new process opens the save dialog and checks the folder it opens in.
#pragma once

// Set to the expected folder (with its final backslash) by the first half.
inline constexpr wchar_t kRestartVariable[] = L"TALLYRA_REPORT_RESTART_FOLDER";

// Opens the save dialog with the tests' settings key, reads its folder, cancels.
// Returns 0 when it opened in the expected folder.
int RunRestartCheck();
