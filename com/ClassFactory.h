// The class factory the module caches for each class of its object table.
#pragma once

#include <windows.h>

#include <unknwn.h>

#include "com/Module.h"

namespace com {

// Starts with one reference, the module's own, which holds no lock; every
// further reference holds one module lock (taken when the count rises from 1
// to 2, given back when it falls to 1). The count is interlocked: callers in
// several apartments share the one factory.
class CClassFactory final : public IClassFactory {
 public:
  explicit CClassFactory(CreateFn pfnCreate) : m_pfnCreate(pfnCreate) {}

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  // An outer object may only ask for IUnknown (CLASS_E_NOAGGREGATION otherwise).
  STDMETHODIMP CreateInstance(IUnknown* pOuter, REFIID riid, void** ppv) override;
  // TRUE adds a module lock, FALSE removes one.
  STDMETHODIMP LockServer(BOOL fLock) override;

 private:
  ~CClassFactory() = default;
  volatile LONG m_nRef = 1;
  CreateFn m_pfnCreate;
};

}  // namespace com
