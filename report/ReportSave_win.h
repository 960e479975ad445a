// "Save as...": the save dialog for a report file and writing the report with
// the user told of any failure.
//
// The main dialog's OnSaveAs:
//   report::SaveChoice choice = report::AskReportOrCsvFileName(hwnd, title, txtFileText, csvFileText);
//   if (choice.type == report::SaveType::kTextReport) report::WriteReportOrTell(hwnd, choice.path, report::BuildReportLines(...));
//   else report::WriteBytesOrTell(hwnd, choice.path, csvBytes);
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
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

enum class SaveType { kTextReport, kCsv };
struct SaveChoice {
  std::u16string path;  // empty when cancelled
  SaveType type = SaveType::kTextReport;
};
// The same with a third type, csvFileText + " (*.csv)", after the report's, which
// stays preselected; with the CSV type chosen a name without "." gets ".csv".
SaveChoice AskReportOrCsvFileName(HWND owner, const std::u16string& title, const std::u16string& txtFileText,
                                  const std::u16string& csvFileText);

// Writes the lines as the report file. On failure shows a message box modal to
// `owner` that names the file and gives the system's reason, and returns false.
bool WriteReportOrTell(HWND owner, const std::u16string& file, const std::vector<std::u16string>& lines);
// Writes `bytes` as the file, replaced as safely as the report, and tells a failure the same way.
bool WriteBytesOrTell(HWND owner, const std::u16string& file, std::string_view bytes);

}  // namespace report
