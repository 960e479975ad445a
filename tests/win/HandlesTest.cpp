// The scoped owners release what they hold exactly once, and only what they hold.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <utility>

#include "tests/win/WinTestSupport.h"
#include "win/Handles.h"

namespace {

// Moves hand the object on; the last owner deletes it; Detach gives it up alive; Attach releases the one held.
template <class Owner>
void ExpectGdiOwnership(const std::function<typename Owner::Handle()>& make) {
  typename Owner::Handle handle = nullptr;
  {
    Owner first(make());
    ASSERT_TRUE(first);
    handle = first.Get();
    Owner second(std::move(first));
    EXPECT_FALSE(first);
    EXPECT_EQ(second.Get(), handle);
    Owner third;
    third = std::move(second);
    EXPECT_NE(GetObjectType(handle), 0u);
  }
  EXPECT_EQ(GetObjectType(handle), 0u);

  Owner kept(make());
  typename Owner::Handle detached = kept.Detach();
  EXPECT_FALSE(kept);
  EXPECT_NE(GetObjectType(detached), 0u);
  kept.Attach(detached);
  typename Owner::Handle replaced = kept.Get();
  kept.Attach(make());
  EXPECT_EQ(GetObjectType(replaced), 0u);
}

TEST(GdiOwners, EachKindOfObjectHasOneOwnerAndIsDeletedWithTheLast) {
  ExpectGdiOwnership<CScopedFont>([] {
    return CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
  });
  ExpectGdiOwnership<CScopedBrush>([] { return CreateSolidBrush(RGB(10, 20, 30)); });
  ExpectGdiOwnership<CScopedPen>([] { return CreatePen(PS_SOLID, 1, RGB(0, 0, 0)); });
  ExpectGdiOwnership<CScopedBitmap>([] { return CreateBitmap(8, 8, 1, 1, nullptr); });
  ExpectGdiOwnership<CScopedRegion>([] { return CreateRectRgn(0, 0, 10, 10); });
  ExpectGdiOwnership<CScopedDC>([] { return CreateCompatibleDC(nullptr); });
}

TEST(GdiOwners, ASelectionIsUndoneOnceWhenItsOwnerGoes) {
  const CScopedDC dc(CreateCompatibleDC(nullptr));
  const HGDIOBJ original = GetCurrentObject(dc.Get(), OBJ_BRUSH);
  const CScopedBrush red(CreateSolidBrush(RGB(255, 0, 0)));
  const CScopedBrush blue(CreateSolidBrush(RGB(0, 0, 255)));
  {
    CSelectObject outer(dc.Get(), red.Get());
    EXPECT_EQ(outer.Previous(), original);
    {
      CSelectObject inner(dc.Get(), blue.Get());
      CSelectObject moved(std::move(inner));  // restores once, when the new owner goes
      EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_BRUSH), blue.Get());
    }
    EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_BRUSH), red.Get());
  }
  EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_BRUSH), original);
}

TEST(GdiOwners, WindowDevicesContextsGoBackToTheSystem) {
  CWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, kTestWindowClass, L"", WS_POPUP, {0, 0, 50, 50}, nullptr, 0));
  ExpectNoGuiGrowth([&] {
    for (int i = 0; i < 200; ++i) {
      const CWindowDC client = CWindowDC::Client(wnd.GetSafeHwnd());
      const CWindowDC whole = CWindowDC::Whole(wnd.GetSafeHwnd());
      ASSERT_TRUE(client && whole);
    }
  });
}

// Paints with CPaintDC: the update region is empty once the handler is done.
class CPaintingWnd : public CWnd {
 public:
  int m_nPaints = 0;

 protected:
  win::Answer OnWindowMessage(const win::Message& message) override {
    if (message.id != WM_PAINT) return win::Answer::NotMine();
    return win::Crack<WM_PAINT>(message, [this](HDC) {
      const CPaintDC dc(m_hWnd);
      ++m_nPaints;
      FillRect(dc.Get(), &dc.Paint().rcPaint, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      return win::Answer::Handled();
    });
  }
};

TEST(GdiOwners, APaintContextEndsThePaint) {
  CPaintingWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(WS_EX_NOACTIVATE, kTestWindowClass, L"", WS_POPUP | WS_VISIBLE, {0, 0, 50, 50}, nullptr, 0));
  InvalidateRect(wnd.GetSafeHwnd(), nullptr, TRUE);
  UpdateWindow(wnd.GetSafeHwnd());
  EXPECT_GE(wnd.m_nPaints, 1);
  EXPECT_FALSE(GetUpdateRect(wnd.GetSafeHwnd(), nullptr, FALSE));
}

TEST(KernelOwners, HandlesAreClosedAndTheFailureValuesAreNeverTouched) {
  HANDLE event = nullptr;
  {
    const CScopedHandle owner(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(owner);
    event = owner.Get();
  }
  DWORD flags = 0;
  EXPECT_FALSE(GetHandleInformation(event, &flags));

  EXPECT_FALSE(CScopedHandle(INVALID_HANDLE_VALUE));
  EXPECT_FALSE(CScopedHandle(nullptr));
  EXPECT_FALSE(CScopedFind(INVALID_HANDLE_VALUE));
  EXPECT_FALSE(CScopedFind());

  WIN32_FIND_DATAW found{};
  HANDLE search = nullptr;
  {
    const CScopedFind owner(FindFirstFileW(L"C:\\windows\\*", &found));
    ASSERT_TRUE(owner);
    search = owner.Get();
  }
  SetLastError(0);
  EXPECT_FALSE(FindNextFileW(search, &found));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(KernelOwners, ARegistryKeyIsClosed) {
  const wchar_t kKey[] = L"Software\\Brimvale\\TallyraWinTests";
  HKEY key = nullptr;
  {
    CScopedKey owner;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_READ, nullptr, owner.AddressOf(), nullptr),
              ERROR_SUCCESS);
    key = owner.Get();
  }
  EXPECT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_INVALID_HANDLE);
  RegDeleteKeyW(HKEY_CURRENT_USER, kKey);
}

TEST(MemoryOwners, ADropIsFinishedAndItsMemoryFreed) {
  HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + 4 * sizeof(wchar_t));
  ASSERT_NE(memory, nullptr);
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  GlobalUnlock(memory);
  { const CScopedDrop owner(static_cast<HDROP>(memory)); }
  EXPECT_EQ(GlobalSize(memory), 0u);
}

// A COM object of the test's own whose references can be counted. COM objects
// are never deleted through an interface, so IUnknown's plain destructor is right.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class CCountedUnknown final : public IUnknown {
 public:
  ULONG m_nRefs = 1;
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (!IsEqualIID(riid, IID_IUnknown)) return E_NOINTERFACE;
    *ppv = this;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_nRefs; }
  STDMETHODIMP_(ULONG) Release() override { return --m_nRefs; }
};
#pragma GCC diagnostic pop

TEST(ComOwners, AComPointerHoldsOneReference) {
  CCountedUnknown a;  // each starts with the one reference its maker holds
  CCountedUnknown b;
  {
    CComPtr<IUnknown> first(&a);  // takes that reference over
    CComPtr<IUnknown> second(std::move(first));
    EXPECT_FALSE(first);
    EXPECT_EQ(a.m_nRefs, 1u);  // a move neither adds nor releases
    *second.AddressOf() = &b;  // a's reference goes before the slot is handed out
    EXPECT_EQ(a.m_nRefs, 0u);
    EXPECT_EQ(second.Get(), &b);
    IUnknown* detached = second.Detach();  // given up, still counted
    EXPECT_EQ(b.m_nRefs, 1u);
    second.Attach(detached);
  }
  EXPECT_EQ(b.m_nRefs, 0u);
}

TEST(ComOwners, CoUninitializePairsOnlyWithAnInitialisationThatSucceeded) {
  std::thread([] {
    {
      const CComInit mta(COINIT_MULTITHREADED);
      EXPECT_EQ(mta.Result(), S_OK);
      {
        const CComInit again(COINIT_MULTITHREADED);
        EXPECT_EQ(again.Result(), S_FALSE);  // counted: it uninitialises once
        const CComInit refused(COINIT_APARTMENTTHREADED);
        EXPECT_EQ(refused.Result(), RPC_E_CHANGED_MODE);  // not counted: it must not uninitialise
      }
      // Still the multithreaded apartment: the refused one took nothing away.
      EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
      CoUninitialize();
    }
    // Fully uninitialised: any model may be chosen again.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    CoUninitialize();
  }).join();
}

}  // namespace
