// Lifetimes: a thousand windows with their objects made and destroyed, in both
// orders, leave no object, binding, window or GDI object behind.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "tests/win/WinTestSupport.h"
#include "win/Dialog.h"
#include "win/Handles.h"
#include "win/ListCtrl.h"

namespace {

int g_nLive = 0;  // objects of this file alive

template <class Base>
class CCounted : public Base {
 public:
  template <class... Args>
  explicit CCounted(Args&&... args) : Base(std::forward<Args>(args)...) {
    ++g_nLive;
  }
  ~CCounted() override { --g_nLive; }
};

constexpr int kBusyListId = 100;
constexpr int kBusyEditId = 101;
constexpr int kPanelId = 102;

class COwnerDrawnList : public CCounted<CListCtrl> {
 protected:
  Reflect OnReflect(UINT message, WPARAM, LPARAM lParam, LRESULT& result) override {
    if (message != WM_MEASUREITEM) return Reflect::NotMine;
    reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 20;
    result = TRUE;
    return Reflect::Handled;
  }
};

// A dialog built the way the program's main window is: a bound owner-drawn list,
// an edit subclassed by an object made at initialisation, a child window of the
// layer's class, and a font of its own given to the list.
class CBusyDialog : public CCounted<CDialog> {
 public:
  explicit CBusyDialog(const DLGTEMPLATE* pTemplate) : CCounted<CDialog>(pTemplate) { BindControl(kBusyListId, m_list); }
  std::vector<HWND> Windows() const {
    return {m_hWnd, m_list.GetSafeHwnd(), m_pEdit->GetSafeHwnd(), m_pPanel->GetSafeHwnd()};
  }

 protected:
  BOOL OnInitDialog() override {
    m_pEdit = std::make_unique<CCounted<CWnd>>();
    m_pEdit->SubclassDlgItem(kBusyEditId, m_hWnd);
    m_pPanel = std::make_unique<CCounted<CWnd>>();
    m_pPanel->CreateEx(0, kTestWindowClass, L"", WS_CHILD | WS_VISIBLE, {0, 0, 20, 20}, m_hWnd, kPanelId);
    m_font.Attach(CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial"));
    SendMessageW(m_list.GetSafeHwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(m_font.Get()), FALSE);
    m_list.InsertColumn(0, u"Name", LVCFMT_LEFT, 80);
    for (int i = 0; i < 3; ++i) m_list.InsertItem(i, u"row");
    return TRUE;
  }

 private:
  CScopedFont m_font;
  COwnerDrawnList m_list;
  std::unique_ptr<CCounted<CWnd>> m_pEdit;
  std::unique_ptr<CCounted<CWnd>> m_pPanel;
};

CDialogTemplate BusyTemplate() {
  CDialogTemplate dialog(WS_POPUP | WS_CAPTION, 200, 120);
  dialog.Add(WC_LISTVIEWW, kBusyListId, LVS_REPORT | LVS_OWNERDRAWFIXED, 5, 5, 180, 60);
  dialog.Add(L"EDIT", kBusyEditId, WS_BORDER, 5, 70, 100, 12, L"text");
  return dialog;
}

// Makes the dialog and ends it, the object first (even rounds) or the window first.
void BusyDialogRound(const CDialogTemplate& dialog, int round, std::vector<HWND>& seen) {
  auto dlg = std::make_unique<CBusyDialog>(dialog.Get());
  ASSERT_TRUE(dlg->Create());
  const std::vector<HWND> windows = dlg->Windows();
  seen.insert(seen.end(), windows.begin(), windows.end());
  if (round % 2 == 0) {
    dlg.reset();
  } else {
    DestroyWindow(windows[0]);
    EXPECT_EQ(dlg->GetSafeHwnd(), nullptr);
    dlg.reset();
  }
}

// A window of the layer's class with a subclassed child control and a child window of its own.
void WindowFamilyRound(int round, std::vector<HWND>& seen) {
  auto parent = std::make_unique<CCounted<CWnd>>();
  ASSERT_TRUE(parent->CreateEx(0, kTestWindowClass, L"", WS_POPUP, {0, 0, 100, 100}, nullptr, 0));
  auto control = std::make_unique<CCounted<CWnd>>();
  ASSERT_TRUE(control->CreateEx(0, L"BUTTON", L"b", WS_CHILD, {0, 0, 40, 20}, parent->GetSafeHwnd(), 1));
  auto child = std::make_unique<CCounted<CWnd>>();
  ASSERT_TRUE(child->CreateEx(0, kTestWindowClass, L"", WS_CHILD, {0, 0, 20, 20}, parent->GetSafeHwnd(), 2));
  seen.insert(seen.end(), {parent->GetSafeHwnd(), control->GetSafeHwnd(), child->GetSafeHwnd()});
  if (round % 2 == 0) {
    parent.reset();  // the children's windows go with it; their objects are told at WM_NCDESTROY
    EXPECT_EQ(control->GetSafeHwnd(), nullptr);
    EXPECT_EQ(child->GetSafeHwnd(), nullptr);
  } else {
    child.reset();
    control.reset();
    parent.reset();
  }
}

struct LifetimeCase {
  const char* name;
  std::function<void(int round, std::vector<HWND>& seen)> round;
};

void PrintTo(const LifetimeCase& c, std::ostream* os) { *os << c.name; }

class LifetimeTest : public testing::TestWithParam<LifetimeCase> {};

TEST_P(LifetimeTest, AThousandRoundsLeaveNothingBehind) {
  std::vector<HWND> seen;
  GetParam().round(0, seen);  // the system's caches fill on the first round
  const GuiCounts before = CountGuiObjects();
  for (int round = 1; round <= 1000 && !HasFatalFailure(); ++round) GetParam().round(round, seen);
  EXPECT_EQ(g_nLive, 0);
  EXPECT_EQ(CountGuiObjects(), before);
  size_t leftOver = 0;
  for (HWND hwnd : seen) leftOver += IsWindow(hwnd) ? 1 : 0;
  EXPECT_EQ(leftOver, 0u);
}

const CDialogTemplate& SharedBusyTemplate() {
  static const CDialogTemplate dialog = BusyTemplate();
  return dialog;
}

INSTANTIATE_TEST_SUITE_P(
    Families, LifetimeTest,
    testing::Values(LifetimeCase{"DialogWithBoundControls",
                                 [](int round, std::vector<HWND>& seen) {
                                   BusyDialogRound(SharedBusyTemplate(), round, seen);
                                 }},
                    LifetimeCase{"WindowWithChildren", WindowFamilyRound}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
