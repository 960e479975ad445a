// The module's lock count and class objects: the cached factory is made once, under the critical section.
#include "com/Module.h"

#include <vector>

#include "com/ClassFactory.h"

namespace com {
namespace {

// Keeps the DLL's lock count and hands out class factories from the object table. GetClassObject
// finds the CLSID's row, makes its factory on the first request and leaves it cached there until
// the destructor releases it. Lock and Unlock move the count that CanUnloadNow tests. The
// constructor must run before Module(), which dereferences the pointer set there.
CDllModule* g_pModule = nullptr;

// Reads a cached factory pointer that another apartment may be publishing.
IUnknown* Published(IUnknown* const& slot) {
  // Exchanging null for null leaves the slot unchanged: this is an atomic read with a full
  // barrier, so a factory seen here is fully constructed.
  return static_cast<IUnknown*>(InterlockedCompareExchangePointer(
      const_cast<PVOID volatile*>(reinterpret_cast<PVOID const volatile*>(&slot)), nullptr, nullptr));
}

}  // namespace

CDllModule& Module() { return *g_pModule; }

CDllModule::CDllModule(const GUID& libid, const GUID& appid, UINT nAppRegistryId, ObjectEntry* pEntries,
                       size_t nEntries)
    : m_libid(libid), m_appid(appid), m_nAppRegistryId(nAppRegistryId), m_pEntries(pEntries), m_nEntries(nEntries) {
  m_bReady = InitializeCriticalSectionEx(&m_cs, 0, 0) != FALSE;
  g_pModule = this;
}

CDllModule::~CDllModule() {
  for (size_t i = 0; i < m_nEntries; ++i) {
    if (m_pEntries[i].pFactory) m_pEntries[i].pFactory->Release();
    m_pEntries[i].pFactory = nullptr;
  }
  if (m_bReady) DeleteCriticalSection(&m_cs);
  if (g_pModule == this) g_pModule = nullptr;
}

LONG CDllModule::Lock() { return InterlockedIncrement(&m_nLockCount); }

LONG CDllModule::Unlock() { return InterlockedDecrement(&m_nLockCount); }

LONG CDllModule::LockCount() const {
  return InterlockedCompareExchange(const_cast<volatile LONG*>(&m_nLockCount), 0, 0);
}

HRESULT CDllModule::CanUnloadNow() const { return LockCount() == 0 ? S_OK : S_FALSE; }

HRESULT CDllModule::GetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  ObjectEntry* entry = nullptr;
  for (size_t i = 0; i < m_nEntries && !entry; ++i) {
    if (IsEqualCLSID(rclsid, *m_pEntries[i].pClsid)) entry = &m_pEntries[i];
  }
  if (!entry) return CLASS_E_CLASSNOTAVAILABLE;
  IUnknown* pFactory = Published(entry->pFactory);
  if (!pFactory) {
    // Checked again inside the section: another apartment may have made it meanwhile.
    EnterCriticalSection(&m_cs);
    pFactory = Published(entry->pFactory);
    if (!pFactory) {
      pFactory = new (std::nothrow) CClassFactory(entry->pfnCreate);
      // Stored only after construction, since readers outside the section may pick it up at once;
      // its initial count of 1 is the table's reference.
      if (pFactory) InterlockedExchangePointer(reinterpret_cast<PVOID volatile*>(&entry->pFactory), pFactory);
    }
    LeaveCriticalSection(&m_cs);
    if (!pFactory) return E_OUTOFMEMORY;
  }
  // Adds the caller's own reference; the first outside one raises the count from 1 to 2 and so
  // takes a module lock.
  const HRESULT hr = pFactory->QueryInterface(riid, ppv);
  if (SUCCEEDED(hr) && !*ppv) return CLASS_E_CLASSNOTAVAILABLE;
  return hr;
}

std::wstring CDllModule::ModulePath() const {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(m_hInstance, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return std::wstring();
    // A result equal to the buffer size means the path was cut, so the buffer doubles: 260, 520,
    // 1040 and on to 33280, the last try.
    if (n < buffer.size()) return std::wstring(buffer.data(), n);
    if (buffer.size() >= 32768) return std::wstring();  // beyond the longest path the system has
    buffer.resize(buffer.size() * 2);
  }
}

HRESULT CDllModule::LoadTypeLib(ITypeLib** ppLib) const {
  if (!ppLib) return E_POINTER;
  *ppLib = nullptr;
  const std::wstring path = ModulePath();
  if (path.empty()) return HRESULT_FROM_WIN32(GetLastError());
  // REGKIND_NONE loads the library without registering it.
  return LoadTypeLibEx(path.c_str(), REGKIND_NONE, ppLib);
}

}  // namespace com
