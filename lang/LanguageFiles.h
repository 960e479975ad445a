// What the language settings do to the files of the language folder, apart from
// any window: the names a file declares, the entries the list shows, the check
// of a typed name, and the rewrite of a new language's name lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lang/LanguageTable.h"

namespace langfiles {

// The English name ("IDS_LANG") and the own name ("IDS_LANGORIG") of a language.
struct LanguageNames {
  std::u16string english;
  std::u16string own;
  bool operator==(const LanguageNames&) const = default;
};

// Reads a language file until both name lines have been seen (a later line
// with the same key replaces an earlier one). Nothing when the file cannot be
// opened or read, or lacks one of the two lines.
std::optional<LanguageNames> ReadLanguageNames(const std::u16string& path);

// The list entry of a language: "English name (own name)".
std::u16string EntryText(const LanguageNames& names);

// The language an entry chooses: its text up to the first " (", and ".txt".
std::u16string ChoiceOfEntry(std::u16string_view entryText);

// True when the line is the key's line: it begins with the key followed by a
// blank, a tab or the end (so "IDS_LANGNAME" is not an "IDS_LANG" line).
bool IsKeyLine(std::u16string_view line, std::u16string_view key);

// The lines with the two name lines replaced by key, two tabs and the name.
std::vector<std::u16string> WithNames(std::vector<std::u16string> lines, const LanguageNames& names);

// Reads every line of an existing language file and writes them back as
// UTF-16LE, each ending in CR LF, with the two name lines carrying the new
// names, through a temporary file renamed over it: on any failure the file is
// as it was. False when the file could not be read or rewritten.
bool RewriteNames(const std::u16string& path, const LanguageNames& names);

// Writes the built-in English (lang/BuiltInEnglish.h) as a language file with
// the given names, as RewriteNames writes: what a new language starts from, and
// English.txt itself, where the language folder has no English file to copy.
bool WriteBuiltInEnglish(const std::u16string& path, const LanguageNames& names);

// Why a typed English name cannot become a file of the language folder.
enum class NameProblem {
  None,
  PathSeparator,    // "\" or "/": the file would land in another folder
  DotsOnly,         // "." or "..": names of folders, not of a language
  ForbiddenChar,    // < > : " | ? * or a control character
  ReservedDevice,   // CON, PRN, AUX, NUL, COM1-9, LPT1-9, CONIN$, CONOUT$
  TooLong,          // the name and ".txt" would exceed 255 characters
};

// The check of a name to which ".txt" is appended to make a file name of the
// language folder. The empty name is left to the caller (it creates nothing).
NameProblem CheckNewLanguageName(std::u16string_view name);

// The message telling the user why the name was refused, in the language of
// `texts` (IDS_BADLANGNAME with the name for %1, the reason's key, IDS_BADLANGHINT),
// each key in English where the language file has none.
std::u16string NameProblemText(std::u16string_view name, NameProblem problem, const LanguageTable& texts);

}  // namespace langfiles
