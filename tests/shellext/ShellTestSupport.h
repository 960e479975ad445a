// Helpers for the extension's tests under Wine: paths, regsvr32, registry reads, scratch folders, data objects.
#pragma once

#include <windows.h>

#include <shlobj.h>

#include <optional>
#include <string>
#include <vector>

namespace shelltest {

// The identifiers as the server must publish them, written out independently of its sources.
extern const CLSID kClsid;  // {C99D5638-2D7D-48CD-8740-F403451C919D}
extern const IID kIid;      // {94B5AAB9-73A2-4264-988E-6160AE8A7562}
extern const GUID kLibid;   // {30C46827-4EE0-42E7-A43F-C54AF60DBA47}
extern const wchar_t kClsidText[];
extern const wchar_t kAppIdText[];
extern const wchar_t kLibidText[];
extern const wchar_t kIidText[];

// A Linux path as Wine shows it (Z:\...).
std::wstring WinePath(const char* linuxPath);
// The built TallyraExt.dll and the recorder that stands in for Tallyra.exe.
std::wstring ExtensionDll();
std::wstring RecorderExe();

// Runs the 64-bit regsvr32 silently on dll; its exit code (0 is success).
DWORD Regsvr32(const std::wstring& dll, bool unregister);

std::optional<std::wstring> ReadString(HKEY root, const std::wstring& key, const wchar_t* name);
bool KeyExists(HKEY root, const std::wstring& key);
std::vector<std::wstring> SubkeyNames(HKEY root, const std::wstring& key);
std::vector<std::wstring> ValueNames(HKEY root, const std::wstring& key);
bool WriteString(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& value);
void DeleteValue(HKEY root, const std::wstring& key, const wchar_t* name);

// A fresh folder under %TEMP%, removed with everything in it when this goes.
class CScratchFolder {
 public:
  explicit CScratchFolder(const std::wstring& hint = L"");
  ~CScratchFolder();
  CScratchFolder(const CScratchFolder&) = delete;
  CScratchFolder& operator=(const CScratchFolder&) = delete;
  const std::wstring& Path() const { return m_path; }

 private:
  std::wstring m_path;
};

// A program folder for the "path" value: the recorder copied in as Tallyra.exe.
class CProgramFolder {
 public:
  CProgramFolder();
  const std::wstring& Path() const { return m_folder.Path(); }
  // Command lines of the starts recorded so far, waiting up to timeoutMs for at least `atLeast`.
  std::vector<std::wstring> Starts(size_t atLeast, DWORD timeoutMs) const;

 private:
  CScratchFolder m_folder;
};

// The "path" values of both hives and the keys on the way, as they were before
// a test, restored when this goes; both values are removed meanwhile.
class CPathValueGuard {
 public:
  CPathValueGuard();
  ~CPathValueGuard();
  CPathValueGuard(const CPathValueGuard&) = delete;
  CPathValueGuard& operator=(const CPathValueGuard&) = delete;

 private:
  struct Saved {
    HKEY root;
    bool companyKey, programKey;
    std::optional<std::wstring> value;
  };
  Saved m_saved[2];
};

// Registers the DLL with regsvr32 and unregisters it again when this goes;
// shell keys that did not exist before are removed then too.
class CRegistrationGuard {
 public:
  explicit CRegistrationGuard(std::wstring dll = ExtensionDll());
  ~CRegistrationGuard();
  CRegistrationGuard(const CRegistrationGuard&) = delete;
  CRegistrationGuard& operator=(const CRegistrationGuard&) = delete;
  DWORD Result() const { return m_result; }

 private:
  std::wstring m_dll;
  DWORD m_result;
  std::vector<std::wstring> m_newKeys;
};

// A data object of our own that offers exactly one CF_HDROP list (wide paths),
// or no format at all when paths is empty and noFormat is set.
IDataObject* NewHdropDataObject(const std::vector<std::wstring>& paths, bool noFormat = false);
// The shell's own data object for items of one folder, the way Explorer makes it
// (the parent folder's GetUIObjectOf); null when the shell cannot make it.
IDataObject* NewShellDataObject(const std::vector<std::wstring>& paths);

// Waits on another thread for a message box with this caption, reads its text
// and owner, and presses OK.
class CMessageBoxCloser {
 public:
  explicit CMessageBoxCloser(const wchar_t* caption);
  ~CMessageBoxCloser();
  CMessageBoxCloser(const CMessageBoxCloser&) = delete;
  CMessageBoxCloser& operator=(const CMessageBoxCloser&) = delete;
  // Waits for the thread; true when a box was found and closed.
  bool Finish();
  const std::wstring& Text() const { return m_text; }
  HWND Owner() const { return m_hwndOwner; }

 private:
  static DWORD WINAPI Run(void* self);
  std::wstring m_caption;
  std::wstring m_text;
  HWND m_hwndOwner = nullptr;
  bool m_bClosed = false;
  HANDLE m_hThread = nullptr;
};

}  // namespace shelltest
