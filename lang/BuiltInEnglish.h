// English built in: what every key reads when no language file can be loaded.
#pragma once

#include <string>
#include <vector>

#include "lang/LanguageTable.h"

// The lines of the shipped English.txt, as the build found them.
std::vector<std::u16string> BuiltInEnglishLines();

// Empties the table, then fills it from those lines, as loading English.txt would.
void LoadBuiltInEnglish(LanguageTable& table);
