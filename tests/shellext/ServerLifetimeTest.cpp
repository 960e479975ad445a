// The module's entry points called directly: class objects, the lock count behind DllCanUnloadNow, aggregation.
#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>

#include "tests/shellext/ShellTestSupport.h"

namespace {

using namespace shelltest;

using CanUnloadFn = HRESULT(STDAPICALLTYPE*)();
using GetClassObjectFn = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);

// These tests load the extension DLL and call its two exported functions directly, without going
// through COM activation. The fixture gives each test a loaded module that starts out ready to
// unload. The tests then take and release references on factories and handlers, and check after
// key steps whether the module reports itself as in use. They share no objects with one another,
// and each ends by expecting S_OK again, so a leaked reference shows up in the test that caused
// it.
class ServerLifetime : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    m_hDll = LoadLibraryW(ExtensionDll().c_str());
    ASSERT_NE(m_hDll, nullptr);
    m_canUnload = reinterpret_cast<CanUnloadFn>(reinterpret_cast<void*>(GetProcAddress(m_hDll, "DllCanUnloadNow")));
    m_getClassObject =
        reinterpret_cast<GetClassObjectFn>(reinterpret_cast<void*>(GetProcAddress(m_hDll, "DllGetClassObject")));
    ASSERT_TRUE(m_canUnload && m_getClassObject);
    // This is the baseline for the tests: with no caller holding anything, the module must already
    // agree to unload. Otherwise a later S_FALSE would prove nothing.
    ASSERT_EQ(m_canUnload(), S_OK);
  }
  void TearDown() override {
    // The handle is null when SetUp stopped at a failed load, because gtest still runs TearDown
    // then. The library goes before COM is shut down on this thread.
    if (m_hDll) FreeLibrary(m_hDll);
    CoUninitialize();
  }

  // The caller owns the returned reference and must release it, or the closing unload check fails.
  // The result is null when the call fails, since an EXPECT only records the failure and carries
  // on.
  IClassFactory* Factory() {
    IClassFactory* p = nullptr;
    EXPECT_EQ(m_getClassObject(kClsid, IID_IClassFactory, reinterpret_cast<void**>(&p)), S_OK);
    return p;
  }

  HMODULE m_hDll = nullptr;
  CanUnloadFn m_canUnload = nullptr;
  GetClassObjectFn m_getClassObject = nullptr;
};

TEST_F(ServerLifetime, GetClassObjectChecksItsArguments) {
  EXPECT_EQ(m_getClassObject(kClsid, IID_IClassFactory, nullptr), E_POINTER);
  // The pointer starts as a non-null dummy, so finding null afterwards proves that the failing
  // call cleared it.
  void* p = reinterpret_cast<void*>(1);
  EXPECT_EQ(m_getClassObject(kIid, IID_IClassFactory, &p), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(p, nullptr);
  p = reinterpret_cast<void*>(1);
  EXPECT_EQ(m_getClassObject(CLSID_NULL, IID_IUnknown, &p), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(p, nullptr);
  p = reinterpret_cast<void*>(1);
  EXPECT_EQ(m_getClassObject(kClsid, IID_IDispatch, &p), E_NOINTERFACE);
  EXPECT_EQ(p, nullptr);
  // None of the refused requests may leave a reference behind.
  EXPECT_EQ(m_canUnload(), S_OK);
}

TEST_F(ServerLifetime, TheFactoryIsMadeOnceAndHeldReferencesLockTheServer) {
  IClassFactory* first = Factory();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(m_canUnload(), S_FALSE);  // a caller holds the factory
  IUnknown* second = nullptr;
  ASSERT_EQ(m_getClassObject(kClsid, IID_IUnknown, reinterpret_cast<void**>(&second)), S_OK);
  EXPECT_EQ(static_cast<void*>(second), static_cast<void*>(first));  // the cached one
  second->Release();
  EXPECT_EQ(m_canUnload(), S_FALSE);
  first->Release();
  EXPECT_EQ(m_canUnload(), S_OK);  // back to the module's own reference

  IClassFactory* factory = Factory();
  // The lock belongs to the server and not to this reference, so it outlasts the Release below and
  // can be undone through a factory pointer fetched later.
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  factory->Release();
  EXPECT_EQ(m_canUnload(), S_FALSE);  // locked although nobody holds anything
  factory = Factory();
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  factory->Release();
  EXPECT_EQ(m_canUnload(), S_OK);
}

TEST_F(ServerLifetime, ALiveHandlerLocksTheServerUntilItsLastRelease) {
  IClassFactory* factory = Factory();
  IContextMenu* menu = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IContextMenu, reinterpret_cast<void**>(&menu)), S_OK);
  // With the factory reference gone, only the handler can account for the S_FALSE that follows.
  factory->Release();
  EXPECT_EQ(m_canUnload(), S_FALSE);
  IShellExtInit* init = nullptr;
  // The handler now has two references, one per interface pointer. Releasing menu leaves one, and
  // releasing init ends its life.
  ASSERT_EQ(menu->QueryInterface(IID_IShellExtInit, reinterpret_cast<void**>(&init)), S_OK);
  menu->Release();
  EXPECT_EQ(m_canUnload(), S_FALSE);
  init->Release();
  EXPECT_EQ(m_canUnload(), S_OK);

  // A query that fails destroys the new object at once.
  factory = Factory();
  void* p = reinterpret_cast<void*>(1);
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &p), E_NOINTERFACE);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IContextMenu, nullptr), E_POINTER);
  factory->Release();
  EXPECT_EQ(m_canUnload(), S_OK);
}

// An outer object that counts its references and answers every query with itself.
class COuter final : public IUnknown {
 public:
  STDMETHODIMP QueryInterface(REFIID, void** ppv) override {
    // The count lets a test tell whether a query reached the outer object or was answered inside
    // the handler.
    ++m_nQueries;
    *ppv = this;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_nRef; }
  // Nothing is deleted at zero, because the test keeps this object on the stack.
  STDMETHODIMP_(ULONG) Release() override { return --m_nRef; }
  ULONG m_nRef = 1;
  int m_nQueries = 0;
};

TEST_F(ServerLifetime, AggregationOnlyThroughIUnknownAndInnerInterfacesDelegate) {
  COuter outer;
  IClassFactory* factory = Factory();
  void* p = reinterpret_cast<void*>(1);
  // An aggregating caller must ask for IUnknown first, as that is how it gets the non-delegating
  // unknown that controls the inner object's lifetime.
  EXPECT_EQ(factory->CreateInstance(&outer, IID_IContextMenu, &p), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(m_canUnload(), S_FALSE);  // only the factory

  IUnknown* inner = nullptr;
  ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&inner)), S_OK);
  factory->Release();
  EXPECT_EQ(m_canUnload(), S_FALSE);  // the aggregated handler lives

  IUnknown* again = nullptr;
  ASSERT_EQ(inner->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&again)), S_OK);
  EXPECT_EQ(again, inner);  // the non-delegating unknown answers for itself
  again->Release();

  // The count is taken after creation, so the checks below measure only what the interface
  // pointers add.
  const ULONG before = outer.m_nRef;
  IContextMenu* menu = nullptr;
  ASSERT_EQ(inner->QueryInterface(IID_IContextMenu, reinterpret_cast<void**>(&menu)), S_OK);
  EXPECT_EQ(outer.m_nRef, before + 1);  // the interface's reference is the outer object's
  IUnknown* viaMenu = nullptr;
  ASSERT_EQ(menu->QueryInterface(IID_IShellExtInit, reinterpret_cast<void**>(&viaMenu)), S_OK);
  EXPECT_EQ(viaMenu, &outer);  // queries go to the outer object
  // One query means that only the call through menu arrived here; the earlier one through inner
  // was answered by the handler itself.
  EXPECT_EQ(outer.m_nQueries, 1);
  // Both releases land on the outer object, taking its count from before + 2 back to before.
  viaMenu->Release();
  menu->Release();
  EXPECT_EQ(outer.m_nRef, before);

  // The inner unknown keeps its own count, so this ends the handler although the outer object is
  // still alive.
  inner->Release();
  EXPECT_EQ(m_canUnload(), S_OK);
}

}  // namespace
