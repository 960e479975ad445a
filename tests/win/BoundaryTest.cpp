// The exception boundary under real windows: out of memory tells the user and
// leaks nothing, any other exception is reported through the fault seam, and a
// failed message gives the answer that ends it cleanly.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "tests/win/WinTestSupport.h"
#include "win/App.h"
#include "win/Dialog.h"
#include "win/Handles.h"

namespace {

constexpr wchar_t kOutOfMemoryText[] = L"Not enough memory to complete the operation.";
constexpr wchar_t kFaultText[] = L"the disk is on fire";

// Three ways for a handler to fail: std::bad_alloc, an exception with a text, and a thrown int
// that has no what() to report.
enum class Thrown { OutOfMemory, StdException, Other };

[[noreturn]] void Throw(Thrown thrown) {
  switch (thrown) {
    case Thrown::OutOfMemory:
      throw std::bad_alloc();
    case Thrown::StdException:
      throw std::runtime_error("the disk is on fire");
    case Thrown::Other:
      throw 42;
  }
  // Keeps the [[noreturn]] promise for a value outside the enumeration, where the switch would
  // fall through.
  throw 0;
}

// Makes a font, a brush and a child window of its own, then throws: unwinding
// must give all three back.
void MakeThingsAndThrow(HWND parent, Thrown thrown) {
  // The three owners are locals, so unwinding destroys them in reverse order: the child window,
  // the brush, then the font. An exception that passed through without unwinding would show up as
  // growth in ExpectNoGuiGrowth.
  const CScopedFont font(CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial"));
  const CScopedBrush brush(CreateSolidBrush(RGB(1, 2, 3)));
  CWnd child;
  child.CreateEx(0, kTestWindowClass, L"", WS_CHILD, {0, 0, 10, 10}, parent, 77);
  Throw(thrown);
}

// What a throwing handler is told.
struct ThrowPlan {
  // Only this message throws, so the window can be created and destroyed normally around the one
  // failure. The count comes last, so {kActMessage, Thrown::Other} leaves it at 0.
  UINT message = kActMessage;
  Thrown thrown = Thrown::StdException;
  int throws = 0;
};

// The plan is taken by reference and counted before the throw, so the count survives the exception
// and the test can read it afterwards.
win::Answer ThrowIfPlanned(ThrowPlan& plan, HWND hwnd, UINT message) {
  if (message != plan.message) return win::Answer::NotMine();
  ++plan.throws;
  MakeThingsAndThrow(hwnd, plan.thrown);
  return win::Answer::NotMine();
}

// Serves both for windows of the layer's own class and for system controls such as STATIC and
// EDIT.
class CThrowingWnd : public CWnd {
 public:
  ThrowPlan m_plan;

 protected:
  win::Answer OnWindowMessage(const win::Message& message) override {
    return ThrowIfPlanned(m_plan, m_hWnd, message.id);
  }
};

class CThrowingDialog : public CDialog {
 public:
  explicit CThrowingDialog(const DLGTEMPLATE* pTemplate) : CDialog(pTemplate) {}
  ThrowPlan m_plan;

 protected:
  win::Answer OnWindowMessage(const win::Message& message) override {
    return ThrowIfPlanned(m_plan, m_hWnd, message.id);
  }
};

// The three procedures of the layer.
enum class ProcedureKind { Window, Dialog, Subclassed };

// A window of the given kind whose handler throws as planned; `Target` is the
// window whose procedure runs the handler.
class CThrower {
 public:
  // All the members are built for each kind, but only the chosen one is given the plan and a
  // window. The others stay idle.
  CThrower(ProcedureKind kind, ThrowPlan plan) : m_dialog(m_template.Get()) {
    switch (kind) {
      case ProcedureKind::Window:
        m_window.m_plan = plan;
        EXPECT_TRUE(m_window.CreateEx(0, kTestWindowClass, L"thrower", WS_POPUP, {0, 0, 200, 100}, nullptr, 0));
        m_hTarget = m_window.GetSafeHwnd();
        break;
      case ProcedureKind::Dialog:
        m_dialog.m_plan = plan;
        EXPECT_TRUE(m_dialog.Create());
        m_hTarget = m_dialog.GetSafeHwnd();
        break;
      case ProcedureKind::Subclassed:
        EXPECT_TRUE(m_parent.CreateEx(0, kTestWindowClass, L"parent", WS_POPUP, {0, 0, 200, 100}, nullptr, 0));
        m_control.m_plan = plan;
        // The control is made by plain Win32 and taken over afterwards, so its messages arrive
        // through the subclass procedure and not through the layer's window class.
        EXPECT_TRUE(m_control.SubclassWindow(CreateWindowExW(0, L"STATIC", L"control", WS_CHILD, 0, 0, 50, 20,
                                                             m_parent.GetSafeHwnd(), nullptr, nullptr, nullptr)));
        m_hTarget = m_control.GetSafeHwnd();
        break;
    }
  }
  HWND Target() const { return m_hTarget; }
  // The objects that were not chosen keep a count of 0, so the sum is the count of the target.
  int Throws() const { return m_window.m_plan.throws + m_dialog.m_plan.throws + m_control.m_plan.throws; }

 private:
  // Must stand before m_dialog: members are built in the order of declaration, and m_dialog's
  // initialiser calls Get() on it.
  CDialogTemplate m_template{WS_POPUP, 100, 50};
  CThrowingDialog m_dialog;
  CThrowingWnd m_window;
  CWnd m_parent;
  CThrowingWnd m_control;  // after its parent: unsubclassed before the parent goes
  HWND m_hTarget = nullptr;
};

// Used for the suffix of the test names and for PrintTo, so a failure shows the procedure by name
// and not as a number.
std::string KindName(ProcedureKind kind) {
  switch (kind) {
    case ProcedureKind::Window: return "WindowProcedure";
    case ProcedureKind::Dialog: return "DialogProcedure";
    case ProcedureKind::Subclassed: return "SubclassProcedure";
  }
  return "";
}

void PrintTo(ProcedureKind kind, std::ostream* os) { *os << KindName(kind); }

class BoundaryTest : public testing::TestWithParam<ProcedureKind> {};

TEST_P(BoundaryTest, RunningOutOfMemoryTellsTheUserAndLeaksNothing) {
  CFaultRecorder faults;
  // Runs the scenario several times and compares the counts of GUI objects, so the thrower is
  // built inside it and is gone again at the end of each run.
  ExpectNoGuiGrowth([] {
    CThrower thrower(GetParam(), {kActMessage, Thrown::OutOfMemory});
    // Starts at -1 so that the 0 expected below must come from the failed message and not from the
    // initial value.
    LRESULT answer = -1;
    // SendMessageW returns only after the box is closed, so the box has to be answered while the
    // call is still running.
    const ShownBox box = AnswerMessageBox([&] { answer = SendMessageW(thrower.Target(), kActMessage, 0, 0); });
    EXPECT_TRUE(box.shown);
    EXPECT_EQ(box.text, kOutOfMemoryText);
    EXPECT_TRUE(box.strays.empty());
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(thrower.Throws(), 1);
  });
  EXPECT_TRUE(faults.Faults().empty());  // running out of memory is no fault of the program
}

TEST_P(BoundaryTest, AnyOtherExceptionIsReportedWithItsWindowMessageAndText) {
  for (Thrown thrown : {Thrown::StdException, Thrown::Other}) {
    // A new recorder for each kind of exception, so that the count at the end of the pass covers
    // this kind alone.
    CFaultRecorder faults;
    ExpectNoGuiGrowth([&] {
      CThrower thrower(GetParam(), {kActMessage, thrown});
      EXPECT_EQ(SendMessageW(thrower.Target(), kActMessage, 0, 0), 0);
      ASSERT_FALSE(faults.Faults().empty());
      // The recorder lives across the repeated runs, so the fault of the present run is the last
      // one. The ASSERT above keeps back() off an empty list.
      const CFaultRecorder::Seen& fault = faults.Faults().back();
      EXPECT_EQ(fault.hwnd, thrower.Target());
      EXPECT_EQ(fault.message, kActMessage);
      // The narrow text of the runtime_error arrives as a wide string. The thrown int has no text,
      // so a fixed sentence stands in for it.
      EXPECT_EQ(fault.what, thrown == Thrown::StdException ? std::wstring(kFaultText)
                                                            : L"an exception that is not a std::exception");
    });
    // ExpectNoGuiGrowth runs the scenario three times, and each run throws once.
    EXPECT_EQ(faults.Faults().size(), 3u);  // once per run
  }
}

INSTANTIATE_TEST_SUITE_P(Procedures, BoundaryTest, testing::Values(ProcedureKind::Window, ProcedureKind::Dialog, ProcedureKind::Subclassed),
                         [](const auto& p) { return KindName(p.param); });

TEST(BoundaryAnswers, AFailedNcCreateOrCreateMakesNoWindow) {
  // The two messages refuse a window with different answers: WM_NCCREATE with FALSE, WM_CREATE
  // with -1. A plain 0 for both would let creation go on after a failed WM_CREATE.
  for (UINT message : {static_cast<UINT>(WM_NCCREATE), static_cast<UINT>(WM_CREATE)}) {
    CFaultRecorder faults;
    ExpectNoGuiGrowth([&] {
      const size_t windows = ThreadWindows().size();
      CThrowingWnd wnd;
      wnd.m_plan = {message, Thrown::StdException};
      EXPECT_FALSE(wnd.CreateEx(0, kTestWindowClass, L"", WS_POPUP, {0, 0, 50, 50}, nullptr, 0));
      EXPECT_EQ(wnd.GetSafeHwnd(), nullptr);
      // The half-made window must be gone from the thread as well, not just from the object.
      EXPECT_EQ(ThreadWindows().size(), windows);
    });
    ASSERT_EQ(faults.Faults().size(), 3u);
    EXPECT_EQ(faults.Faults()[0].message, message);
  }
}

TEST(BoundaryAnswers, AFailedPaintIsNotAskedForAgainAtOnce) {
  CFaultRecorder faults;
  CThrowingWnd wnd;
  // Windows keeps producing WM_PAINT for as long as the update region is not empty. A failed
  // handler that left the region as it was would be called again without end.
  wnd.m_plan = {WM_PAINT, Thrown::StdException};
  // The window must be visible to be painted at all; WS_EX_NOACTIVATE keeps it from taking the
  // activation.
  ASSERT_TRUE(wnd.CreateEx(WS_EX_NOACTIVATE, kTestWindowClass, L"", WS_POPUP | WS_VISIBLE, {0, 0, 50, 50}, nullptr, 0));
  UpdateWindow(wnd.GetSafeHwnd());
  // Gives a second WM_PAINT the chance to arrive. One fault after both pumps means that none came.
  Pump();
  Pump();
  EXPECT_EQ(faults.Faults().size(), 1u);
  EXPECT_FALSE(GetUpdateRect(wnd.GetSafeHwnd(), nullptr, FALSE));
}

TEST(BoundaryAnswers, AControlWhoseTeardownFailsIsStillGivenItsOwnTeardownAndUnbound) {
  CFaultRecorder faults;
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, kTestWindowClass, L"", WS_POPUP, {0, 0, 100, 100}, nullptr, 0));
  // WM_DESTROY and WM_NCDESTROY each fail once. The edit control's own procedure must get the
  // message even so, since it frees its private data during teardown.
  for (UINT message : {static_cast<UINT>(WM_DESTROY), static_cast<UINT>(WM_NCDESTROY)}) {
    CThrowingWnd control;
    control.m_plan = {message, Thrown::StdException};
    ASSERT_TRUE(control.CreateEx(0, L"EDIT", L"", WS_CHILD, {0, 0, 50, 20}, parent.GetSafeHwnd(), 3));
    HWND hwnd = control.GetSafeHwnd();
    EXPECT_TRUE(control.DestroyWindow());
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(control.GetSafeHwnd(), nullptr);
  }
  // One fault for each of the two messages; the recorder is shared by both passes.
  EXPECT_EQ(faults.Faults().size(), 2u);
}

TEST(BoundaryAnswers, AFailureWhileTheBoxIsOpenOpensNoSecondBox) {
  CThrower thrower(ProcedureKind::Window, {kActMessage, Thrown::OutOfMemory});
  // Must be posted before the send below. It then waits in the queue until the first box is open,
  // so the second failure falls inside the first.
  PostMessageW(thrower.Target(), kActMessage, 0, 0);  // dispatched by the box's own message loop
  const ShownBox box = AnswerMessageBox([&] { SendMessageW(thrower.Target(), kActMessage, 0, 0); });
  EXPECT_TRUE(box.shown);
  EXPECT_TRUE(box.strays.empty());
  Pump();
  // One throw for the sent message and one for the posted one. With no stray box, the second
  // failure was handled without opening a box of its own.
  EXPECT_EQ(thrower.Throws(), 2);
}

// A child's reflected handler runs inside its parent's procedure: the parent's boundary holds.
class CThrowingChild : public CWnd {
 protected:
  Reflect OnReflect(UINT message, WPARAM, LPARAM, LRESULT&) override {
    if (message == WM_COMMAND) throw std::runtime_error("the disk is on fire");
    return Reflect::NotMine;
  }
};

TEST(BoundaryReflect, AFailingChildHandlerIsReportedAtItsParentsProcedure) {
  CFaultRecorder faults;
  CDialogTemplate dialog(WS_POPUP, 100, 50);
  dialog.Add(L"BUTTON", 9, BS_PUSHBUTTON, 5, 5, 40, 14, L"press");
  CDialog dlg(dialog.Get());
  CThrowingChild button;
  // The id must match the button's id in the template, and the binding is made before Create
  // builds the controls.
  dlg.BindControl(9, button);
  ASSERT_TRUE(dlg.Create());
  // BM_CLICK makes the button send WM_COMMAND to its parent. The dialog reflects it to the button
  // object, which throws while the dialog's procedure is still running, so the fault carries the
  // dialog's handle.
  SendMessageW(button.GetSafeHwnd(), BM_CLICK, 0, 0);
  ASSERT_EQ(faults.Faults().size(), 1u);
  EXPECT_EQ(faults.Faults()[0].hwnd, dlg.GetSafeHwnd());
  EXPECT_EQ(faults.Faults()[0].message, static_cast<UINT>(WM_COMMAND));
  EXPECT_EQ(faults.Faults()[0].what, kFaultText);
}

class CThrowingApp : public CWinApp {
 public:
  BOOL InitInstance() override { throw std::runtime_error("the disk is on fire"); }
};

TEST(BoundaryApp, AnExceptionOutOfInitInstanceIsReportedAndTheExitCodeIsOne) {
  CFaultRecorder faults;
  CThrowingApp app;
  EXPECT_EQ(app.Run(GetModuleHandleW(nullptr)), 1);
  ASSERT_EQ(faults.Faults().size(), 1u);
  // No window was handling a message when InitInstance threw, so the fault has no window to name.
  EXPECT_EQ(faults.Faults()[0].hwnd, nullptr);
  EXPECT_EQ(faults.Faults()[0].what, kFaultText);
}

TEST(BoundaryDefaultReporter, AReleaseBuildTellsTheUserThatAnInternalErrorHappenedAndWhat) {
#ifdef NDEBUG
  // No CFaultRecorder exists in this test, so the fault goes to the default reporter, which shows
  // a message box under this caption.
  win::SetFaultCaption(u"Boundary test");
  CThrower thrower(ProcedureKind::Dialog, {kActMessage, Thrown::StdException});
  const ShownBox box = AnswerMessageBox([&] { SendMessageW(thrower.Target(), kActMessage, 0, 0); });
  win::SetFaultCaption(u"");
  EXPECT_TRUE(box.shown);
  EXPECT_EQ(box.caption, L"Boundary test");
  EXPECT_NE(box.text.find(L"An internal error happened"), std::wstring::npos) << box.text;
  EXPECT_NE(box.text.find(kFaultText), std::wstring::npos) << box.text;
#else
  GTEST_SKIP() << "a debug build stops at an assertion instead";
#endif
}

}  // namespace
