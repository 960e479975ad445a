// IDispatch served from the module's type library, for a dual interface Itf.
#pragma once

#include <windows.h>

#include <oaidl.h>

#include "com/Boundary.h"
#include "com/Module.h"

namespace com {

// The type information of *piid is loaded from the DLL's own TYPELIB 1 the
// first time it is needed and kept for the object's life.
template <class Itf, const IID* piid>
class CDispatchImpl : public Itf {
 public:
  STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override {
    return Guard([&]() -> HRESULT {
      if (!pctinfo) return E_POINTER;
      *pctinfo = 1;
      return S_OK;
    });
  }
  STDMETHODIMP GetTypeInfo(UINT iTInfo, LCID, ITypeInfo** ppTInfo) override {
    return Guard([&]() -> HRESULT {
      if (!ppTInfo) return E_POINTER;
      *ppTInfo = nullptr;
      if (iTInfo != 0) return DISP_E_BADINDEX;
      if (HRESULT hr = EnsureTypeInfo(); FAILED(hr)) return hr;
      m_pTypeInfo->AddRef();
      *ppTInfo = m_pTypeInfo;
      return S_OK;
    });
  }
  STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId) override {
    return Guard([&]() -> HRESULT {
      if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
      if (HRESULT hr = EnsureTypeInfo(); FAILED(hr)) return hr;
      return m_pTypeInfo->GetIDsOfNames(rgszNames, cNames, rgDispId);
    });
  }
  STDMETHODIMP Invoke(DISPID dispIdMember, REFIID riid, LCID, WORD wFlags, DISPPARAMS* pDispParams, VARIANT* pVarResult,
                      EXCEPINFO* pExcepInfo, UINT* puArgErr) override {
    return Guard([&]() -> HRESULT {
      if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
      if (HRESULT hr = EnsureTypeInfo(); FAILED(hr)) return hr;
      return m_pTypeInfo->Invoke(static_cast<Itf*>(this), dispIdMember, wFlags, pDispParams, pVarResult, pExcepInfo,
                                 puArgErr);
    });
  }

 protected:
  CDispatchImpl() = default;
  ~CDispatchImpl() {
    if (m_pTypeInfo) m_pTypeInfo->Release();
  }

 private:
  HRESULT EnsureTypeInfo() {
    if (m_pTypeInfo) return S_OK;
    ITypeLib* pLib = nullptr;
    HRESULT hr = Module().LoadTypeLib(&pLib);
    if (FAILED(hr)) return hr;
    hr = pLib->GetTypeInfoOfGuid(*piid, &m_pTypeInfo);
    pLib->Release();
    return hr;
  }

  ITypeInfo* m_pTypeInfo = nullptr;  // one apartment: no lock
};

}  // namespace com
