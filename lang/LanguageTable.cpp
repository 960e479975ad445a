// The translation table and the language-file loader.
#include "lang/LanguageTable.h"

#include "core/Platform.h"
#include "core/Text.h"
#include "textfile/StdioFileEx.h"

const std::u16string& LanguageTable::Lookup(std::u16string_view key) const {
  static const std::u16string s_empty;
  const auto found = m_texts.find(std::u16string(key));
  return found == m_texts.end() ? s_empty : found->second;
}

std::u16string LanguageTable::LookupOr(std::u16string_view key, std::u16string_view english) const {
  const std::u16string& text = Lookup(key);
  return text.empty() ? std::u16string(english) : text;
}

void LanguageTable::Set(std::u16string key, std::u16string text) { m_texts.insert_or_assign(std::move(key), std::move(text)); }

void ApplyLanguageLine(LanguageTable& table, std::u16string_view line) {
  if (!line.empty() && line.front() == u'#') return;
  std::u16string blanked(line);
  for (auto& c : blanked) {
    if (c == u'\t') c = u' ';
  }
  const size_t blank = blanked.find(u' ');
  if (blank == std::u16string::npos) return;  // no blank: the key would be empty
  const std::u16string_view all(blanked);
  const std::u16string_view key = text::Trim(all.substr(0, blank));
  // The empty key is never looked up; keeping it out of the table makes such
  // lines have no effect at all.
  if (key.empty()) return;
  table.Set(std::u16string(key), std::u16string(text::Trim(all.substr(blank + 1))));
}

LanguageFileStatus LoadLanguageFileFromPath(LanguageTable& table, const std::u16string& path) {
  table.Clear();
  LanguageFileStatus status;
  CStdioFileEx file;
  CFileException error;
  if (!file.Open(path, CStdioFile::typeText | CStdioFile::modeNoDevice, &error)) {
    status.osError = error.m_lOsError;
    return status;
  }
  status.opened = true;
  file.LimitReading(kMostLanguageFileBytes);
  // An 8-bit line longer than a read gives comes in pieces: a piece is no line
  // of its own, or the tail of a long text could set another key.
  std::u16string line;
  std::u16string piece;
  bool joining = false;
  while (file.ReadString(piece)) {
    if (joining) {
      line += piece;
    } else {
      line.swap(piece);
    }
    joining = !file.LastLineEnded();
    if (!joining) ApplyLanguageLine(table, line);
  }
  if (joining) ApplyLanguageLine(table, line);
  status.osError = file.ReadError();
  return status;
}

LanguageFileStatus LoadLanguageFile(const std::u16string& commonDataDir, LanguageTable& table,
                                    const std::u16string& fileName) {
  std::u16string path = commonDataDir;
  path += platform::kPathSeparator;
  path += u"Inter";
  path += platform::kPathSeparator;
  path += fileName;
  return LoadLanguageFileFromPath(table, path);
}
