// Helpers for the extension's tests: regsvr32, registry reads, scratch folders, data objects, the message-box closer.
#include "tests/shellext/ShellTestSupport.h"

#include <shellapi.h>
#include <shlwapi.h>

#include <filesystem>

namespace shelltest {

// The helpers here let tests run the extension against the real registry, file system and shell,
// and put things back afterwards. Plain functions wrap single registry or process calls and report
// failure through their return value, or ignore it where only cleanup is at stake. The guard
// classes build on them: the constructor records the state and changes it, and the destructor
// undoes the change. The data object makers return references that the caller must release. The
// message-box closer works on its own thread, and its results are meant to be read after Finish.
const CLSID kClsid = {0xC99D5638, 0x2D7D, 0x48CD, {0x87, 0x40, 0xF4, 0x03, 0x45, 0x1C, 0x91, 0x9D}};
const IID kIid = {0x94B5AAB9, 0x73A2, 0x4264, {0x98, 0x8E, 0x61, 0x60, 0xAE, 0x8A, 0x75, 0x62}};
const GUID kLibid = {0x30C46827, 0x4EE0, 0x42E7, {0xA4, 0x3F, 0xC5, 0x4A, 0xF6, 0x0D, 0xBA, 0x47}};
// The text forms are typed out separately from the binary values above, so a changed identifier
// has to be edited in both places.
const wchar_t kClsidText[] = L"{C99D5638-2D7D-48CD-8740-F403451C919D}";
const wchar_t kAppIdText[] = L"{0426057C-84BF-4A94-80FC-E916BC6B4334}";
const wchar_t kLibidText[] = L"{30C46827-4EE0-42E7-A43F-C54AF60DBA47}";
const wchar_t kIidText[] = L"{94B5AAB9-73A2-4264-988E-6160AE8A7562}";

std::wstring WinePath(const char* linuxPath) {
  std::wstring path = L"Z:";
  // For example, /a/b.dll becomes Z:\a\b.dll.
  for (const char* p = linuxPath; *p; ++p) path.push_back(*p == '/' ? L'\\' : static_cast<wchar_t>(*p));
  return path;
}

std::wstring ExtensionDll() { return WinePath(TALLYRAEXT_DLL); }
std::wstring RecorderExe() { return WinePath(ARGS_RECORDER_EXE); }

DWORD Regsvr32(const std::wstring& dll, bool unregister) {
  // The quotes keep a path with spaces together as one argument. Unregistering yields regsvr32.exe
  // /s /u "Z:\a\b.dll".
  std::wstring commandLine = std::wstring(L"regsvr32.exe /s ") + (unregister ? L"/u " : L"") + L"\"" + dll + L"\"";
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  // CreateProcessW may write into the command line, so it gets the string's own mutable buffer and
  // not a constant.
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    // The fallback keeps a failed start from ever being returned as 0, which callers read as
    // success.
    return GetLastError() ? GetLastError() : 0xFFFFFFFF;
  }
  // If the process is still running after a minute, the exit code read below is STILL_ACTIVE
  // (259), which also counts as a failure.
  WaitForSingleObject(pi.hProcess, 60000);
  DWORD code = 0xFFFFFFFF;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return code;
}

// Gives nullopt when the key or value is missing or when the value is not a REG_SZ, so callers can
// tell an absent value from an empty one.
std::optional<std::wstring> ReadString(HKEY root, const std::wstring& key, const wchar_t* name) {
  HKEY h = nullptr;
  if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return std::nullopt;
  DWORD type = 0;
  DWORD bytes = 0;
  std::optional<std::wstring> result;
  if (RegQueryValueExW(h, name, nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS && type == REG_SZ) {
    // The first query only supplied the size in bytes. The extra character guarantees a terminator
    // even if the stored data has none: "ab" stored with its null takes 6 bytes, so the buffer
    // holds 4 characters and is cut to 2 below.
    std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(h, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &bytes) == ERROR_SUCCESS) {
      text.resize(wcsnlen(text.c_str(), text.size()));
      result = text;
    }
  }
  RegCloseKey(h);
  return result;
}

bool KeyExists(HKEY root, const std::wstring& key) {
  HKEY h = nullptr;
  if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  RegCloseKey(h);
  return true;
}

namespace {

// The names a registry enumerator (RegEnumKeyExW or RegEnumValueW) lists under a key.
template <class Enumerate>
std::vector<std::wstring> EnumNames(HKEY root, const std::wstring& key, Enumerate enumerate) {
  // A key that cannot be opened gives an empty list, the same as a key with nothing in it.
  std::vector<std::wstring> names;
  HKEY h = nullptr;
  if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return names;
  wchar_t name[256];
  for (DWORD i = 0;; ++i) {
    // The call overwrites this with the length of the name it found, so the full capacity must be
    // set again on every pass.
    DWORD length = 256;
    // Any error ends the listing, including the normal one that reports no more items.
    if (enumerate(h, i, name, &length) != ERROR_SUCCESS) break;
    names.emplace_back(name, length);
  }
  RegCloseKey(h);
  return names;
}

}  // namespace

std::vector<std::wstring> SubkeyNames(HKEY root, const std::wstring& key) {
  return EnumNames(root, key, [](HKEY h, DWORD i, wchar_t* name, DWORD* length) {
    return RegEnumKeyExW(h, i, name, length, nullptr, nullptr, nullptr, nullptr);
  });
}

std::vector<std::wstring> ValueNames(HKEY root, const std::wstring& key) {
  return EnumNames(root, key, [](HKEY h, DWORD i, wchar_t* name, DWORD* length) {
    return RegEnumValueW(h, i, name, length, nullptr, nullptr, nullptr, nullptr);
  });
}

bool WriteString(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& value) {
  HKEY h = nullptr;
  if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  // The size is in bytes and includes the terminating null, so "ab" is written as 6 bytes.
  const LONG status = RegSetValueExW(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                     static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(h);
  return status == ERROR_SUCCESS;
}

void DeleteValue(HKEY root, const std::wstring& key, const wchar_t* name) {
  HKEY h = nullptr;
  if (RegOpenKeyExW(root, key.c_str(), 0, KEY_SET_VALUE, &h) != ERROR_SUCCESS) return;
  RegDeleteValueW(h, name);
  RegCloseKey(h);
}

namespace {

// Deletes a key that holds neither values nor subkeys.
void DeleteIfEmpty(HKEY root, const std::wstring& key) {
  // The existence check comes first because a missing key also lists as empty. Values have to be
  // checked here, since RegDeleteKeyW refuses a key with subkeys but would delete one that still
  // has values.
  if (KeyExists(root, key) && SubkeyNames(root, key).empty() && ValueNames(root, key).empty()) {
    RegDeleteKeyW(root, key.c_str());
  }
}

}  // namespace

// The process id separates test programs running at the same time, and the counter separates
// folders within one process. The third folder of process 1234 with the hint " x" ends in
// TallyraExtTest-1234-3 x.
CScratchFolder::CScratchFolder(const std::wstring& hint) {
  static int s_counter = 0;
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, temp);
  m_path = std::wstring(temp) + L"TallyraExtTest-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(++s_counter) + hint;
  std::filesystem::create_directories(m_path);
}

CScratchFolder::~CScratchFolder() {
  // The overload with an error code is used so that a file still in use cannot throw out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(m_path, ignored);
}

CProgramFolder::CProgramFolder() { CopyFileW(RecorderExe().c_str(), (Path() + L"\\Tallyra.exe").c_str(), FALSE); }

// Polls the folder for the files that started programs leave behind, one string per file, in
// whatever order the directory lists them. It returns what it has once enough are found or time is
// up, so the caller must check the size. A timeout of 0 still makes one full pass.
std::vector<std::wstring> CProgramFolder::Starts(size_t atLeast, DWORD timeoutMs) const {
  std::vector<std::wstring> starts;
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  for (;;) {
    // Each pass reads everything afresh, so a file seen earlier is not counted twice.
    starts.clear();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(Path(), ec)) {
      const std::wstring name = entry.path().filename().wstring();
      if (name.rfind(L"started-", 0) != 0 || entry.path().extension() != L".txt") continue;
      // Sharing only for reading makes the open fail while another process still has the file open
      // for writing. Such a file is skipped and picked up on a later pass.
      HANDLE h = CreateFileW(entry.path().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
      if (h == INVALID_HANDLE_VALUE) continue;
      std::wstring text(static_cast<size_t>(GetFileSize(h, nullptr) / sizeof(wchar_t)), L'\0');
      DWORD read = 0;
      ReadFile(h, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &read, nullptr);
      CloseHandle(h);
      starts.push_back(text);
    }
    if (starts.size() >= atLeast || GetTickCount64() >= deadline) return starts;
    Sleep(50);
  }
}

CPathValueGuard::CPathValueGuard() {
  const HKEY roots[2] = {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER};
  for (int i = 0; i < 2; ++i) {
    Saved& s = m_saved[i];
    s.root = roots[i];
    // The keys are noted as well as the value, so that the destructor removes only keys that were
    // absent before the test.
    s.companyKey = KeyExists(s.root, L"Software\\Brimvale");
    s.programKey = KeyExists(s.root, L"Software\\Brimvale\\Tallyra");
    s.value = ReadString(s.root, L"Software\\Brimvale\\Tallyra", L"path");
    DeleteValue(s.root, L"Software\\Brimvale\\Tallyra", L"path");
  }
}

CPathValueGuard::~CPathValueGuard() {
  for (const Saved& s : m_saved) {
    if (s.value) {
      // WriteString creates missing keys, so the value comes back even if the test deleted the key
      // that held it.
      WriteString(s.root, L"Software\\Brimvale\\Tallyra", L"path", *s.value);
      continue;
    }
    DeleteValue(s.root, L"Software\\Brimvale\\Tallyra", L"path");
    // The inner key must go first, as the outer one does not count as empty while it still
    // contains it.
    if (!s.programKey) DeleteIfEmpty(s.root, L"Software\\Brimvale\\Tallyra");
    if (!s.companyKey) DeleteIfEmpty(s.root, L"Software\\Brimvale");
  }
}

namespace {

// Keys below HKEY_CLASSES_ROOT that registration may create on the way and
// unregistration leaves in place (NoRemove), deepest first.
const wchar_t* const kShellKeys[] = {
    L"Directory\\ShellEx\\ContextMenuHandlers", L"Directory\\ShellEx", L"Directory",
    L"Drive\\ShellEx\\ContextMenuHandlers",     L"Drive\\ShellEx",     L"Drive",
};

}  // namespace

// Notes which shell keys are missing before registering, because afterwards the new ones could not
// be told from the old. A failed registration does not throw; the exit code is kept for the test
// to check.
CRegistrationGuard::CRegistrationGuard(std::wstring dll) : m_dll(std::move(dll)) {
  for (const wchar_t* key : kShellKeys) {
    if (!KeyExists(HKEY_CLASSES_ROOT, key)) m_newKeys.emplace_back(key);
  }
  m_result = Regsvr32(m_dll, false);
}

CRegistrationGuard::~CRegistrationGuard() {
  // Unregistering first takes out the handler's own entries, without which the keys below could
  // not be empty. The list runs deepest first, so each parent is tried after its children.
  Regsvr32(m_dll, true);
  for (const std::wstring& key : m_newKeys) DeleteIfEmpty(HKEY_CLASSES_ROOT, key);
}

namespace {

// Offers one CF_HDROP medium, a fresh copy on every GetData.
class CHdropDataObject final : public IDataObject {
 public:
  CHdropDataObject(std::vector<std::wstring> paths, bool noFormat) : m_paths(std::move(paths)), m_bNoFormat(noFormat) {}

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDataObject)) return E_NOINTERFACE;
    *ppv = static_cast<IDataObject*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_nRef; }
  STDMETHODIMP_(ULONG) Release() override {
    // The count is copied to a local because the member no longer exists once the object has
    // deleted itself.
    const ULONG n = --m_nRef;
    if (n == 0) delete this;
    return n;
  }

  STDMETHODIMP GetData(FORMATETC* format, STGMEDIUM* medium) override {
    // Both methods share one test, so GetData never delivers a format that QueryGetData refuses.
    if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
    // The list needs one null after each path and one more at its end. Paths of 4 and 5 characters
    // take 1 + 5 + 6 = 12 characters.
    size_t chars = 1;
    for (const auto& p : m_paths) chars += p.size() + 1;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + chars * sizeof(wchar_t));
    if (!h) return E_OUTOFMEMORY;
    auto* drop = static_cast<DROPFILES*>(GlobalLock(h));
    // The offset tells the reader where the path list starts, which is right behind the header.
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    auto* out = reinterpret_cast<wchar_t*>(drop + 1);
    // Only the characters are copied. The terminators are already there because the block was
    // allocated zeroed, and the step of size + 1 leaves one after each path.
    for (const auto& p : m_paths) {
      p.copy(out, p.size());
      out += p.size() + 1;
    }
    GlobalUnlock(h);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = h;
    // With no release object, whoever receives the medium owns the memory and frees it through
    // ReleaseStgMedium.
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  STDMETHODIMP QueryGetData(FORMATETC* format) override {
    // tymed is a set of flags, so a request that accepts several media passes as long as global
    // memory is among them.
    if (m_bNoFormat || !format || format->cfFormat != CF_HDROP || !(format->tymed & TYMED_HGLOBAL)) {
      return DV_E_FORMATETC;
    }
    return S_OK;
  }
  STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    if (out) out->ptd = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
  STDMETHODIMP DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

 private:
  // The private destructor leaves Release as the way to destroy the object and prevents one from
  // being placed on the stack.
  ~CHdropDataObject() = default;
  ULONG m_nRef = 1;
  std::vector<std::wstring> m_paths;
  bool m_bNoFormat;
};

}  // namespace

// The object starts with a count of 1, which is the caller's reference to release.
IDataObject* NewHdropDataObject(const std::vector<std::wstring>& paths, bool noFormat) {
  return new CHdropDataObject(paths, noFormat);
}

IDataObject* NewShellDataObject(const std::vector<std::wstring>& paths) {
  std::vector<PIDLIST_ABSOLUTE> absolute;
  for (const auto& p : paths) {
    PIDLIST_ABSOLUTE pidl = nullptr;
    // Stopping early leaves fewer entries than paths. The size comparison below then fails, and
    // the result is null instead of an object for part of the selection.
    if (FAILED(SHParseDisplayName(p.c_str(), nullptr, &pidl, 0, nullptr))) break;
    absolute.push_back(pidl);
  }
  IDataObject* pDataObject = nullptr;
  IShellFolder* pParent = nullptr;
  PCUITEMID_CHILD child = nullptr;
  if (absolute.size() == paths.size() && !paths.empty() &&
      SUCCEEDED(SHBindToParent(absolute[0], IID_IShellFolder, reinterpret_cast<void**>(&pParent), &child))) {
    std::vector<PCUITEMID_CHILD> children;
    // These child ids point into the absolute lists and are not copies, so the lists may be freed
    // only after GetUIObjectOf has returned.
    for (PIDLIST_ABSOLUTE pidl : absolute) children.push_back(ILFindLastID(pidl));
    if (FAILED(pParent->GetUIObjectOf(nullptr, static_cast<UINT>(children.size()), children.data(), IID_IDataObject,
                                      nullptr, reinterpret_cast<void**>(&pDataObject)))) {
      pDataObject = nullptr;
    }
    pParent->Release();
  }
  for (PIDLIST_ABSOLUTE pidl : absolute) CoTaskMemFree(pidl);
  return pDataObject;
}

CMessageBoxCloser::CMessageBoxCloser(const wchar_t* caption) : m_caption(caption) {
  m_hThread = CreateThread(nullptr, 0, &CMessageBoxCloser::Run, this, 0, nullptr);
}

CMessageBoxCloser::~CMessageBoxCloser() { Finish(); }

// The first call waits for the thread and closes its handle; later calls, including the
// destructor's, just return the stored result. It gives false at once if the thread could not be
// created.
bool CMessageBoxCloser::Finish() {
  if (m_hThread) {
    // The endless wait is bounded in practice, since Run stops looking after about 20 seconds.
    WaitForSingleObject(m_hThread, INFINITE);
    CloseHandle(m_hThread);
    m_hThread = nullptr;
  }
  return m_bClosed;
}

DWORD WINAPI CMessageBoxCloser::Run(void* param) {
  auto* self = static_cast<CMessageBoxCloser*>(param);
  const ULONGLONG deadline = GetTickCount64() + 20000;
  while (GetTickCount64() < deadline) {
    HWND hBox = FindWindowW(nullptr, self->m_caption.c_str());
    // A box that exists but is not visible yet is left for the next pass, 50 ms later.
    if (hBox && IsWindowVisible(hBox)) {
      self->m_hwndOwner = GetWindow(hBox, GW_OWNER);
      // The message is the static control whose text is not empty (the icon's is).
      for (HWND child = GetWindow(hBox, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t cls[32] = {};
        wchar_t text[512] = {};
        GetClassNameW(child, cls, 32);
        GetWindowTextW(child, text, 512);
        if (lstrcmpiW(cls, L"Static") == 0 && text[0]) self->m_text = text;
      }
      // Text and owner are read before this, as the box is gone once it handles the command.
      // Posting returns without waiting for the box's thread.
      PostMessageW(hBox, WM_COMMAND, IDOK, 0);
      // Needs no lock as long as it is read through Finish, which waits for this thread to end
      // first.
      self->m_bClosed = true;
      return 0;
    }
    Sleep(50);
  }
  return 0;
}

}  // namespace shelltest
