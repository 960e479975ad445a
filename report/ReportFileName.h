// Rules for the file name the user chose for a report and the save dialog's type list.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace report {

// Room for the report type's text in the save dialog's file-type list.
inline constexpr size_t kMaxFileTypeText = 49;

// The folder part of a chosen path: everything before the file name, which
// starts at fileNameOffset (the final separator stays with the folder).
std::u16string FolderPart(std::u16string_view path, size_t fileNameOffset);

// The path with `ending` (".txt" for the report, ".csv") appended when the file name itself (from fileNameOffset
// on) holds no "."; a dot in the folder part does not count.
std::u16string WithReportEnding(std::u16string_view path, size_t fileNameOffset, std::u16string_view ending = u".txt");

// The report type's entry text: the language's text, cut to 49 units (one less
// when the 49th would split a character outside the Basic Multilingual Plane),
// then " (*.txt)", as the system writes its own types.
std::u16string ReportFileTypeText(std::u16string_view txtFileText);
// The CSV type's entry text: the language's text, cut as above, then " (*.csv)".
// (An empty text gives the bracket alone.)
std::u16string CsvFileTypeText(std::u16string_view csvFileText);

// The save dialog's title from the caption of the button that opens it: the
// "..." (or "…") that says a dialog follows, and blanks before it, dropped.
std::u16string SaveDialogTitle(std::u16string_view buttonCaption);

// The file name the save dialog offers for a report of `folder` (a Windows
// path): the folder's own name; empty for a drive's root or a path without a name.
std::u16string OfferedReportName(std::u16string_view folder);

}  // namespace report
