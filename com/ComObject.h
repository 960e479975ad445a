// COM object plumbing: interface tables, the single-threaded object root, and the plain and aggregatable wrappers.
//
// A class T is written as: public CObjectRoot plus its interfaces, with
//   static const QiEntry* GetQiTable();   // first entry answers IUnknown
// and leaves IUnknown to the wrappers. CreateObject<T> makes CComObject<T>
// (no outer object) or CAggObject<T> (an outer object, asked for IUnknown).
#pragma once

#include <windows.h>

#include <unknwn.h>

#include <cstddef>
#include <cstdint>
#include <new>

#include "com/Module.h"

namespace com {

// One row of an interface table; a table ends with {nullptr, 0}.
struct QiEntry {
  const IID* piid;
  ptrdiff_t offset;  // of the interface within the implementing class
};

// The offset of interface Itf inside class T, computed on an address that is
// never dereferenced (zero would not do: a null pointer converts to null).
template <class T, class Itf>
ptrdiff_t QiOffset() {
  constexpr uintptr_t kBase = 0x1000;
  T* p = reinterpret_cast<T*>(kBase);
  return static_cast<ptrdiff_t>(reinterpret_cast<uintptr_t>(static_cast<Itf*>(p)) - kBase);
}

// Finds riid in the table (IUnknown is the first entry), AddRefs the found
// interface and returns it; E_NOINTERFACE with *ppv null otherwise.
HRESULT QiSearch(void* pThis, const QiEntry* table, REFIID riid, void** ppv);

// The reference count of an object that lives in one apartment: a plain counter.
class CObjectRoot {
 public:
  ULONG InternalAddRef() { return ++m_nRef; }
  ULONG InternalRelease() { return --m_nRef; }

 protected:
  CObjectRoot() = default;
  ~CObjectRoot() = default;

 private:
  ULONG m_nRef = 0;
};

// The creatable form: owns the count, holds one module lock while it lives.
template <class T>
class CComObject final : public T {
 public:
  CComObject() { Module().Lock(); }
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    return QiSearch(static_cast<T*>(this), T::GetQiTable(), riid, ppv);
  }
  STDMETHODIMP_(ULONG) AddRef() override { return this->InternalAddRef(); }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG n = this->InternalRelease();
    if (n == 0) delete this;
    return n;
  }

 private:
  ~CComObject() { Module().Unlock(); }
};

// T inside an aggregate: every IUnknown call goes to the outer object.
template <class T>
class CContainedObject final : public T {
 public:
  explicit CContainedObject(IUnknown* pOuter) : m_pOuter(pOuter) {}
  ~CContainedObject() = default;
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return m_pOuter->QueryInterface(riid, ppv); }
  STDMETHODIMP_(ULONG) AddRef() override { return m_pOuter->AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return m_pOuter->Release(); }
  // The inner lookup, for the aggregate's own IUnknown.
  HRESULT InnerQueryInterface(REFIID riid, void** ppv) {
    return QiSearch(static_cast<T*>(this), T::GetQiTable(), riid, ppv);
  }

 private:
  IUnknown* m_pOuter;  // not counted: the outer object owns us
};

// The aggregatable form: its own IUnknown is the non-delegating one the outer
// object holds; every other interface delegates to the outer object.
template <class T>
class CAggObject final : public IUnknown {
 public:
  explicit CAggObject(IUnknown* pOuter) : m_contained(pOuter) { Module().Lock(); }
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (IsEqualIID(riid, IID_IUnknown)) {
      *ppv = static_cast<IUnknown*>(this);
      AddRef();
      return S_OK;
    }
    return m_contained.InnerQueryInterface(riid, ppv);
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_nRef; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG n = --m_nRef;
    if (n == 0) delete this;
    return n;
  }

 private:
  ~CAggObject() { Module().Unlock(); }
  ULONG m_nRef = 0;  // one apartment, as T's own count
  CContainedObject<T> m_contained;
};

namespace detail {
template <class Obj>
HRESULT QueryNew(Obj* p, REFIID riid, void** ppv) {
  if (!p) return E_OUTOFMEMORY;
  p->AddRef();
  const HRESULT hr = p->QueryInterface(riid, ppv);
  p->Release();  // destroys the object when the query failed
  return hr;
}
}  // namespace detail

// Creates the plain or the aggregatable form and asks it for riid; the new
// object is destroyed again when that fails.
template <class T>
HRESULT CreateObject(IUnknown* pOuter, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (pOuter) return detail::QueryNew(new (std::nothrow) CAggObject<T>(pOuter), riid, ppv);
  return detail::QueryNew(new (std::nothrow) CComObject<T>(), riid, ppv);
}

}  // namespace com
