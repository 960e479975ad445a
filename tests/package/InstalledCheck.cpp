// Checks an installed Tallyra from inside Windows, for tests/package/run.sh:
//   installed-check activate FOLDER   the context-menu handler the way Explorer
//       uses it: the class named under Directory\ShellEx\ContextMenuHandlers is
//       created, initialised with the shell's data object for FOLDER, asked for
//       its menu, and its command invoked. Then the main window of the program
//       in the folder named by HKLM "path" must show FOLDER; it is closed again.
//   installed-check shortcut PROGRAM  the Start-menu shortcut "Tallyra.lnk" of
//       all users or of the current user points at PROGRAM.
//   installed-check version FILE      prints FILE's version resource: the fixed
//       file and product versions, then the FileVersion and ProductVersion texts.
// Prints what it finds; exit status 0 when the check holds.
#include <windows.h>

#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Read below HKEY_CLASSES_ROOT; the key's unnamed value holds the handler's class id as text.
const wchar_t kHandlerKey[] = L"Directory\\ShellEx\\ContextMenuHandlers\\TallyraShlExt";
const wchar_t kSettingsKey[] = L"Software\\Brimvale\\Tallyra";
const int kPathControl = 1000;  // the main dialog's folder field
// Applied twice by Activate, for the window to appear and again for the process to end, so a run
// can wait about a minute.
const DWORD kWaitMs = 30000;

// Returns 1 so that a caller can report and leave in one statement. Failures without an HRESULT
// print 0x00000000.
int Fail(const wchar_t* what, HRESULT hr = S_OK) {
  fwprintf(stderr, L"installed-check: %ls (0x%08lx)\n", what, static_cast<unsigned long>(hr));
  return 1;
}

// A null name reads the key's unnamed value. A missing value, one that is no string and one too
// long for the buffer all give an empty string, so callers test only for that.
std::wstring ReadRegString(HKEY root, const wchar_t* key, const wchar_t* name) {
  wchar_t text[1024] = {};
  // The size is in bytes, not characters, and leaves out the last element, which stays zero and
  // ends the text.
  DWORD bytes = sizeof(text) - sizeof(wchar_t);
  if (RegGetValueW(root, key, name, RRF_RT_REG_SZ, nullptr, text, &bytes) != ERROR_SUCCESS) return {};
  return text;
}

// Compares text only, ignoring case: C:\Data equals c:\DATA, but a trailing backslash or a short
// 8.3 name makes two paths differ.
bool SamePath(const std::wstring& a, const std::wstring& b) { return lstrcmpiW(a.c_str(), b.c_str()) == 0; }

// Gives an empty string when the process cannot be opened or its path cannot be read; MatchWindow
// then passes that window over.
std::wstring ImageOf(DWORD pid) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return {};
  wchar_t path[MAX_PATH * 4] = {};
  DWORD size = MAX_PATH * 4;
  if (!QueryFullProcessImageNameW(process, 0, path, &size)) path[0] = 0;
  CloseHandle(process);
  return path;
}

// Travels through EnumWindows as its LPARAM: the program's path goes in, and found stays null
// until a window matches.
struct WindowSearch {
  std::wstring program;
  HWND found = nullptr;
};

// Returning TRUE goes on to the next window, FALSE ends the enumeration. The window tests come
// first, so a process is opened only for a visible window that has the folder field.
BOOL CALLBACK MatchWindow(HWND hwnd, LPARAM param) {
  auto* search = reinterpret_cast<WindowSearch*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (!IsWindowVisible(hwnd) || !GetDlgItem(hwnd, kPathControl)) return TRUE;
  if (!SamePath(ImageOf(pid), search->program)) return TRUE;
  search->found = hwnd;
  return FALSE;
}

// The shell's data object for one folder, as Explorer hands it to the handler.
IDataObject* ShellDataObject(const std::wstring& folder) {
  PIDLIST_ABSOLUTE pidl = nullptr;
  if (FAILED(SHParseDisplayName(folder.c_str(), nullptr, &pidl, 0, nullptr))) return nullptr;
  IShellFolder* parent = nullptr;
  PCUITEMID_CHILD child = nullptr;
  IDataObject* data = nullptr;
  // The child id points into pidl and is not freed by itself, so pidl must live until
  // GetUIObjectOf has used it.
  if (SUCCEEDED(SHBindToParent(pidl, IID_IShellFolder, reinterpret_cast<void**>(&parent), &child))) {
    if (FAILED(parent->GetUIObjectOf(nullptr, 1, &child, IID_IDataObject, nullptr, reinterpret_cast<void**>(&data)))) {
      data = nullptr;
    }
    parent->Release();
  }
  CoTaskMemFree(pidl);
  return data;
}

int Activate(const std::wstring& folder) {
  const std::wstring clsidText = ReadRegString(HKEY_CLASSES_ROOT, kHandlerKey, nullptr);
  CLSID clsid = {};
  if (clsidText.empty() || FAILED(CLSIDFromString(clsidText.c_str(), &clsid))) return Fail(L"no handler registered");
  const std::wstring programFolder = ReadRegString(HKEY_LOCAL_MACHINE, kSettingsKey, L"path");
  if (programFolder.empty()) return Fail(L"no \"path\" under HKEY_LOCAL_MACHINE");
  const std::wstring program = programFolder + L"\\Tallyra.exe";

  IContextMenu* menu = nullptr;
  // An in-process server is loaded into this program, so the handler's DLL must have the same
  // bitness as this check.
  HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IContextMenu, reinterpret_cast<void**>(&menu));
  if (FAILED(hr)) return Fail(L"CoCreateInstance", hr);
  IShellExtInit* init = nullptr;
  IDataObject* data = ShellDataObject(folder);
  if (!data) return Fail(L"no shell data object for the folder");
  hr = menu->QueryInterface(IID_IShellExtInit, reinterpret_cast<void**>(&init));
  // The handler learns its folder here, so this must come before the menu is asked for. If
  // QueryInterface failed, hr keeps that error and the one test below covers both calls.
  if (SUCCEEDED(hr)) hr = init->Initialize(nullptr, data, nullptr);
  if (init) init->Release();
  data->Release();
  if (FAILED(hr)) return Fail(L"Initialize", hr);

  HMENU hMenu = CreatePopupMenu();
  // Offers the handler command ids 100 to 0x7FFF. On success the code part of the result is the
  // highest id offset used plus one, so a single item with id 100 gives 1, the value required
  // below.
  hr = menu->QueryContextMenu(hMenu, 0, 100, 0x7FFF, CMF_NORMAL | CMF_EXPLORE);
  wchar_t item[128] = {};
  GetMenuStringW(hMenu, 100, item, 128, MF_BYCOMMAND);
  DestroyMenu(hMenu);
  wprintf(L"menu item: %ls\n", item);
  if (hr != MAKE_HRESULT(SEVERITY_SUCCESS, 0, 1)) return Fail(L"QueryContextMenu", hr);

  CMINVOKECOMMANDINFO info = {};
  info.cbSize = sizeof(info);
  // A verb whose high word is zero is an offset from the first id offered, not the id itself: 0
  // means item 100.
  info.lpVerb = MAKEINTRESOURCEA(0);
  info.nShow = SW_SHOWNORMAL;
  hr = menu->InvokeCommand(&info);
  menu->Release();
  if (hr != S_OK) return Fail(L"InvokeCommand", hr);

  WindowSearch search{program};
  // The program starts in a process of its own, so its window is polled for every 100 ms until it
  // is found or the deadline passes.
  for (const ULONGLONG deadline = GetTickCount64() + kWaitMs; !search.found && GetTickCount64() < deadline;) {
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    if (!search.found) Sleep(100);
  }
  if (!search.found) return Fail(L"no window of the installed program appeared");
  wchar_t shown[1024] = {};
  // WM_GETTEXT is sent directly because GetWindowTextW does not read a control that belongs to
  // another process.
  SendMessageW(GetDlgItem(search.found, kPathControl), WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(shown));
  wprintf(L"started: %ls\nfolder shown: %ls\n", program.c_str(), shown);

  DWORD pid = 0;
  GetWindowThreadProcessId(search.found, &pid);
  // Opened before the window is told to close: afterwards the process may be gone and its id
  // reused.
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
  PostMessageW(search.found, WM_CLOSE, 0, 0);
  // A program that ignores WM_CLOSE is ended by force, so that it does not outlive the check; this
  // does not change the result.
  if (process && WaitForSingleObject(process, kWaitMs) != WAIT_OBJECT_0) TerminateProcess(process, 1);
  if (process) CloseHandle(process);
  // The program takes the folder from its command line in upper case.
  return SamePath(shown, folder) ? 0 : Fail(L"the program shows another folder");
}

// Looks in both Programs folders and wants exactly one shortcut in total. A wrong target fails at
// once, even if the other folder holds a right one.
int Shortcut(const std::wstring& program) {
  int found = 0;
  for (int csidl : {CSIDL_COMMON_PROGRAMS, CSIDL_PROGRAMS}) {
    wchar_t folder[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, folder))) continue;
    const std::wstring lnk = std::wstring(folder) + L"\\Tallyra.lnk";
    if (GetFileAttributesW(lnk.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
    IShellLinkW* link = nullptr;
    IPersistFile* file = nullptr;
    // Stays empty when the link cannot be loaded, and then fails the comparison with the program's
    // path.
    wchar_t target[MAX_PATH] = {};
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link)))) {
      if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
          SUCCEEDED(file->Load(lnk.c_str(), STGM_READ))) {
        link->GetPath(target, MAX_PATH, nullptr, 0);
      }
      if (file) file->Release();
      link->Release();
    }
    wprintf(L"%ls -> %ls\n", lnk.c_str(), target);
    if (!SamePath(target, program)) return Fail(L"the shortcut points elsewhere");
    ++found;
  }
  return found == 1 ? 0 : Fail(found ? L"more than one shortcut" : L"no shortcut");
}

int Version(const std::wstring& file) {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &handle);
  // VerQueryValueW hands out pointers into this buffer, so it must outlive fixed and text.
  std::vector<BYTE> data(size);
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (size == 0 || !GetFileVersionInfoW(file.c_str(), 0, size, data.data()) ||
      !VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length)) {
    return Fail(L"no version resource");
  }
  // Each DWORD packs two 16-bit fields, high word first: 0x00010002 and 0x00030004 give 1.2.3.4.
  const auto fields = [](DWORD ms, DWORD ls) {
    return std::to_wstring(HIWORD(ms)) + L"." + std::to_wstring(LOWORD(ms)) + L"." + std::to_wstring(HIWORD(ls)) +
           L"." + std::to_wstring(LOWORD(ls));
  };
  std::wstring line = fields(fixed->dwFileVersionMS, fixed->dwFileVersionLS) + L" " +
                      fields(fixed->dwProductVersionMS, fixed->dwProductVersionLS);
  for (const wchar_t* name : {L"FileVersion", L"ProductVersion"}) {
    wchar_t* text = nullptr;
    // Only this one string table is asked; a text it does not hold is printed as "-" and is no
    // failure.
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
    line += L" ";
    line += VerQueryValueW(data.data(), query.c_str(), reinterpret_cast<void**>(&text), &length) ? text : L"-";
  }
  wprintf(L"%ls\n", line.c_str());
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return Fail(L"usage: installed-check activate FOLDER | shortcut PROGRAM | version FILE");
  // Shell objects and context-menu handlers expect a single-threaded apartment, so this must
  // precede every command.
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return Fail(L"CoInitializeEx");
  const std::wstring command = argv[1];
  // Remains 2 for an unknown command, which tells it apart from a failed check, status 1.
  int status = 2;
  if (command == L"activate") status = Activate(argv[2]);
  if (command == L"shortcut") status = Shortcut(argv[2]);
  if (command == L"version") status = Version(argv[2]);
  CoUninitialize();
  return status;
}
