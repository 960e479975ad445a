// Reflection: a message a child sends its parent is offered to the child's object
// first, whose answer (handled / not mine / handled and also to the parent)
// decides what the parent sees and what the sender gets back; in a dialog and in
// a window of the layer's class.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/win/WinTestSupport.h"
#include "win/Dialog.h"
#include "win/Handles.h"

namespace {

constexpr int kChildId = 200;
constexpr LRESULT kChildAnswer = 0x1234;
constexpr LRESULT kParentAnswer = 0x5678;

// The child's object: offered messages are counted and answered as the test says.
class CReflectChild : public CWnd {
 public:
  Reflect m_answer = Reflect::NotMine;
  std::vector<UINT> m_offered;

 protected:
  Reflect OnReflect(UINT message, WPARAM, LPARAM, LRESULT& result) override {
    m_offered.push_back(message);
    result = kChildAnswer;
    return m_answer;
  }
};

// What the parent's handlers see, whatever kind of window the parent is.
struct ParentLog {
  std::vector<UINT> handled;
  bool answer = true;  // false: the parent leaves every message to the default processing
};

// The parent's message table, whatever kind of window the parent is.
win::Answer ParentTable(ParentLog& log, const win::Message& message) {
  const auto seen = [&log](UINT id, LRESULT answer) {
    log.handled.push_back(id);
    return log.answer ? win::Answer::Handled(answer) : win::Answer::NotMine();
  };
  const auto coloured = [&](HDC, HWND) { return seen(message.id, kParentAnswer); };
  switch (message.id) {
    // A command has no answer of its own: 0.
    case WM_COMMAND:
      return win::Crack<WM_COMMAND>(message, [&](int id, UINT, HWND) {
        return id == kChildId ? seen(WM_COMMAND, 0) : win::Answer::NotMine();
      });
    case WM_NOTIFY: return win::Crack<WM_NOTIFY>(message, [&](NMHDR&) { return seen(WM_NOTIFY, kParentAnswer); });
    case WM_DRAWITEM:
      return win::Crack<WM_DRAWITEM>(message, [&](int, DRAWITEMSTRUCT&) { return seen(WM_DRAWITEM, kParentAnswer); });
    case WM_MEASUREITEM:
      return win::Crack<WM_MEASUREITEM>(message,
                                        [&](int, MEASUREITEMSTRUCT&) { return seen(WM_MEASUREITEM, kParentAnswer); });
    // The messages a control sends about itself (not WM_CTLCOLORDLG, which is about the dialog).
    case WM_CTLCOLOREDIT: return win::Crack<WM_CTLCOLOREDIT>(message, coloured);
    case WM_CTLCOLORLISTBOX: return win::Crack<WM_CTLCOLORLISTBOX>(message, coloured);
    case WM_CTLCOLORBTN: return win::Crack<WM_CTLCOLORBTN>(message, coloured);
    case WM_CTLCOLORSCROLLBAR: return win::Crack<WM_CTLCOLORSCROLLBAR>(message, coloured);
    case WM_CTLCOLORSTATIC: return win::Crack<WM_CTLCOLORSTATIC>(message, coloured);
    default: return win::Answer::NotMine();
  }
}

class CParentDialog : public CDialog {
 public:
  explicit CParentDialog(const DLGTEMPLATE* pTemplate) : CDialog(pTemplate) {}
  ParentLog m_log;

 protected:
  // IDOK and IDCANCEL are left to the dialog.
  win::Answer OnWindowMessage(const win::Message& message) override { return ParentTable(m_log, message); }
};

class CParentWnd : public CWnd {
 public:
  ParentLog m_log;

 protected:
  win::Answer OnWindowMessage(const win::Message& message) override { return ParentTable(m_log, message); }
};

// A parent (dialog or window) with a button child whose object is the test's.
class CFamily {
 public:
  explicit CFamily(bool dialog) {
    m_template.Add(L"BUTTON", kChildId, BS_OWNERDRAW, 10, 10, 60, 14, L"child");
    if (dialog) {
      m_pDialog = std::make_unique<CParentDialog>(m_template.Get());
      EXPECT_TRUE(m_pDialog->Create());
      m_hParent = m_pDialog->GetSafeHwnd();
      m_pLog = &m_pDialog->m_log;
    } else {
      m_pWindow = std::make_unique<CParentWnd>();
      EXPECT_TRUE(m_pWindow->CreateEx(0, kTestWindowClass, L"parent", WS_OVERLAPPED, {0, 0, 300, 200}, nullptr, 0));
      m_hParent = m_pWindow->GetSafeHwnd();
      m_pLog = &m_pWindow->m_log;
      CreateWindowExW(0, L"BUTTON", L"child", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 10, 10, 90, 25, m_hParent,
                      reinterpret_cast<HMENU>(kChildId), GetModuleHandleW(nullptr), nullptr);
    }
    EXPECT_TRUE(m_child.SubclassDlgItem(kChildId, m_hParent));
  }

  HWND Parent() const { return m_hParent; }
  HWND Child() const { return m_child.GetSafeHwnd(); }
  ParentLog& Log() { return *m_pLog; }
  CReflectChild& ChildObject() { return m_child; }

 private:
  CDialogTemplate m_template{WS_POPUP | WS_CAPTION, 200, 100};
  std::unique_ptr<CParentDialog> m_pDialog;
  std::unique_ptr<CParentWnd> m_pWindow;
  HWND m_hParent = nullptr;
  ParentLog* m_pLog = nullptr;
  CReflectChild m_child;  // declared last: unsubclassed before the parent goes
};

// One message a child sends about itself, built around the child's handle.
struct Sent {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

struct MessageCase {
  const char* name;
  UINT message;
  bool handledByParentAsCommand;  // WM_COMMAND: a command gives no result, the answer is 0
};

void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class ReflectTest : public testing::TestWithParam<std::tuple<MessageCase, bool /*dialog*/>> {
 protected:
  // Sends the case's message to the parent as the child would.
  LRESULT SendAsChild(CFamily& family) {
    const MessageCase& c = std::get<0>(GetParam());
    HWND child = family.Child();
    switch (c.message) {
      case WM_COMMAND:
        return SendMessageW(family.Parent(), WM_COMMAND, MAKEWPARAM(kChildId, BN_CLICKED),
                            reinterpret_cast<LPARAM>(child));
      case WM_NOTIFY:
        m_notify = {child, kChildId, static_cast<UINT>(NM_CLICK)};
        return SendMessageW(family.Parent(), WM_NOTIFY, kChildId, reinterpret_cast<LPARAM>(&m_notify));
      case WM_DRAWITEM:
        m_draw = {ODT_BUTTON, kChildId, 0, ODA_DRAWENTIRE, 0, child, nullptr, {}, 0};
        return SendMessageW(family.Parent(), WM_DRAWITEM, kChildId, reinterpret_cast<LPARAM>(&m_draw));
      case WM_MEASUREITEM:
        m_measure = {ODT_BUTTON, kChildId, 0, 0, 0, 0};
        return SendMessageW(family.Parent(), WM_MEASUREITEM, kChildId, reinterpret_cast<LPARAM>(&m_measure));
      default: {  // WM_CTLCOLOR*
        const CWindowDC dc = CWindowDC::Client(child);
        return SendMessageW(family.Parent(), c.message, reinterpret_cast<WPARAM>(dc.Get()),
                            reinterpret_cast<LPARAM>(child));
      }
    }
  }

  NMHDR m_notify{};
  DRAWITEMSTRUCT m_draw{};
  MEASUREITEMSTRUCT m_measure{};
};

TEST_P(ReflectTest, HandledAnswersForTheParentWhichNeverSeesIt) {
  CFamily family(std::get<1>(GetParam()));
  family.ChildObject().m_answer = Reflect::Handled;
  const LRESULT answer = SendAsChild(family);
  EXPECT_EQ(family.ChildObject().m_offered, std::vector<UINT>{std::get<0>(GetParam()).message});
  EXPECT_TRUE(family.Log().handled.empty());
  EXPECT_EQ(answer, kChildAnswer);
}

TEST_P(ReflectTest, NotMineLeavesTheMessageAndTheAnswerToTheParent) {
  CFamily family(std::get<1>(GetParam()));
  family.ChildObject().m_answer = Reflect::NotMine;
  const LRESULT answer = SendAsChild(family);
  const MessageCase& c = std::get<0>(GetParam());
  EXPECT_EQ(family.ChildObject().m_offered, std::vector<UINT>{c.message});
  EXPECT_EQ(family.Log().handled, std::vector<UINT>{c.message});
  EXPECT_EQ(answer, c.handledByParentAsCommand ? 0 : kParentAnswer);
}

TEST_P(ReflectTest, HandledAlsoParentLetsTheParentHandleAndAnswer) {
  CFamily family(std::get<1>(GetParam()));
  family.ChildObject().m_answer = Reflect::HandledAlsoParent;
  const LRESULT answer = SendAsChild(family);
  const MessageCase& c = std::get<0>(GetParam());
  EXPECT_EQ(family.ChildObject().m_offered, std::vector<UINT>{c.message});
  EXPECT_EQ(family.Log().handled, std::vector<UINT>{c.message});
  EXPECT_EQ(answer, c.handledByParentAsCommand ? 0 : kParentAnswer);
}

const MessageCase kMessages[] = {
    {"Command", WM_COMMAND, true},
    {"Notify", WM_NOTIFY, false},
    {"DrawItem", WM_DRAWITEM, false},
    {"MeasureItem", WM_MEASUREITEM, false},
    {"CtlColorEdit", WM_CTLCOLOREDIT, false},
    {"CtlColorListBox", WM_CTLCOLORLISTBOX, false},
    {"CtlColorButton", WM_CTLCOLORBTN, false},
    {"CtlColorScrollBar", WM_CTLCOLORSCROLLBAR, false},
    {"CtlColorStatic", WM_CTLCOLORSTATIC, false},
};

INSTANTIATE_TEST_SUITE_P(Messages, ReflectTest, testing::Combine(testing::ValuesIn(kMessages), testing::Bool()),
                         [](const auto& p) {
                           return std::string(std::get<0>(p.param).name) +
                                  (std::get<1>(p.param) ? "InDialog" : "InWindow");
                         });

// -------- real senders --------

TEST(ReflectFromRealControls, AClickedButtonsCommandReachesTheButtonsObjectFirst) {
  for (Reflect answer : {Reflect::Handled, Reflect::HandledAlsoParent}) {
    CFamily family(true);
    family.ChildObject().m_answer = answer;
    SendMessageW(family.Child(), BM_CLICK, 0, 0);
    const auto& offered = family.ChildObject().m_offered;
    EXPECT_EQ(std::count(offered.begin(), offered.end(), static_cast<UINT>(WM_COMMAND)), 1);
    const auto& handled = family.Log().handled;
    EXPECT_EQ(std::count(handled.begin(), handled.end(), static_cast<UINT>(WM_COMMAND)),
              answer == Reflect::Handled ? 0 : 1);
  }
}

TEST(ReflectFromRealControls, AnOwnerDrawnButtonIsDrawnByItsObjectWhenItPaints) {
  CFamily family(true);
  family.ChildObject().m_answer = Reflect::Handled;
  ShowWindow(family.Parent(), SW_SHOWNOACTIVATE);
  UpdateWindow(family.Parent());
  const auto& offered = family.ChildObject().m_offered;
  EXPECT_NE(std::find(offered.begin(), offered.end(), static_cast<UINT>(WM_DRAWITEM)), offered.end());
  for (UINT message : family.Log().handled) EXPECT_NE(message, static_cast<UINT>(WM_DRAWITEM));
  ShowWindow(family.Parent(), SW_HIDE);
}

// A subclassed list view is itself the parent of its header: what the header's
// object passes on still reaches the list view's own procedure, which turns a
// header click into LVN_COLUMNCLICK for the dialog (and forwards the click
// itself, which is not offered to the header's object a second time).
class CColumnClickDialog : public CDialog {
 public:
  explicit CColumnClickDialog(const DLGTEMPLATE* pTemplate) : CDialog(pTemplate) { BindControl(kChildId, m_list); }
  CWnd m_list;
  int m_nColumnClicks = 0;

 protected:
  win::Answer OnWindowMessage(const win::Message& message) override {
    if (message.id != WM_NOTIFY) return win::Answer::NotMine();
    return win::Crack<WM_NOTIFY>(message, [this](NMHDR& header) {
      if (header.code == LVN_COLUMNCLICK) ++m_nColumnClicks;
      return win::Answer::NotMine();
    });
  }
};

TEST(ReflectFromRealControls, WhatAHeadersObjectPassesOnReachesTheListViewsOwnProcedure) {
  for (Reflect answer : {Reflect::Handled, Reflect::HandledAlsoParent, Reflect::NotMine}) {
    CDialogTemplate dialog(WS_POPUP, 200, 100);
    dialog.Add(WC_LISTVIEWW, kChildId, LVS_REPORT, 5, 5, 180, 80);
    CColumnClickDialog dlg(dialog.Get());
    ASSERT_TRUE(dlg.Create());
    HWND list = dlg.m_list.GetSafeHwnd();
    LVCOLUMNW column{LVCF_TEXT | LVCF_WIDTH, 0, 80, const_cast<wchar_t*>(L"Name"), 0, 0, 0, 0, 0, 0, 0};
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    CReflectChild header;
    header.m_answer = answer;
    ASSERT_TRUE(header.SubclassWindow(reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0))));

    NMHEADERW click{};
    click.hdr = {header.GetSafeHwnd(), static_cast<UINT_PTR>(GetDlgCtrlID(header.GetSafeHwnd())),
                 static_cast<UINT>(HDN_ITEMCLICKW)};
    click.iItem = 0;
    SendMessageW(list, WM_NOTIFY, click.hdr.idFrom, reinterpret_cast<LPARAM>(&click));
    EXPECT_EQ(header.m_offered, std::vector<UINT>{WM_NOTIFY});
    EXPECT_EQ(dlg.m_nColumnClicks, answer == Reflect::Handled ? 0 : 1) << static_cast<int>(answer);
  }
}

}  // namespace
