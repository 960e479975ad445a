// The program's application object: data folders, settings, interface
// language and command line, then the main dialog for the program's whole life.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/CommandLine.h"
#include "lang/LanguageTable.h"
#include "win/App.h"

class CTallyraApp : public CWinApp {
 public:
  BOOL InitInstance() override;

  // Start-up steps, in the order InitInstance runs them.
  void InitDataFolders();
  void InitLanguage();
  StartupOptions ReadStartupOptions() const;

  // Refills the table from the named file of the language folder; false when
  // the file could not be opened (the table then holds the built-in English).
  bool LoadLanguage(const std::u16string& fileName);
  // Where the complete scans are kept: "Scans" in the local data folder; empty without one.
  std::u16string KeptScansFolder() const { return m_strLocalDataDir.empty() ? std::u16string() : m_strLocalDataDir + u"\\Scans"; }

  std::u16string m_strLangFile;       // "X.txt" in use; empty when none was chosen or its file is gone
  std::u16string m_strLocalDataDir;   // local application data + "\Tallyra"
  std::u16string m_strCommonDataDir;  // all-users application data + "\Tallyra"
  LanguageTable m_languageTable;
};

// The one application object, and the text of a key in the interface language.
CTallyraApp& TheApp();
const std::u16string& LangText(std::u16string_view key);
// The same, or the English text where the language file has none (LanguageTable::LookupOr).
std::u16string LangTextOr(std::u16string_view key, std::u16string_view english);

// Splits a command line the way the shell does (CommandLineToArgvW).
std::vector<std::u16string> SplitCommandLine(const std::u16string& line);

// The folder the program was started from, with its trailing backslash.
extern std::u16string g_strProgramDir;
