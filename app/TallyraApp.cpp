// Start-up of the program: common controls, data folders, settings, language,
// command line, then the main dialog.
#include "app/TallyraApp.h"

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include "app/TallyraDlg.h"
#include "lang/BuiltInEnglish.h"
#include "textfile/StdioFile.h"
#include "win/Boundary.h"
#include "win/ErrorText.h"
#include "win/Handles.h"
#include "win/Profile.h"
#include "core/WideText.h"

std::u16string g_strProgramDir;

CTallyraApp& TheApp() { return *static_cast<CTallyraApp*>(CWinApp::Current()); }

const std::u16string& LangText(std::u16string_view key) { return TheApp().m_languageTable.Lookup(key); }

std::u16string LangTextOr(std::u16string_view key, std::u16string_view english) {
  return TheApp().m_languageTable.LookupOr(key, english);
}

namespace {

// The shell's special folder + "\Tallyra", created when nothing of that name exists.
std::u16string DataFolder(int csidl) {
  CCoTaskMem<ITEMIDLIST> pidl;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, pidl.AddressOf())) || !pidl) return {};
  wchar_t path[MAX_PATH] = {};
  if (!SHGetPathFromIDListW(pidl.Get(), path)) return {};
  std::u16string folder = U(path) + u"\\Tallyra";
  if (GetFileAttributesW(W(folder)) == INVALID_FILE_ATTRIBUTES) CreateDirectoryW(W(folder), nullptr);
  return folder;
}

}  // namespace

std::vector<std::u16string> SplitCommandLine(const std::u16string& line) {
  std::vector<std::u16string> arguments;
  int count = 0;
  const CScopedLocal<LPWSTR> argv(CommandLineToArgvW(W(line), &count));
  if (!argv) return arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(U(argv.Get()[i]));
  return arguments;
}

BOOL CTallyraApp::InitInstance() {
  win::SetFaultCaption(u"Tallyra");
  INITCOMMONCONTROLSEX icc{8, 0xFF};
  InitCommonControlsEx(&icc);
  profile::SetRegistryKey(u"Brimvale", u"Tallyra");
  InitDataFolders();
  InitLanguage();

  CTallyraDlg dlg;
  const StartupOptions options = ReadStartupOptions();
  dlg.SetStartState(options.folder, options.ignoreErrors, profile::GetInt(u"SkipLinks", 0) != 0);
  g_strProgramDir = options.programDir;
  dlg.DoModal();
  return FALSE;
}

void CTallyraApp::InitDataFolders() {
  m_strLocalDataDir = DataFolder(CSIDL_LOCAL_APPDATA);
  m_strCommonDataDir = DataFolder(CSIDL_COMMON_APPDATA);
}

void CTallyraApp::InitLanguage() {
  std::u16string saved = profile::GetString(u"LangFile");
  if (!saved.empty() && !saved.ends_with(u".txt")) saved += u".txt";
  // A saved language whose file is gone (removed in Settings, or deleted) starts
  // as if none were saved; the stored choice stays until the user makes another.
  if (!saved.empty() && LoadLanguage(saved)) {
    m_strLangFile = saved;
    return;
  }
  m_strLangFile.clear();
  LoadLanguage(u"English.txt");  // or English built in, when even that file is missing
}

StartupOptions CTallyraApp::ReadStartupOptions() const {
  StartupOptions options;
  options.ignoreErrors = profile::GetInt(u"IgnoreErr", 0) != 0;
  ReadCommandLine(U(GetCommandLineW()), SplitCommandLine, options);
  return options;
}

bool CTallyraApp::LoadLanguage(const std::u16string& fileName) {
  try {
    if (LoadLanguageFile(m_strCommonDataDir, m_languageTable, fileName).opened) return true;
    // No file (a program run from a folder without its installed files): English, not blank controls.
    LoadBuiltInEnglish(m_languageTable);
    return false;
  } catch (const CFileException& error) {
    // A language file that opened but cannot be read: say so, keep what was read.
    const std::u16string message = u"The language file " + error.m_strFileName + u" could not be read.\n\n" +
                                   SystemErrorText(static_cast<DWORD>(error.m_lOsError));
    MessageBoxW(nullptr, W(message), L"Tallyra", MB_OK | MB_ICONEXCLAMATION);
    return true;
  }
}
