// A shipped language file of the source tree (lang/files), read as the program reads it.
#pragma once

#include <string>

#include "lang/LanguageTable.h"
#include "tests/support/LangTestFiles.h"

inline LanguageTable ShippedLanguage(const std::string& file) {
  LanguageTable table;
  LoadLanguageFileFromPath(table, langtest::SourcePath("lang/files/" + file));
  return table;
}
