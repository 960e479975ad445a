// "Save as...": the save dialog for a report file and writing the report with
// the user told of any failure.
//
// The main dialog's OnSaveAs:
//   report::SaveChoice choice = report::AskSaveFileName(hwnd, {caption, txtFileText, csvFileText, question, name});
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

enum class SaveType { kTextReport, kCsv };
struct SaveChoice {
  std::u16string path;  // empty when cancelled
  SaveType type = SaveType::kTextReport;
};

// What the save dialog says, in the interface language.
struct SaveDialogTexts {
  std::u16string buttonCaption;    // the Save command's caption; the title is it without its "..."
  std::u16string txtFileText;      // the report's type: this text + " (*.txt)"
  std::u16string csvFileText;      // the CSV type: this text + " (*.csv)"; empty for none
  std::u16string replaceQuestion;  // asked before an added ending replaces a file: %1 is its path
  std::u16string offeredName;      // the file name the dialog opens with (no ending); empty for none
};

// Shows the save dialog modal to `owner`, opening in the folder of the last
// report ("lastdir") with the offered name, with the types "All (*.*)", the
// report's (preselected) and the CSV type. Returns the chosen path with the
// chosen type's ending (".txt", ".csv") added when the file name holds no "."
// or is the offered name as offered; an empty path when the user cancels. Stores
// the chosen folder, final backslash included, as "lastdir". When an ending
// was added and that file exists, asks before it is replaced; No counts as cancel.
SaveChoice AskSaveFileName(HWND owner, const SaveDialogTexts& texts);

// Writes the lines as the report file. On failure shows a message box modal to
// `owner` that names the file and gives the system's reason, and returns false.
bool WriteReportOrTell(HWND owner, const std::u16string& file, const std::vector<std::u16string>& lines);
// Writes `bytes` as the file, replaced as safely as the report, and tells a failure the same way.
bool WriteBytesOrTell(HWND owner, const std::u16string& file, std::string_view bytes);

}  // namespace report
