// The shipped English language file: every key the program uses, with the
// captions of the dialog templates where a key has one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/LangTestFiles.h"
#include "lang/BuiltInEnglish.h"
#include "lang/LanguageTable.h"

namespace {

struct KeyCase {
  const char16_t* key;
  const char16_t* text;  // the exact text, or nullptr when any non-empty text will do
};

const KeyCase kKeys[] = {
    {u"IDS_LANG", u"English"},
    {u"IDS_LANGORIG", u"English"},
    {u"IDS_UP", u"Up"},
    {u"IDS_REFRESH", u"Refresh"},
    {u"IDS_STOP", u"Stop"},                                          // the Refresh button while a scan runs
    {u"IDS_SCANNING", u"Reading: %1 folders, %2 files, %3 - %4"},  // the totals line while a scan runs
    {u"IDS_STOPPED", u"Scan stopped"},                               // the totals line after Stop or Esc
    {u"IDS_OPEN", u"Open"},                        // the row menu
    {u"IDS_SHOWINEXPLORER", u"Show in Explorer"},
    {u"IDS_COPYPATH", u"Copy path"},
    {u"IDS_PROPERTIES", u"Properties"},
    {u"IDS_NOTAFOLDER", u"%1 is no longer a folder: it was moved, removed or replaced since the scan."},  // Open refused
    {u"IDS_NOTAFILE", u"%1 is no longer a file: it was moved, removed or replaced since the scan."},  // a file row's action refused
    // The header menu's own choices, the exact bytes in a row's tip, the views' tabs and the types' column.
    {u"IDS_SIZESINUNITS", u"Sizes in units"},
    {u"IDS_SHOWFILES", u"Show files"},
    {u"IDS_TIPBYTES", u"%1 bytes"},
    {u"IDS_SHOWMAP", u"Map"},                            // the box that shows the map under the list
    {u"IDS_MAPSHARE", u"%1 of the shown folder"},       // a map tile's tip
    {u"IDS_VIEWFOLDERS", u"Folders"},
    {u"IDS_VIEWLARGEST", u"Largest files"},
    {u"IDS_VIEWTYPES", u"File types"},
    {u"IDS_EXTENSION", u"Extension"},
    {u"IDS_NOEXTENSION", u"(no extension)"},
    // A red row's tip: why it is red (app/RowTip, whose built-in English equals these).
    {u"IDS_WHYDENIED", u"Access denied: %1"},
    {u"IDS_WHYLOOP", u"%1 leads back up to %2"},
    {u"IDS_WHYVANISHED", u"Gone or no longer a folder: %1"},
    // A link to a folder's tip, entered or skipped (app/RowTip's LinkTipText).
    {u"IDS_TIPLINK", u"%1 is a link to a folder: what it leads to counts here again"},
    {u"IDS_TIPLINKSKIPPED", u"%1 is a link to a folder, not entered"},
    {u"IDS_WHYTOOLONG", u"Path too long: %1"},
    {u"IDS_WHYUNREADABLE", u"Could not be read: %1 (%2)"},
    {u"IDS_IGNOREER", u"Ignore errors"},
    {u"IDS_SKIPLINKS", u"Skip links to folders"},
    {u"IDS_PRINT", u"Print..."},
    {u"IDS_SAVE", u"Save as..."},
    {u"IDS_PRINTFAILED", u"The report could not be printed."},
    {u"IDS_SETTINGS", u"Settings"},
    {u"IDS_EXIT", u"Exit"},
    {u"IDS_TOTAL", u"Total:"},  // the totals line reads "Total: 3,000 / 0 / 3"
    {u"IDS_NAME", u"Name"},
    {u"IDS_SIZE", u"Size"},
    {u"IDS_COLSHARE", u"% of folder"},  // the columns of the header's column menu
    {u"IDS_COLFILES", u"Files"},
    {u"IDS_COLFOLDERS", u"Folders"},
    {u"IDS_COLDISKSIZE", u"Size on disk"},
    {u"IDS_COLCHANGED", u"Last change"},
    {u"IDS_ABOUTBOX", u"About Tallyra"},
    {u"IDS_ERRMES", nullptr},
    {u"IDS_DIRECTORY", u"Directory:"},
    {u"IDS_TXTFILE", u"Text file"},
    {u"IDS_CSVFILE", u"CSV (comma-separated)"},  // the save dialog's second type
    {u"IDS_REPLACEFILE", u"%1 already exists. Do you want to replace it?"},  // the ending added to a typed name
    {u"IDS_LOCSET", u"Localization settings"},
    {u"IDS_CHOOSELANG", u"Choose interface language"},
    {u"IDS_EDIT", u"Edit"},
    {u"IDS_REMOVE", u"Remove"},
    {u"IDS_CREATELANG", u"Create new interface language"},
    {u"IDS_LANGNAME", u"Language name (in English):"},
    {u"IDS_LANGNAMEORIG", u"Language name (original):"},
    {u"IDS_CREATE", u"Create"},
    // A refused language name: the message, the reason, the hint (NameProblemText).
    {u"IDS_BADLANGNAME", u"No language was created: \"%1\" cannot be the name of a language file."},
    {u"IDS_BADLANGSLASH", nullptr},
    {u"IDS_BADLANGDOTS", nullptr},
    {u"IDS_BADLANGCHAR", nullptr},
    {u"IDS_BADLANGDEVICE", nullptr},
    {u"IDS_BADLANGLONG", nullptr},
    {u"IDS_BADLANGHINT", nullptr},
    {u"IDS_OK", u"OK"},
    {u"IDS_CANCEL", u"Cancel"},
    // Settings: the kept scans.
    {u"IDS_SCANSGROUP", u"Earlier scans"},
    {u"IDS_KEEPSCANS", u"Keep each scan"},
    {u"IDS_FORGETSCANS", u"Forget kept scans"},
    {u"IDS_FORGETSCANSASK", nullptr},
    {u"IDS_FORGETSCANSFAILED", nullptr},
};

void ExpectEveryKey(const LanguageTable& table) {
  for (const auto& k : kKeys) {
    const std::u16string key = k.key;
    SCOPED_TRACE(std::string(key.begin(), key.end()));
    if (k.text != nullptr) {
      EXPECT_EQ(table.Lookup(key), k.text);
    } else {
      EXPECT_FALSE(table.Lookup(key).empty());
    }
  }
  EXPECT_EQ(table.Size(), std::size(kKeys)) << "a key the program does not use";
}

TEST(EnglishFile, HoldsEveryKey) {
  LanguageTable table;
  LoadLanguageFileFromPath(table, langtest::SourcePath("lang/files/English.txt"));
  ExpectEveryKey(table);
  EXPECT_NE(table.Lookup(u"IDS_ERRMES").find(u"Ignore errors"), std::u16string::npos);
}

// The program holds the same texts, for when it finds no language file at all.
TEST(EnglishFile, IsBuiltIntoTheProgram) {
  LanguageTable file;
  LoadLanguageFileFromPath(file, langtest::SourcePath("lang/files/English.txt"));
  LanguageTable builtIn;
  builtIn.Set(u"IDS_STALE", u"emptied first");
  LoadBuiltInEnglish(builtIn);
  ExpectEveryKey(builtIn);
  EXPECT_EQ(builtIn.Entries(), file.Entries());
}

// Stored as ASCII with CR LF line ends: the same bytes in every ANSI code page.
TEST(EnglishFile, IsAsciiWithCrLf) {
  std::string path;
  for (const char16_t c : langtest::SourcePath("lang/files/English.txt")) path.push_back(static_cast<char>(c));
  const std::string bytes = langtest::ReadBytes(path);
  ASSERT_FALSE(bytes.empty());
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    ASSERT_LT(b, 0x80) << "at byte " << i;
    if (b == '\n') {
      ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "a bare LF at byte " << i;
    }
  }
  EXPECT_TRUE(bytes.ends_with("\r\n"));
}

#ifdef _WIN32
// The test bed installs the file where the program looks for it.
TEST(EnglishFile, InstalledInTheCommonDataFolder) {
  const char* programData = std::getenv("ProgramData");
  ASSERT_NE(programData, nullptr);
  const std::string dataDir = std::string(programData) + "\\Tallyra";
  LanguageTable table;
  LoadLanguageFile(std::u16string(dataDir.begin(), dataDir.end()), table, u"English.txt");
  ExpectEveryKey(table);
}
#endif

}  // namespace
