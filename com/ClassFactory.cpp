// The class factory: aggregation check, module locks for outside references and LockServer.
#include "com/ClassFactory.h"

#include "com/Boundary.h"
#include "com/ComObject.h"

namespace com {

STDMETHODIMP CClassFactory::QueryInterface(REFIID riid, void** ppv) {
  return Guard([&] {
    static const QiEntry kTable[] = {
        {&IID_IClassFactory, QiOffset<CClassFactory, IClassFactory>()},
        {nullptr, 0},
    };
    return QiSearch(this, kTable, riid, ppv);
  });
}

// AddRef and Release only count and delete an object whose destructor does nothing: they cannot throw.

STDMETHODIMP_(ULONG) CClassFactory::AddRef() {
  const LONG n = InterlockedIncrement(&m_nRef);
  if (n == 2) Module().Lock();
  return static_cast<ULONG>(n);
}

STDMETHODIMP_(ULONG) CClassFactory::Release() {
  const LONG n = InterlockedDecrement(&m_nRef);
  if (n == 1) Module().Unlock();
  if (n == 0) delete this;
  return static_cast<ULONG>(n);
}

STDMETHODIMP CClassFactory::CreateInstance(IUnknown* pOuter, REFIID riid, void** ppv) {
  return Guard([&]() -> HRESULT {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (pOuter && !IsEqualIID(riid, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
    return m_pfnCreate(pOuter, riid, ppv);
  });
}

STDMETHODIMP CClassFactory::LockServer(BOOL fLock) {
  return Guard([&] {
    if (fLock) {
      Module().Lock();
    } else {
      Module().Unlock();
    }
    return S_OK;
  });
}

}  // namespace com
