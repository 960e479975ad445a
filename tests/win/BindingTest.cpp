// An object meets its window at the window's first message: windows of the
// layer's class, and dialogs with an owner-drawn list view measured before WM_INITDIALOG.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <vector>

#include "tests/win/WinTestSupport.h"
#include "win/Dialog.h"
#include "win/ListCtrl.h"

namespace {

// Every message the thread's window procedures are given, in order, as the system sends them.
class CSentMessages {
 public:
  // The hook is tied to this thread alone and runs before the target window's procedure. It sees
  // sent messages, not posted ones. Hook is a static callback and finds its recorder through
  // s_pThis, so only one recorder may be alive at a time.
  CSentMessages() : m_hHook(SetWindowsHookExW(WH_CALLWNDPROC, Hook, nullptr, GetCurrentThreadId())) { s_pThis = this; }
  ~CSentMessages() {
    UnhookWindowsHookEx(m_hHook);
    s_pThis = nullptr;
  }
  // Filters by window because the hook also catches the messages of other windows on the thread,
  // such as the parent's.
  std::vector<UINT> For(HWND hwnd) const {
    std::vector<UINT> messages;
    for (const auto& [target, message] : m_sent) {
      if (target == hwnd) messages.push_back(message);
    }
    return messages;
  }

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    // The message is written down before it is delivered. When handling one message sends another,
    // the outer one therefore stands first, which is the order CRecordingWnd notes as well.
    if (code == HC_ACTION && s_pThis) {
      const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
      s_pThis->m_sent.emplace_back(sent->hwnd, sent->message);
    }
    // Passes the call on so that other hooks on the thread still get it.
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static inline CSentMessages* s_pThis = nullptr;
  HHOOK m_hHook;
  std::vector<std::pair<HWND, UINT>> m_sent;
};

// Writes down each message with whether the object was reachable from its window then.
class CRecordingWnd : public CWnd {
 public:
  struct Seen {
    UINT message;
    bool reachable;
  };
  std::vector<Seen> m_seen;

 protected:
  win::Answer OnWindowMessage(const win::Message& message) override {
    // Checks both directions of the binding, from object to window through m_hWnd and from window
    // to object through FromHandle. NotMine then leaves the message to its usual handling, so
    // recording does not change how the window is created.
    m_seen.push_back({message.id, m_hWnd != nullptr && FromHandle(m_hWnd) == this});
    return win::Answer::NotMine();
  }
};

struct WindowCase {
  // Also the suffix of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  DWORD style;
  bool child;
};

// GoogleTest finds this overload by argument type and prints the name instead of the raw bytes of
// the struct.
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class WindowBinding : public testing::TestWithParam<WindowCase> {};

TEST_P(WindowBinding, TheObjectSeesEveryMessageFromTheFirstOn) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, kTestWindowClass, L"parent", WS_POPUP, {0, 0, 300, 200}, nullptr, 0));
  // Starts after the parent exists and before wnd does, so the very first message of the tested
  // window is caught.
  CSentMessages sent;
  CRecordingWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, kTestWindowClass, L"bound", GetParam().style, {10, 10, 200, 100},
                           GetParam().child ? parent.GetSafeHwnd() : nullptr, GetParam().child ? 5 : 0));
  HWND hwnd = wnd.GetSafeHwnd();
  // Shows that the binding holds after creation too. The send stays on this thread, so both
  // records are complete when it returns.
  SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"renamed"));

  // Taken while the window still lives, so its teardown messages are in neither list.
  const std::vector<UINT> expected = sent.For(hwnd);
  // Two empty lists would also be equal, so the hook must have caught something before the
  // comparison means anything.
  ASSERT_GE(expected.size(), 2u);
  std::vector<UINT> seen;
  for (const auto& s : wnd.m_seen) {
    seen.push_back(s.message);
    EXPECT_TRUE(s.reachable) << "message 0x" << std::hex << s.message;
  }
  EXPECT_EQ(seen, expected);
  // Windows may send WM_GETMINMAXINFO ahead of WM_NCCREATE, as it does for a window with a sizing
  // frame, so either one may open the list.
  EXPECT_TRUE(seen.front() == WM_NCCREATE || seen.front() == WM_GETMINMAXINFO) << std::hex << seen.front();
}

INSTANTIATE_TEST_SUITE_P(Styles, WindowBinding,
                         testing::Values(WindowCase{"Popup", WS_POPUP, false},
                                         WindowCase{"Overlapped", WS_OVERLAPPEDWINDOW, false},
                                         WindowCase{"Child", WS_CHILD | WS_VISIBLE, true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(WindowBindingEnd, TheBindingEndsWithTheWindowAndTheObjectMayMakeAnother) {
  CRecordingWnd wnd;
  // The second round shows that the object is free again after WM_NCDESTROY. m_seen keeps growing
  // over both rounds, so back() is the last message of the round just ended.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(wnd.CreateEx(0, kTestWindowClass, L"", WS_POPUP, {0, 0, 50, 50}, nullptr, 0));
    HWND hwnd = wnd.GetSafeHwnd();
    EXPECT_FALSE(wnd.CreateEx(0, kTestWindowClass, L"", WS_POPUP, {0, 0, 50, 50}, nullptr, 0));  // one at a time
    ASSERT_TRUE(DestroyWindow(hwnd));
    EXPECT_EQ(wnd.GetSafeHwnd(), nullptr);
    EXPECT_EQ(wnd.m_seen.back().message, static_cast<UINT>(WM_NCDESTROY));
  }
}

// -------- dialogs --------

constexpr int kListId = 100;
// In pixels, like MEASUREITEMSTRUCT::itemHeight. The dialog later reads back the height of a real
// row, which shows that the list used the answer and did not merely ask.
constexpr int kRowHeight = 37;

// The list's part: answers the measurement and notes whether it was subclassed by then.
class CMeasuredList : public CListCtrl {
 public:
  bool m_bMeasured = false;
  bool m_bSubclassedWhenMeasured = false;
  UINT m_nMeasuredType = 0;

 protected:
  // The list view sends WM_MEASUREITEM to its parent while it is still being created, and the
  // dialog hands it on to this object. GetSafeHwnd is still null then, so nothing in this handler
  // may rely on the list's own window.
  Reflect OnReflect(UINT message, WPARAM, LPARAM lParam, LRESULT& result) override {
    if (message != WM_MEASUREITEM) return Reflect::NotMine;
    auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    m_bMeasured = true;
    m_bSubclassedWhenMeasured = GetSafeHwnd() != nullptr;
    m_nMeasuredType = measure->CtlType;
    measure->itemHeight = kRowHeight;
    result = TRUE;
    return Reflect::Handled;
  }
};

class CBindingDialog : public CDialog {
 public:
  // Binds the object to a control id before any window exists, which is what lets a measurement
  // during creation find its way to m_list.
  explicit CBindingDialog(const DLGTEMPLATE* pTemplate) : CDialog(pTemplate) { BindControl(kListId, m_list); }

  struct Seen {
    UINT message;
    bool reachable;
    // A copy of the list's flag at the time of the message. If it is true in the WM_INITDIALOG
    // entry, the measurement came earlier.
    bool listMeasured;
  };
  std::vector<Seen> m_seen;
  CMeasuredList m_list;
  bool m_bListBoundAtInit = false;
  int m_nRowHeight = 0;

 protected:
  win::Answer OnWindowMessage(const win::Message& message) override {
    m_seen.push_back({message.id, m_hWnd != nullptr && FromHandle(m_hWnd) == this, m_list.m_bMeasured});
    return win::Answer::NotMine();
  }
  BOOL OnInitDialog() override {
    // Adds the WM_INITDIALOG entry by hand; ExpectMetBeforeInit searches for it to split the
    // record into before and after.
    m_seen.push_back({WM_INITDIALOG, FromHandle(m_hWnd) == this, m_list.m_bMeasured});
    m_bListBoundAtInit = FromHandle(GetDlgItem(kListId)) == &m_list;
    // The rectangle asked for below belongs to item 0, so the report view needs a column and a row
    // first.
    m_list.InsertColumn(0, u"Name", LVCFMT_LEFT, 100);
    m_list.InsertItem(0, u"row");
    // LVM_GETITEMRECT reads the wanted part from the left field and then overwrites the whole
    // structure with the answer.
    RECT row{LVIR_BOUNDS, 0, 0, 0};
    SendMessageW(m_list.GetSafeHwnd(), LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    m_nRowHeight = row.bottom - row.top;
    // Ends the modal run without a user, and 7 comes back from DoModal. In the modeless test the
    // window outlives this call and the test destroys it.
    EndDialog(7);
    return TRUE;
  }
};

CDialogTemplate OwnerDrawnListTemplate() {
  CDialogTemplate dialog(WS_POPUP | WS_CAPTION, 200, 120);
  // LVS_OWNERDRAWFIXED makes the list ask for its row height, and that style works in report view,
  // hence LVS_REPORT.
  dialog.Add(WC_LISTVIEWW, kListId, LVS_REPORT | LVS_OWNERDRAWFIXED | WS_BORDER, 5, 5, 180, 100);
  return dialog;
}

// The ASSERT macros return from this helper only, so after a fatal failure here the calling test
// still goes on.
void ExpectMetBeforeInit(const CBindingDialog& dlg) {
  ASSERT_FALSE(dlg.m_seen.empty());
  // The dialog manager sets the dialog procedure after the window itself has been made, so
  // WM_NCCREATE and WM_CREATE do not reach it. WM_SETFONT comes before the controls are created.
  EXPECT_EQ(dlg.m_seen.front().message, static_cast<UINT>(WM_SETFONT));
  size_t init = 0;
  while (init < dlg.m_seen.size() && dlg.m_seen[init].message != WM_INITDIALOG) ++init;
  // Keeps the index valid for the checks below when WM_INITDIALOG was not recorded.
  ASSERT_LT(init, dlg.m_seen.size());
  for (size_t i = 0; i <= init; ++i) EXPECT_TRUE(dlg.m_seen[i].reachable) << i;
  // The list was measured through its object before WM_INITDIALOG, before it was subclassed.
  EXPECT_TRUE(dlg.m_seen[init].listMeasured);
  EXPECT_FALSE(dlg.m_list.m_bSubclassedWhenMeasured);
  EXPECT_EQ(dlg.m_list.m_nMeasuredType, static_cast<UINT>(ODT_LISTVIEW));
  // The object answered for the list: the dialog's own handlers never saw the measurement.
  for (const auto& seen : dlg.m_seen) EXPECT_NE(seen.message, static_cast<UINT>(WM_MEASUREITEM));
  EXPECT_TRUE(dlg.m_bListBoundAtInit);
  EXPECT_EQ(dlg.m_nRowHeight, kRowHeight);
}

TEST(DialogBinding, AModalDialogMeetsItsObjectAtWmSetFontAndItsListAtWmMeasureItem) {
  const CDialogTemplate dialog = OwnerDrawnListTemplate();
  CBindingDialog dlg(dialog.Get());
  EXPECT_EQ(dlg.DoModal(), 7);
  ExpectMetBeforeInit(dlg);
  EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
  EXPECT_EQ(dlg.m_list.GetSafeHwnd(), nullptr);
  EXPECT_EQ(dlg.m_seen.back().message, static_cast<UINT>(WM_NCDESTROY));
}

TEST(DialogBinding, AModelessDialogMeetsItsObjectAtWmSetFontAndItsListAtWmMeasureItem) {
  const CDialogTemplate dialog = OwnerDrawnListTemplate();
  CBindingDialog dlg(dialog.Get());
  ASSERT_TRUE(dlg.Create());
  // Create returns after OnInitDialog has run, so the record can be checked without pumping
  // messages.
  ExpectMetBeforeInit(dlg);
  HWND list = dlg.m_list.GetSafeHwnd();
  // The dialog is still open here, so the list's binding can be checked from the window's side,
  // which is no longer possible once DoModal has returned.
  EXPECT_EQ(CWnd::FromHandle(list), &dlg.m_list);
  // Destroying the dialog destroys its child windows too, and the list object must let go of its
  // window along with them.
  ASSERT_TRUE(DestroyWindow(dlg.GetSafeHwnd()));
  EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
  EXPECT_EQ(dlg.m_list.GetSafeHwnd(), nullptr);
}

TEST(DialogBinding, ABoundControlTheTemplateLacksIsAReportedFault) {
  CFaultRecorder faults;
  CDialogTemplate dialog(WS_POPUP, 100, 60);
  dialog.Add(L"STATIC", 5, 0, 5, 5, 50, 10, L"text");
  CBindingDialog dlg(dialog.Get());  // binds a list id this template lacks
  // The missing control does not make creation fail: the dialog exists, one fault is reported and
  // the list object stays without a window.
  ASSERT_TRUE(dlg.Create());
  ASSERT_EQ(faults.Faults().size(), 1u);
  EXPECT_EQ(faults.Faults()[0].hwnd, dlg.GetSafeHwnd());
  EXPECT_EQ(faults.Faults()[0].message, static_cast<UINT>(WM_INITDIALOG));
  EXPECT_EQ(dlg.m_list.GetSafeHwnd(), nullptr);
  for (const auto& seen : dlg.m_seen) EXPECT_NE(seen.message, static_cast<UINT>(WM_INITDIALOG));  // OnInitDialog never ran
}

}  // namespace
