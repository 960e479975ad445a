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
// followed directly by "(.txt)".
std::u16string ReportFileTypeText(std::u16string_view txtFileText);
// The CSV type's entry text: the language's text, cut as above, then " (*.csv)".
std::u16string CsvFileTypeText(std::u16string_view csvFileText);

}  // namespace report
