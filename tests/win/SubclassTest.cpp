// Subclassed controls: their object sees their messages before their own
// procedure, and the subclass goes with the window or with the object.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/DialogDriver_win.h"
#include "tests/win/WinTestSupport.h"

namespace {

using testing_win::TextOf;

constexpr int kSpiedEditId = 10;

// An edit control's object: keeps what the control showed when each WM_SETTEXT
// arrived, and swallows the texts that start with "no".
class CEditSpy : public CWnd {
 public:
  std::vector<std::wstring> m_shownAtSetText;
  std::vector<UINT> m_seen;
  std::wstring m_strSeenInPreSubclass = L"(not run)";
  HWND m_hWndInPreSubclass = nullptr;

 protected:
  void PreSubclassWindow() override {
    m_hWndInPreSubclass = m_hWnd;
    SetWindowTextW(m_hWnd, L"set in PreSubclassWindow");
    m_strSeenInPreSubclass = TextOf(m_hWnd);
  }
  win::Answer OnWindowMessage(const win::Message& message) override {
    m_seen.push_back(message.id);
    if (message.id != WM_SETTEXT) return win::Answer::NotMine();
    return win::Crack<WM_SETTEXT>(message, [this](const wchar_t* text) {
      m_shownAtSetText.push_back(TextOf(m_hWnd));
      // A text starting with "no" is refused: the control keeps its own.
      return text != nullptr && std::wstring_view(text).starts_with(L"no") ? win::Answer::Handled(TRUE) : win::Answer::NotMine();
    });
  }
};

class SubclassTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_parent.CreateEx(0, kTestWindowClass, L"parent", WS_POPUP, {0, 0, 300, 200}, nullptr, 0));
    m_hEdit = CreateWindowExW(0, L"EDIT", L"first", WS_CHILD | WS_VISIBLE, 5, 5, 200, 20, m_parent.GetSafeHwnd(),
                              reinterpret_cast<HMENU>(kSpiedEditId), GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(m_hEdit, nullptr);
    m_pfnEditProc = GetWindowLongPtrW(m_hEdit, GWLP_WNDPROC);
  }

  CWnd m_parent;
  HWND m_hEdit = nullptr;
  LONG_PTR m_pfnEditProc = 0;
};

TEST_F(SubclassTest, TheObjectSeesTheControlsMessagesFirstAndWhatItLeavesReachesTheControl) {
  CEditSpy spy;
  ASSERT_TRUE(spy.SubclassDlgItem(kSpiedEditId, m_parent.GetSafeHwnd()));
  EXPECT_EQ(CWnd::FromHandle(m_hEdit), &spy);

  SetWindowTextW(m_hEdit, L"second");  // left to the control
  SetWindowTextW(m_hEdit, L"nothing");  // swallowed by the object
  EXPECT_EQ(TextOf(m_hEdit), L"second");
  // At each WM_SETTEXT the control's own procedure had not run yet.
  EXPECT_EQ(spy.m_shownAtSetText, (std::vector<std::wstring>{L"set in PreSubclassWindow", L"second"}));
}

TEST_F(SubclassTest, PreSubclassWindowKnowsTheWindowButNotYetItsMessages) {
  CEditSpy spy;
  ASSERT_TRUE(spy.SubclassWindow(m_hEdit));
  EXPECT_EQ(spy.m_hWndInPreSubclass, m_hEdit);
  EXPECT_EQ(spy.m_strSeenInPreSubclass, L"set in PreSubclassWindow");
  EXPECT_TRUE(spy.m_seen.empty());
}

// How a subclass ends: the window goes, the object goes, or the object lets go.
enum class End { WindowDestroyed, ObjectDestroyed, Unsubclassed };

std::string EndName(End end) {
  switch (end) {
    case End::WindowDestroyed: return "WindowDestroyed";
    case End::ObjectDestroyed: return "ObjectDestroyed";
    case End::Unsubclassed: return "Unsubclassed";
  }
  return "";
}
void PrintTo(End end, std::ostream* os) { *os << EndName(end); }

class SubclassEnd : public SubclassTest, public testing::WithParamInterface<End> {};

TEST_P(SubclassEnd, TheControlGetsItsOwnProcedureBackOrGoesWithTheObjectUnbound) {
  auto spy = std::make_unique<CEditSpy>();
  ASSERT_TRUE(spy->SubclassWindow(m_hEdit));
  EXPECT_NE(GetWindowLongPtrW(m_hEdit, GWLP_WNDPROC), m_pfnEditProc);
  switch (GetParam()) {
    case End::WindowDestroyed:
      ASSERT_TRUE(DestroyWindow(m_hEdit));
      EXPECT_EQ(spy->GetSafeHwnd(), nullptr);
      EXPECT_EQ(spy->m_seen.back(), static_cast<UINT>(WM_NCDESTROY));
      return;
    case End::ObjectDestroyed:
      spy.reset();
      break;
    case End::Unsubclassed:
      EXPECT_EQ(spy->UnsubclassWindow(), m_hEdit);
      EXPECT_EQ(spy->GetSafeHwnd(), nullptr);
      break;
  }
  EXPECT_TRUE(IsWindow(m_hEdit));
  EXPECT_EQ(CWnd::FromHandle(m_hEdit), nullptr);
  EXPECT_EQ(GetWindowLongPtrW(m_hEdit, GWLP_WNDPROC), m_pfnEditProc);
  SetWindowTextW(m_hEdit, L"no longer swallowed");
  EXPECT_EQ(TextOf(m_hEdit), L"no longer swallowed");
  // The same control can take an object again.
  CEditSpy again;
  EXPECT_TRUE(again.SubclassWindow(m_hEdit));
}

INSTANTIATE_TEST_SUITE_P(Ends, SubclassEnd,
                         testing::Values(End::WindowDestroyed, End::ObjectDestroyed, End::Unsubclassed),
                         [](const auto& p) { return EndName(p.param); });

TEST_F(SubclassTest, AWindowHasOneObjectAndAnObjectOneWindow) {
  CEditSpy first;
  ASSERT_TRUE(first.SubclassWindow(m_hEdit));
  CEditSpy second;
  EXPECT_FALSE(second.SubclassWindow(m_hEdit));                  // the control has its object
  EXPECT_FALSE(second.SubclassWindow(m_parent.GetSafeHwnd()));   // so has a window of the layer's class
  EXPECT_FALSE(second.SubclassWindow(nullptr));
  EXPECT_FALSE(second.SubclassDlgItem(kSpiedEditId + 1, m_parent.GetSafeHwnd()));  // no such control
  EXPECT_FALSE(first.SubclassWindow(m_parent.GetSafeHwnd()));    // the object has its window
  EXPECT_TRUE(second.m_seen.empty());
  EXPECT_EQ(second.m_hWndInPreSubclass, nullptr);  // a refused subclass never reaches the hook
}

TEST_F(SubclassTest, AControlTheObjectMakesIsSubclassedAtOnceAndDestroyedWithIt) {
  HWND made = nullptr;
  {
    CEditSpy spy;
    ASSERT_TRUE(spy.CreateEx(0, L"EDIT", L"made", WS_CHILD, {0, 30, 100, 50}, m_parent.GetSafeHwnd(), 11));
    made = spy.GetSafeHwnd();
    EXPECT_EQ(spy.m_hWndInPreSubclass, made);
    SetWindowTextW(made, L"nope");
    EXPECT_EQ(TextOf(made), L"set in PreSubclassWindow");
  }
  EXPECT_FALSE(IsWindow(made));
}

}  // namespace
