// Self-registration: the REGISTRY resources through the registrar, then the type library, in the system locale.
#include <windows.h>

#include <oleauto.h>

#include <cstring>
#include <string>

#include "com/Module.h"
#include "com/Registrar.h"
#include "com/RegistryTreeWin.h"
#include "core/WideText.h"

namespace com {
namespace {

// Sets the calling thread's locale for the length of a registration run.
class CThreadLocaleScope {
 public:
  // The old locale is read in the initialiser, before the body changes it, and the destructor puts
  // it back on every return path.
  explicit CThreadLocaleScope(LCID lcid) : m_lcidSaved(GetThreadLocale()) { SetThreadLocale(lcid); }
  ~CThreadLocaleScope() { SetThreadLocale(m_lcidSaved); }
  CThreadLocaleScope(const CThreadLocaleScope&) = delete;
  CThreadLocaleScope& operator=(const CThreadLocaleScope&) = delete;

 private:
  LCID m_lcidSaved;
};

// E_FAIL covers a failed call that left no error code: HRESULT_FROM_WIN32(0) would be S_OK and
// report success.
HRESULT LastError() {
  const DWORD error = GetLastError();
  return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

// A script resource as text: UTF-16LE when it starts with the byte-order
// mark, otherwise 8-bit text in the ANSI code page.
HRESULT LoadScriptText(HINSTANCE hInstance, UINT nId, std::u16string& text) {
  HRSRC hRes = FindResourceW(hInstance, MAKEINTRESOURCEW(nId), L"REGISTRY");
  if (!hRes) return LastError();
  HGLOBAL hData = LoadResource(hInstance, hRes);
  const DWORD size = SizeofResource(hInstance, hRes);
  const auto* bytes = static_cast<const char*>(hData ? LockResource(hData) : nullptr);
  if (!bytes) return LastError();
  // The mark takes two bytes, so a resource of 10 bytes gives (10 - 2) / 2 = 4 characters. An odd
  // last byte is dropped by the division.
  if (size >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
    text.assign(reinterpret_cast<const char16_t*>(bytes + 2), (size - 2) / 2);
    return S_OK;
  }
  const int length = static_cast<int>(strnlen(bytes, size));  // a resource may be padded with NULs
  // The first call only measures. With an explicit length no terminating NUL is counted or
  // written, so the text ends up exactly n characters long.
  const int n = MultiByteToWideChar(CP_ACP, 0, bytes, length, nullptr, 0);
  text.assign(static_cast<size_t>(n), u'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, bytes, length, reinterpret_cast<wchar_t*>(text.data()), n);
  return S_OK;
}

// A GUID in braces is 38 characters and a NUL, which fits the 40 of the buffer.
std::u16string GuidText(const GUID& guid) {
  wchar_t buffer[40] = {};
  StringFromGUID2(guid, buffer, 40);
  return U(buffer);
}

}  // namespace

HRESULT CDllModule::RunScript(UINT nRegistryId, bool bRegister) const {
  std::u16string text;
  if (HRESULT hr = LoadScriptText(m_hInstance, nRegistryId, text); FAILED(hr)) return hr;
  const std::wstring modulePath = ModulePath();
  if (modulePath.empty()) return LastError();
  // The path may hold an apostrophe, which would end the quoted text around it in the script; the
  // GUID text cannot hold one.
  const Replacements replacements = {
      {u"APPID", GuidText(m_appid)},
      {u"MODULE", QuoteForScript(U(modulePath.c_str()))},
  };
  CWinRegistryTree registry;
  // The qualifier is needed, since plain RunScript would find the member function of that name.
  const RegStatus status = com::RunScript(text, replacements, bRegister, registry);
  // A script that does not parse gives status 13 and so comes back as 0x8007000D.
  return status == kRegOk ? S_OK : HRESULT_FROM_WIN32(static_cast<DWORD>(status));
}

HRESULT CDllModule::RegisterTypeLibrary() const {
  ITypeLib* pLib = nullptr;
  HRESULT hr = LoadTypeLib(&pLib);
  if (FAILED(hr)) return hr;
  std::wstring path = ModulePath();
  hr = RegisterTypeLib(pLib, path.data(), nullptr);
  pLib->Release();
  return hr;
}

HRESULT CDllModule::UnregisterTypeLibrary() const {
  ITypeLib* pLib = nullptr;
  HRESULT hr = LoadTypeLib(&pLib);
  if (FAILED(hr)) return hr;
  TLIBATTR* pAttr = nullptr;
  hr = pLib->GetLibAttr(&pAttr);
  if (SUCCEEDED(hr)) {
    // Version, locale and system kind are read from the library itself, so the entry removed
    // matches the library at hand. The attributes must be used before ReleaseTLibAttr, and that
    // must come before the library is released.
    hr = UnRegisterTypeLib(m_libid, pAttr->wMajorVerNum, pAttr->wMinorVerNum, pAttr->lcid, pAttr->syskind);
    pLib->ReleaseTLibAttr(pAttr);
  }
  pLib->Release();
  return hr;
}

// The application's script runs first, then the script of each entry, then the type library. The
// first failure skips the remaining steps, and what was already written is not rolled back.
HRESULT CDllModule::RegisterServer() {
  CThreadLocaleScope locale(LOCALE_SYSTEM_DEFAULT);
  HRESULT hr = RunScript(m_nAppRegistryId, true);
  for (size_t i = 0; SUCCEEDED(hr) && i < m_nEntries; ++i) hr = RunScript(m_pEntries[i].nRegistryId, true);
  if (SUCCEEDED(hr)) hr = RegisterTypeLibrary();
  return hr;
}

// The application's script, first on registration, comes last here. Within one script the removal
// goes on past an error, but the error it returns stops the steps that follow.
HRESULT CDllModule::UnregisterServer() {
  CThreadLocaleScope locale(LOCALE_SYSTEM_DEFAULT);
  HRESULT hr = S_OK;
  for (size_t i = 0; SUCCEEDED(hr) && i < m_nEntries; ++i) hr = RunScript(m_pEntries[i].nRegistryId, false);
  if (SUCCEEDED(hr)) hr = UnregisterTypeLibrary();
  if (SUCCEEDED(hr)) hr = RunScript(m_nAppRegistryId, false);
  return hr;
}

}  // namespace com
