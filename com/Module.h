// The in-process server module: lock count, object table with cached class factories, self-registration.
//
// One instance lives for the life of the DLL (constructed before DllMain sees
// the process attach, destroyed after the detach). The DLL's exports forward
// to it; the object wrappers and class factories reach it through Module().
#pragma once

#include <windows.h>

#include <oaidl.h>

#include <cstddef>
#include <string>

namespace com {

using CreateFn = HRESULT (*)(IUnknown* pOuter, REFIID riid, void** ppv);

// One creatable class.
struct ObjectEntry {
  const CLSID* pClsid;
  UINT nRegistryId;    // REGISTRY resource run for its registration and unregistration
  CreateFn pfnCreate;  // makes the object, plain or aggregated
  IUnknown* pFactory;  // cached class factory, created on the first request; the module's own reference
};

class CDllModule {
 public:
  // appRegistryId: the module's own REGISTRY resource (%APPID% is appid).
  CDllModule(const GUID& libid, const GUID& appid, UINT nAppRegistryId, ObjectEntry* pEntries, size_t nEntries);
  ~CDllModule();  // releases the cached factories
  CDllModule(const CDllModule&) = delete;
  CDllModule& operator=(const CDllModule&) = delete;

  // False when the module could not set itself up; DllMain then refuses to load.
  bool IsReady() const { return m_bReady; }
  void SetInstance(HINSTANCE hInstance) { m_hInstance = hInstance; }
  HINSTANCE Instance() const { return m_hInstance; }

  // The lock count, changed only with interlocked operations.
  LONG Lock();
  LONG Unlock();
  LONG LockCount() const;

  HRESULT CanUnloadNow() const;  // S_OK when the lock count is 0, else S_FALSE
  HRESULT GetClassObject(REFCLSID rclsid, REFIID riid, void** ppv);
  HRESULT RegisterServer();
  HRESULT UnregisterServer();

  // The DLL's own full path, however long.
  std::wstring ModulePath() const;
  // The type library embedded as TYPELIB 1, loaded from the DLL's own file.
  HRESULT LoadTypeLib(ITypeLib** ppLib) const;

 private:
  HRESULT RunScript(UINT nRegistryId, bool bRegister) const;
  HRESULT RegisterTypeLibrary() const;
  HRESULT UnregisterTypeLibrary() const;

  GUID m_libid;
  GUID m_appid;
  UINT m_nAppRegistryId;
  ObjectEntry* m_pEntries;
  size_t m_nEntries;
  HINSTANCE m_hInstance = nullptr;
  volatile LONG m_nLockCount = 0;
  CRITICAL_SECTION m_cs{};  // guards the one-time creation of the cached factories
  bool m_bReady = false;
};

// The DLL's one module.
CDllModule& Module();

}  // namespace com
