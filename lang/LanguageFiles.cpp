// Language folder rules that need no window: name lines, list entries, the
// rewrite of a created language and the check of a typed file name.
#include "lang/LanguageFiles.h"

#include "core/Text.h"
#include "lang/BuiltInEnglish.h"
#include "textfile/LinesFile.h"
#include "textfile/StdioFileEx.h"

namespace langfiles {

namespace {

constexpr std::u16string_view kEnglishKey = u"IDS_LANG";
constexpr std::u16string_view kOwnKey = u"IDS_LANGORIG";

// Splits a line as the loader does: tabs count as blanks, the key is what comes
// before the first blank and the text what follows, both trimmed.
bool SplitLine(std::u16string_view line, std::u16string& key, std::u16string& value) {
  std::u16string blanked(line);
  for (auto& c : blanked) {
    if (c == u'\t') c = u' ';
  }
  const size_t blank = blanked.find(u' ');
  if (blank == std::u16string::npos) return false;
  const std::u16string_view all(blanked);
  key = std::u16string(text::Trim(all.substr(0, blank)));
  value = std::u16string(text::Trim(all.substr(blank + 1)));
  return true;
}

bool EqualsNoCaseAscii(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (text::AsciiLower(a[i]) != text::AsciiLower(b[i])) return false;
  }
  return true;
}

bool IsReservedDeviceName(std::u16string_view name) {
  // Windows takes the part before the first dot, without trailing blanks and
  // dots, as the device name: "con.txt" and "Con .txt" both mean the console.
  std::u16string_view base = name.substr(0, name.find(u'.'));
  while (!base.empty() && (base.back() == u' ' || base.back() == u'.')) base.remove_suffix(1);
  for (const std::u16string_view device : {u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$"}) {
    if (EqualsNoCaseAscii(base, device)) return true;
  }
  if (base.size() == 4 && (EqualsNoCaseAscii(base.substr(0, 3), u"COM") || EqualsNoCaseAscii(base.substr(0, 3), u"LPT"))) {
    const char16_t digit = base[3];
    // Superscript one to three count as digits here too.
    return (digit >= u'1' && digit <= u'9') || digit == u'\u00B9' || digit == u'\u00B2' || digit == u'\u00B3';
  }
  return false;
}

}  // namespace

std::optional<LanguageNames> ReadLanguageNames(const std::u16string& path) {
  CStdioFileEx file;
  if (!file.Open(path, CStdioFile::typeText)) return std::nullopt;
  std::optional<std::u16string> english;
  std::optional<std::u16string> own;
  try {
    std::u16string line;
    std::u16string key;
    std::u16string value;
    while (!(english && own) && file.ReadString(line)) {
      if (!SplitLine(line, key, value)) continue;
      if (key == kEnglishKey) english = value;
      if (key == kOwnKey) own = value;
    }
  } catch (const CFileException&) {
    return std::nullopt;  // an unreadable file is left out of the list like one that cannot be opened
  }
  if (!english || !own) return std::nullopt;
  return LanguageNames{*english, *own};
}

std::u16string EntryText(const LanguageNames& names) { return names.english + u" (" + names.own + u")"; }

std::u16string ChoiceOfEntry(std::u16string_view entryText) {
  return std::u16string(entryText.substr(0, entryText.find(u" ("))) + u".txt";
}

bool IsKeyLine(std::u16string_view line, std::u16string_view key) {
  if (!line.starts_with(key)) return false;
  return line.size() == key.size() || line[key.size()] == u' ' || line[key.size()] == u'\t';
}

std::vector<std::u16string> WithNames(std::vector<std::u16string> lines, const LanguageNames& names) {
  for (auto& line : lines) {
    if (IsKeyLine(line, kEnglishKey)) {
      line = std::u16string(kEnglishKey) + u"\t\t" + names.english;
    } else if (IsKeyLine(line, kOwnKey)) {
      line = std::u16string(kOwnKey) + u"\t\t" + names.own;
    }
  }
  return lines;
}

bool RewriteNames(const std::u16string& path, const LanguageNames& names) {
  std::vector<std::u16string> lines;
  try {
    CStdioFileEx in;
    if (!in.Open(path, CStdioFile::typeText)) return false;
    std::u16string line;
    while (in.ReadString(line)) lines.push_back(line);
  } catch (const CFileException&) {
    return false;  // nothing is written from a file that was not read whole
  }
  // Through a temporary file: a full disk must not leave a translation cut short.
  return linesfile::WriteUtf16Lines(path, WithNames(std::move(lines), names)).ok;
}

bool WriteBuiltInEnglish(const std::u16string& path, const LanguageNames& names) {
  return linesfile::WriteUtf16Lines(path, WithNames(BuiltInEnglishLines(), names)).ok;
}

NameProblem CheckNewLanguageName(std::u16string_view name) {
  for (const char16_t c : name) {
    if (c == u'\\' || c == u'/') return NameProblem::PathSeparator;
  }
  if (name == u"." || name == u"..") return NameProblem::DotsOnly;
  for (const char16_t c : name) {
    if (c < 0x20 || std::u16string_view(u"<>:\"|?*").find(c) != std::u16string_view::npos) {
      return NameProblem::ForbiddenChar;
    }
  }
  if (IsReservedDeviceName(name)) return NameProblem::ReservedDevice;
  if (name.size() + 4 > 255) return NameProblem::TooLong;
  return NameProblem::None;
}

std::u16string NameProblemText(std::u16string_view name, NameProblem problem, const LanguageTable& texts) {
  struct Reason {
    std::u16string_view key;
    std::u16string_view english;
  };
  Reason reason;
  switch (problem) {
    case NameProblem::None:
      return {};
    case NameProblem::PathSeparator:
      reason = {u"IDS_BADLANGSLASH", u"It contains \\ or /, which would put the file into another folder."};
      break;
    case NameProblem::DotsOnly:
      reason = {u"IDS_BADLANGDOTS", u"It names a folder, not a language."};
      break;
    case NameProblem::ForbiddenChar:
      reason = {u"IDS_BADLANGCHAR",
                u"It contains a character that file names cannot hold (< > : \" | ? * or a control character)."};
      break;
    case NameProblem::ReservedDevice:
      reason = {u"IDS_BADLANGDEVICE", u"Windows reserves it for a device."};
      break;
    case NameProblem::TooLong:
      reason = {u"IDS_BADLANGLONG", u"It is too long for a file name."};
      break;
  }
  std::u16string message = texts.LookupOr(
      u"IDS_BADLANGNAME", u"No language was created: \"%1\" cannot be the name of a language file.");
  // One pass: a name holding "%1" is shown as typed.
  if (const size_t at = message.find(u"%1"); at != std::u16string::npos) message.replace(at, 2, name);
  return message + u" " + texts.LookupOr(reason.key, reason.english) + u"\n\n" +
         texts.LookupOr(u"IDS_BADLANGHINT", u"Type the language's name in English, such as German or Brazilian Portuguese.");
}

}  // namespace langfiles
