// The handler activated the way Explorer does it: CLSID from the shell key, CoCreateInstance, Initialize, the menu.
#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>

#include <memory>

#include "tests/shellext/ShellTestSupport.h"

namespace {

using namespace shelltest;

// Loads the registered context-menu extension through real COM and checks what its object answers.
// The fixture enters a single-threaded apartment and checks the registration before each test; the
// handler is then created from the CLSID found in the registry, and Query asks that object for its
// other interfaces. Each reference is held by a smart pointer that releases it. The order at the
// end matters: the handler goes first, then unused DLLs are unloaded, then COM is closed.
template <class T>
struct ComRelease {
  void operator()(T* p) const {
    if (p) p->Release();
  }
};
template <class T>
using ComPtr = std::unique_ptr<T, ComRelease<T>>;

// Gives null when the interface is refused as well as when there is no object, so a test can
// assert either outcome. The reference QueryInterface adds passes to the returned pointer. T must
// fit riid, since the cast to void** hides a mismatch from the compiler.
template <class T>
ComPtr<T> Query(IUnknown* p, REFIID riid) {
  T* out = nullptr;
  if (!p || FAILED(p->QueryInterface(riid, reinterpret_cast<void**>(&out)))) return nullptr;
  return ComPtr<T>(out);
}

class Activation : public ::testing::Test {
 protected:
  void SetUp() override {
    // S_FALSE would mean COM was already initialized on this thread, so only S_OK shows that the
    // test starts from a clean apartment.
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    ASSERT_EQ(m_registration.Result(), 0u);
  }
  void TearDown() override {
    // The last reference has to go while the DLL is loaded and COM is running; Release after that
    // would call into unloaded code.
    m_handler.reset();
    // A delay of 0 asks for the unload now instead of after the usual wait.
    CoFreeUnusedLibrariesEx(0, 0);
    CoUninitialize();
  }

  // Explorer's way in: the class named by the folder's handler key.
  ComPtr<IShellExtInit> CreateHandler() {
    const auto text = ReadString(HKEY_CLASSES_ROOT, L"Directory\\ShellEx\\ContextMenuHandlers\\TallyraShlExt", nullptr);
    if (!text) return nullptr;
    CLSID clsid = {};
    // A missing value, text that is no CLSID and a class that cannot be created all end in a null
    // handler.
    if (FAILED(CLSIDFromString(text->c_str(), &clsid))) return nullptr;
    IShellExtInit* p = nullptr;
    if (FAILED(
            CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IShellExtInit, reinterpret_cast<void**>(&p)))) {
      return nullptr;
    }
    return ComPtr<IShellExtInit>(p);
  }

  // Takes over the caller's reference and releases it once Initialize has returned, so a new
  // object can be passed inline and must not be used afterwards. E_FAIL marks a handler that could
  // not be created, which keeps it apart from the E_INVALIDARG the tests expect as a refusal.
  HRESULT InitializeWith(IDataObject* pDataObject) {
    m_handler = CreateHandler();
    if (!m_handler) return E_FAIL;
    const HRESULT hr = m_handler->Initialize(nullptr, pDataObject, nullptr);
    if (pDataObject) pDataObject->Release();
    return hr;
  }

  // Declared before the handler and so destroyed after it, since members go in reverse order.
  CRegistrationGuard m_registration;
  ComPtr<IShellExtInit> m_handler;
};

TEST_F(Activation, CreatedThroughTheShellKeyAnswersItsInterfacesInOrder) {
  m_handler = CreateHandler();
  ASSERT_TRUE(m_handler);
  auto menu = Query<IContextMenu>(m_handler.get(), IID_IContextMenu);
  auto disp = Query<IDispatch>(m_handler.get(), IID_IDispatch);
  auto own = Query<IDispatch>(m_handler.get(), kIid);
  auto unknown = Query<IUnknown>(m_handler.get(), IID_IUnknown);
  ASSERT_TRUE(menu && disp && own && unknown);
  EXPECT_EQ(static_cast<void*>(unknown.get()), static_cast<void*>(own.get()));  // IUnknown is the first entry
  EXPECT_EQ(static_cast<void*>(disp.get()), static_cast<void*>(own.get()));
  // COM's identity rule: IUnknown asked through any interface of one object gives the same
  // pointer.
  for (IUnknown* p : {static_cast<IUnknown*>(menu.get()), static_cast<IUnknown*>(disp.get())}) {
    auto back = Query<IUnknown>(p, IID_IUnknown);
    EXPECT_EQ(back.get(), unknown.get());
  }
  EXPECT_FALSE(Query<IUnknown>(m_handler.get(), IID_IContextMenu2));
  EXPECT_FALSE(Query<IUnknown>(m_handler.get(), IID_IClassFactory));
}

TEST_F(Activation, DispatchIsServedFromTheTypeLibrary) {
  m_handler = CreateHandler();
  auto disp = Query<IDispatch>(m_handler.get(), IID_IDispatch);
  ASSERT_TRUE(disp);
  UINT count = 0;
  EXPECT_EQ(disp->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 1u);
  ITypeInfo* info = nullptr;
  ASSERT_EQ(disp->GetTypeInfo(0, 0, &info), S_OK);
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
  EXPECT_TRUE(IsEqualGUID(attr->guid, kIid));
  // The attributes belong to the type info that handed them out, so they go back before it is
  // released.
  info->ReleaseTypeAttr(attr);
  info->Release();
  // The count is 1, so index 1 is the first one out of range.
  EXPECT_EQ(disp->GetTypeInfo(1, 0, &info), DISP_E_BADINDEX);
  wchar_t name[] = L"Scan";
  LPOLESTR names[] = {name};
  DISPID id = 0;
  EXPECT_EQ(disp->GetIDsOfNames(IID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME);
  DISPPARAMS none = {};
  EXPECT_EQ(disp->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), DISP_E_MEMBERNOTFOUND);
}

TEST_F(Activation, InitializeAcceptsTheShellsDataObjectOfFoldersAndDrives) {
  CScratchFolder a(L" first"), b(L" second");
  // One folder, several folders and a drive root.
  const std::vector<std::vector<std::wstring>> selections = {{a.Path()}, {a.Path(), b.Path()}, {L"C:\\"}};
  for (const auto& paths : selections) {
    IDataObject* pDataObject = NewShellDataObject(paths);
    ASSERT_NE(pDataObject, nullptr) << paths[0].c_str();
    EXPECT_EQ(InitializeWith(pDataObject), S_OK);
  }
}

TEST_F(Activation, InitializeRefusesWhatHoldsNoPath) {
  EXPECT_EQ(InitializeWith(nullptr), E_INVALIDARG);                       // no data object
  EXPECT_EQ(InitializeWith(NewHdropDataObject({}, true)), E_INVALIDARG);  // no CF_HDROP
  EXPECT_EQ(InitializeWith(NewHdropDataObject({})), E_INVALIDARG);        // an empty list
  // The same kind of object with one path is accepted, so the refusals above come from the missing
  // path and not from the helper's object.
  EXPECT_EQ(InitializeWith(NewHdropDataObject({L"D:\\Photos"})), S_OK);
}

TEST_F(Activation, QueryContextMenuAddsTheOneItemUnlessDefaultOnly) {
  m_handler = CreateHandler();
  auto menu = Query<IContextMenu>(m_handler.get(), IID_IContextMenu);
  ASSERT_TRUE(menu);
  const struct {
    UINT flags;
    // The code part is the number of command ids used, so the two successes are plainly 1 and 0.
    HRESULT result;
  } cases[] = {
      {CMF_NORMAL, MAKE_HRESULT(SEVERITY_SUCCESS, 0, 1)},
      {CMF_DEFAULTONLY, MAKE_HRESULT(SEVERITY_SUCCESS, 0, 0)},
      {CMF_EXPLORE, MAKE_HRESULT(SEVERITY_SUCCESS, 0, 1)},
      {CMF_VERBSONLY, MAKE_HRESULT(SEVERITY_SUCCESS, 0, 1)},
      {CMF_EXTENDEDVERBS | CMF_CANRENAME, MAKE_HRESULT(SEVERITY_SUCCESS, 0, 1)},
      {CMF_DEFAULTONLY | CMF_EXPLORE, MAKE_HRESULT(SEVERITY_SUCCESS, 0, 0)},
  };
  for (const auto& c : cases) {
    HMENU hMenu = CreatePopupMenu();
    AppendMenuW(hMenu, MF_STRING, 1, L"Open");
    AppendMenuW(hMenu, MF_STRING, 2, L"Properties");
    // Position 1 lies between the two items, so Properties moves to position 2; 100 is the first
    // id the handler may use.
    EXPECT_EQ(menu->QueryContextMenu(hMenu, 1, 100, 200, c.flags), c.result) << c.flags;
    const int expectedCount = c.result == 1 ? 3 : 2;
    ASSERT_EQ(GetMenuItemCount(hMenu), expectedCount) << c.flags;
    if (expectedCount == 3) {
      wchar_t text[64] = {};
      GetMenuStringW(hMenu, 1, text, 64, MF_BYPOSITION);
      EXPECT_STREQ(text, L"Scan with Tallyra");
      EXPECT_EQ(GetMenuItemID(hMenu, 1), 100u);
      MENUITEMINFOW info = {};
      info.cbSize = sizeof(info);
      info.fMask = MIIM_FTYPE | MIIM_SUBMENU | MIIM_BITMAP;
      ASSERT_TRUE(GetMenuItemInfoW(hMenu, 1, TRUE, &info));
      EXPECT_EQ(info.fType, static_cast<UINT>(MFT_STRING));
      EXPECT_EQ(info.hSubMenu, nullptr);
      EXPECT_EQ(info.hbmpItem, nullptr);
    }
    DestroyMenu(hMenu);
  }
}

TEST_F(Activation, GetCommandStringAnswersOnlyTheHelpText) {
  m_handler = CreateHandler();
  auto menu = Query<IContextMenu>(m_handler.get(), IID_IContextMenu);
  ASSERT_TRUE(menu);
  wchar_t wide[64];
  char narrow[64];
  // The method takes LPSTR for both forms, so the wide buffer is passed through a cast; its size
  // still counts characters, not bytes.
  auto wideAsChar = reinterpret_cast<LPSTR>(wide);

  wmemset(wide, L'#', 64);
  EXPECT_EQ(menu->GetCommandString(0, GCS_HELPTEXTW, nullptr, wideAsChar, 64), S_OK);
  EXPECT_STREQ(wide, L"Show folder information");
  wmemset(wide, L'#', 64);
  // Room for 5 characters holds four letters and the terminator at index 4, so index 5 keeps its
  // filler.
  EXPECT_EQ(menu->GetCommandString(0, GCS_HELPTEXTW, nullptr, wideAsChar, 5), S_OK);
  EXPECT_STREQ(wide, L"Show");
  EXPECT_EQ(wide[5], L'#');  // nothing written past the buffer

  memset(narrow, '#', 64);
  EXPECT_EQ(menu->GetCommandString(0, GCS_HELPTEXTA, nullptr, narrow, 64), S_OK);
  EXPECT_STREQ(narrow, "Show folder information");
  memset(narrow, '#', 64);
  EXPECT_EQ(menu->GetCommandString(0, GCS_HELPTEXTA, nullptr, narrow, 5), S_OK);
  EXPECT_STREQ(narrow, "Show");
  EXPECT_EQ(narrow[5], '#');

  for (UINT type : {GCS_VERBA, GCS_VERBW, GCS_VALIDATEA, GCS_VALIDATEW}) {
    EXPECT_EQ(menu->GetCommandString(0, type, nullptr, wideAsChar, 64), E_INVALIDARG) << type;
  }
  // The id is an offset from the first command, and with one item only offset 0 exists.
  EXPECT_EQ(menu->GetCommandString(1, GCS_HELPTEXTW, nullptr, wideAsChar, 64), E_INVALIDARG);
  EXPECT_EQ(menu->GetCommandString(1, GCS_HELPTEXTA, nullptr, narrow, 64), E_INVALIDARG);
}

}  // namespace
