// "Save as...": the save dialog for a report file and writing the report with
// the user told of any failure.
//
// The main dialog's OnSaveAs:
//   std::u16string file = report::AskReportFileName(hwnd, texts.Lookup(u"IDS_SAVE"), texts.Lookup(u"IDS_TXTFILE"));
//   if (!file.empty()) report::WriteReportOrTell(hwnd, file, report::BuildReportLines(...));
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "report/ReportLines.h"

namespace report {

// Shows the save dialog modal to `owner`, opening in the folder of the last
// report ("lastdir"), with the types "All (*.*)" and txtFileText + "(.txt)"
// (the latter preselected). Returns the chosen path, with ".txt" added when the
// file name holds no "."; the empty string when the user cancels. Stores the
// chosen folder, final backslash included, as "lastdir". When ".txt" was added
// and that file exists, asks before it is replaced; No counts as cancel.
std::u16string AskReportFileName(HWND owner, const std::u16string& title, const std::u16string& txtFileText);

// Writes the lines as the report file. On failure shows a message box modal to
// `owner` that names the file and gives the system's reason, and returns false.
bool WriteReportOrTell(HWND owner, const std::u16string& file, const std::vector<std::u16string>& lines);

}  // namespace report
