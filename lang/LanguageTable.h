// The interface texts of the language in use: a map from "IDS_" key to text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

class LanguageTable {
 public:
  // The text stored for the key, or the empty text when the key is absent
  // (absent and empty look the same to every caller). Keys match exactly.
  const std::u16string& Lookup(std::u16string_view key) const;
  // The stored text, or `english` when the key is absent or empty: a language
  // file older than the key must not leave a control or message blank.
  std::u16string LookupOr(std::u16string_view key, std::u16string_view english) const;
  void Set(std::u16string key, std::u16string text);
  void Clear() { m_texts.clear(); }
  size_t Size() const { return m_texts.size(); }
  const std::unordered_map<std::u16string, std::u16string>& Entries() const { return m_texts; }

 private:
  std::unordered_map<std::u16string, std::u16string> m_texts;
};

// Applies one line of a language file to the table: a line whose very first
// character is "#" is a comment; tabs count as blanks; the key is what comes
// before the first blank, the text what comes after it, both trimmed; a later
// line replaces an earlier text. A line with an empty key (no blank, or a blank
// first) changes nothing.
void ApplyLanguageLine(LanguageTable& table, std::u16string_view line);

// How loading went, for callers that tell the user (the program's own start
// does not): `opened` false with the open's reason, or `opened` true with the
// code of a read error that ended an 8-bit file early (0 when it was read whole).
struct LanguageFileStatus {
  bool opened = false;
  int osError = 0;
};

// The most bytes a language file may hold: the shipped ones hold 5 KB, and a
// stream that never ends must not be read for ever.
inline constexpr uint64_t kMostLanguageFileBytes = 1024 * 1024;

// Empties the table, then fills it from commonDataDir + separator + "Inter" +
// separator + fileName. A file that cannot be opened leaves the table empty.
// A read error in a UTF-16LE file throws CFileException (the lines before it stay).
// The file is opened and read once, so it may be a pipe.
LanguageFileStatus LoadLanguageFile(const std::u16string& commonDataDir, LanguageTable& table,
                                    const std::u16string& fileName);

// The same for a language file given by its full path (the command-line front
// end). A file or a pipe is read. A device is not opened (osError is
// CStdioFile::DeviceRefusedCode()); a file longer than kMostLanguageFileBytes
// is read up to there and fails as a read error with CStdioFile::TooLargeCode().
LanguageFileStatus LoadLanguageFileFromPath(LanguageTable& table, const std::u16string& path);
