// The typed message layer: the three answers of a handler in every kind of window
// of the layer, and messages from real senders (the system, real controls, the
// real cursor) unpacked into the arguments their handlers are promised.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/Pixels_win.h"
#include "tests/support/DialogDriver_win.h"
#include "tests/win/WinTestSupport.h"
#include "win/Dialog.h"
#include "win/Handles.h"
#include "win/Message.h"

using win::Answer;
using win::Message;

namespace {

using testing_win::TextOf;

// The click test also uses the next number, 301, for its list view.
constexpr int kControlId = 300;

// -------- the three answers --------

// Answers WM_SETTEXT as the test says.
struct TextLog {
  // NotMine until a test sets it, so messages that arrive while the window is being made get their
  // default processing.
  Answer answer = Answer::NotMine();
  std::wstring typed;       // what the typed handler was given
  Answer OnSetText(const wchar_t* text) {
    typed = text;
    return answer;
  }
};

// The base is a parameter so that a CWnd and a CDialog run the same override and log, and a
// difference between window kinds cannot come from the test's own handler.
template <class Base>
class CTextWindow : public Base {
 public:
  using Base::Base;
  TextLog m_log;

 protected:
  Answer OnWindowMessage(const Message& message) override {
    switch (message.id) {
      case WM_SETTEXT: return win::Crack<WM_SETTEXT>(message, &m_log, &TextLog::OnSetText);
      default: return Answer::NotMine();
    }
  }
};

enum class WindowKind { LayerClass, Subclassed, Dialog };

// One window of the given kind, text "before", whose object is a CTextWindow.
class CAnyWindow {
 public:
  // Creates a window for one of the three member objects; the other two stay without one. m_pLog
  // then points at the log of the object that was used, inside this same CAnyWindow.
  explicit CAnyWindow(WindowKind kind) {
    switch (kind) {
      case WindowKind::LayerClass:
        EXPECT_TRUE(m_window.CreateEx(0, kTestWindowClass, L"before", WS_POPUP, {0, 0, 200, 100}, nullptr, 0));
        m_pLog = &m_window.m_log;
        m_hwnd = m_window.GetSafeHwnd();
        break;
      case WindowKind::Subclassed:
        // A class of another procedure: the object subclasses it.
        EXPECT_TRUE(m_control.CreateEx(0, L"STATIC", L"before", WS_POPUP, {0, 0, 200, 100}, nullptr, 0));
        m_pLog = &m_control.m_log;
        m_hwnd = m_control.GetSafeHwnd();
        break;
      case WindowKind::Dialog:
        EXPECT_TRUE(m_dialog.Create());
        m_hwnd = m_dialog.GetSafeHwnd();
        // Sends WM_SETTEXT through the dialog's own handler, which still answers NotMine, so the
        // default processing stores the title. With a Handled answer the text would never become
        // "before".
        SetWindowTextW(m_hwnd, L"before");
        m_pLog = &m_dialog.m_log;
        *m_pLog = TextLog();  // the title set above went through the handlers
        break;
    }
  }
  HWND Hwnd() const { return m_hwnd; }
  TextLog& Log() { return *m_pLog; }

 private:
  // Must stay above m_dialog: members are initialised in declaration order, and m_dialog's
  // initialiser calls m_template.Get().
  CDialogTemplate m_template{WS_POPUP | WS_CAPTION, 200, 100};
  CTextWindow<CDialog> m_dialog{m_template.Get()};
  CTextWindow<CWnd> m_window;
  CTextWindow<CWnd> m_control;
  TextLog* m_pLog = nullptr;
  HWND m_hwnd = nullptr;
};

struct AnswerCase {
  const char* name;
  Answer answer;
  const wchar_t* shownAfter;  // the default processing sets the text; nothing else does
  LRESULT sent;               // what SendMessage returns
};

// Text and result together tell the answers apart. Handled(42) stops the default, so "before"
// stays and the sender gets 42; the other two let the default store "typed" and return its TRUE.
// For a dialog, Windows takes the result of WM_SETTEXT from DWLP_MSGRESULT, not from the dialog
// procedure's return value, so 42 has to arrive by that route too.
const AnswerCase kAnswers[] = {
    {"NotMine", Answer::NotMine(), L"typed", TRUE},
    {"Handled", Answer::Handled(42), L"before", 42},
    {"HandledAlsoDefault", Answer::HandledAlsoDefault(), L"typed", TRUE},
};

struct KindCase {
  const char* name;
  WindowKind kind;
};

// googletest finds PrintTo by argument-dependent lookup and shows the case's name in a failure
// instead of its raw bytes.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

const KindCase kKinds[] = {
    {"LayerClass", WindowKind::LayerClass}, {"Subclassed", WindowKind::Subclassed}, {"Dialog", WindowKind::Dialog}};

class AnswerTest : public testing::TestWithParam<std::tuple<AnswerCase, KindCase>> {};

TEST_P(AnswerTest, TheAnswerDecidesWhetherTheDefaultRunsAndWhatTheSenderGets) {
  const auto& [c, kind] = GetParam();
  CAnyWindow window(kind.kind);
  // Set after construction, so the answer under test governs the one message sent below and not
  // the setting of "before".
  window.Log().answer = c.answer;
  const LRESULT sent = SendMessageW(window.Hwnd(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"typed"));
  // Holds for NotMine as well: the handler records the text before it answers, and the answer only
  // decides what happens next.
  EXPECT_EQ(window.Log().typed, L"typed");
  EXPECT_EQ(TextOf(window.Hwnd()), c.shownAfter);
  EXPECT_EQ(sent, c.sent);
}

// Three answers by three kinds give nine tests, with names such as HandledInDialog.
INSTANTIATE_TEST_SUITE_P(Answers, AnswerTest, testing::Combine(testing::ValuesIn(kAnswers), testing::ValuesIn(kKinds)),
                         [](const auto& p) {
                           return std::string(std::get<0>(p.param).name) + "In" + std::get<1>(p.param).name;
                         });

// -------- messages from real senders --------

// A window of the layer's class whose table is the test's: one callable per message.
class CTableWindow : public CWnd {
 public:
  // Starts as a callable that answers NotMine, because calling an empty std::function throws and
  // messages can arrive before a test assigns its own table.
  std::function<Answer(const Message&)> m_table = [](const Message&) { return Answer::NotMine(); };

 protected:
  Answer OnWindowMessage(const Message& message) override { return m_table(message); }
};

class CrackTest : public testing::Test {
 protected:
  void Open(DWORD style = WS_POPUP | WS_VISIBLE) {
    ASSERT_TRUE(m_window.CreateEx(0, kTestWindowClass, L"cracked", style, {100, 100, 400, 300}, nullptr, 0));
  }
  HWND Hwnd() const { return m_window.GetSafeHwnd(); }
  // A fixture member outlives the locals of the test body, which the tables capture by reference.
  // A message that arrives after the body has returned must not reach a branch that uses them.
  CTableWindow m_window;
};

TEST_F(CrackTest, SizeGivesTheTypeAndTheNewClientSize) {
  Open(WS_OVERLAPPEDWINDOW);
  std::vector<std::tuple<UINT, int, int>> sizes;
  m_window.m_table = [&](const Message& m) {
    // WM_WINDOWPOSCHANGED has to get its default processing, since that is what sends WM_SIZE; a
    // table that swallowed it would record no sizes.
    if (m.id != WM_SIZE) return Answer::NotMine();
    return win::Crack<WM_SIZE>(m, [&](UINT type, int cx, int cy) {
      sizes.emplace_back(type, cx, cy);
      return Answer::HandledAlsoDefault();
    });
  };
  SetWindowPos(Hwnd(), nullptr, 0, 0, 333, 222, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(Hwnd(), SW_SHOWMAXIMIZED);
  // Hiding does not change the size, so the last entry is still the maximised one and
  // GetClientRect below reports the same size.
  ShowWindow(Hwnd(), SW_HIDE);
  // An assertion that ends the test, because front() and back() on an empty vector are undefined;
  // two entries also keep the resize and the maximise apart.
  ASSERT_GE(sizes.size(), 2u);
  RECT client{};
  GetClientRect(Hwnd(), &client);
  EXPECT_EQ(std::get<0>(sizes.back()), static_cast<UINT>(SIZE_MAXIMIZED));
  EXPECT_EQ(std::get<1>(sizes.back()), client.right);
  EXPECT_EQ(std::get<2>(sizes.back()), client.bottom);
  EXPECT_EQ(std::get<0>(sizes.front()), static_cast<UINT>(SIZE_RESTORED));
  EXPECT_LT(std::get<1>(sizes.front()), 333);  // the frame is not part of the client area
  EXPECT_GT(std::get<1>(sizes.front()), 300);
}

TEST_F(CrackTest, TheRealCursorLeftOfAndAboveACapturingWindowGivesNegativeCoordinates) {
  Open();
  std::vector<POINT> points;
  m_window.m_table = [&](const Message& m) {
    if (m.id != WM_MOUSEMOVE) return Answer::NotMine();
    return win::Crack<WM_MOUSEMOVE>(m, [&](UINT, POINT point) {
      points.push_back(point);
      return Answer::Handled();
    });
  };
  SetForegroundWindow(Hwnd());
  // Without the capture, a move outside the window would go to whatever window lies under the
  // cursor.
  SetCapture(Hwnd());
  SetCursorPos(60, 80);
  Pump();
  ReleaseCapture();
  // Comes after the last Pump and after the capture is released, so this move adds no point.
  SetCursorPos(0, 0);
  ASSERT_FALSE(points.empty());
  // The window's corner is at 100,100 and a bare WS_POPUP has no frame, so 60,80 becomes -40,-20.
  // Each coordinate travels as 16 bits and must be read as signed: unsigned, -40 would come out as
  // 65496.
  POINT expected{60, 80};
  ScreenToClient(Hwnd(), &expected);
  EXPECT_EQ(points.back().x, expected.x);
  EXPECT_EQ(points.back().y, expected.y);
  EXPECT_LT(points.back().x, 0);
  EXPECT_LT(points.back().y, 0);
}

TEST_F(CrackTest, ARecordMessageWithoutItsRecordNeverReachesTheHandler) {
  Open();
  bool called = false;
  // Installed after Open, so a genuine WM_GETMINMAXINFO sent during creation cannot set called.
  m_window.m_table = [&](const Message& m) {
    switch (m.id) {
      case WM_GETMINMAXINFO:
        return win::Crack<WM_GETMINMAXINFO>(m, [&](MINMAXINFO&) { called = true; return Answer::Handled(7); });
      case WM_NOTIFY:
        return win::Crack<WM_NOTIFY>(m, [&](NMHDR&) { called = true; return Answer::Handled(7); });
      default: return Answer::NotMine();
    }
  };
  // A zero lParam means there is no record to bind a reference to. A handler that ran would make
  // the result 7, so 0 and the untouched flag both show that it was skipped.
  EXPECT_EQ(SendMessageW(Hwnd(), WM_GETMINMAXINFO, 0, 0), 0);
  EXPECT_EQ(SendMessageW(Hwnd(), WM_NOTIFY, 0, 0), 0);
  EXPECT_FALSE(called);
}

TEST_F(CrackTest, TheMinimumTrackSizeSetInTheRecordHoldsAgainstASmallerSize) {
  Open(WS_OVERLAPPEDWINDOW);
  m_window.m_table = [&](const Message& m) {
    if (m.id != WM_GETMINMAXINFO) return Answer::NotMine();
    return win::Crack<WM_GETMINMAXINFO>(m, [&](MINMAXINFO& info) {
      // Written through the reference into the sender's own record, where the system reads it
      // back; a change to a copy would be lost.
      info.ptMinTrackSize = {250, 180};
      return Answer::Handled();
    });
  };
  // Asks for 100 by 100. The system sends WM_GETMINMAXINFO before it applies the size and raises
  // it to the 250 by 180 set above.
  SetWindowPos(Hwnd(), nullptr, 0, 0, 100, 100, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT window{};
  GetWindowRect(Hwnd(), &window);
  EXPECT_EQ(window.right - window.left, 250);
  EXPECT_EQ(window.bottom - window.top, 180);
}

TEST_F(CrackTest, AButtonsClickAndAListViewsInsertArriveAsTypedCommandAndNotification) {
  Open();
  HWND button = CreateWindowExW(0, L"BUTTON", L"b", WS_CHILD | WS_VISIBLE, 0, 0, 60, 20, Hwnd(),
                                reinterpret_cast<HMENU>(kControlId), GetModuleHandleW(nullptr), nullptr);
  HWND list = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 30, 200, 100, Hwnd(),
                              reinterpret_cast<HMENU>(kControlId + 1), GetModuleHandleW(nullptr), nullptr);
  ASSERT_TRUE(button && list);
  // Optionals keep "never arrived" apart from a message full of zeros, which matters because
  // BN_CLICKED is itself 0.
  std::optional<std::tuple<int, UINT, HWND>> command;
  std::optional<std::pair<HWND, int>> inserted;
  m_window.m_table = [&](const Message& m) {
    switch (m.id) {
      case WM_COMMAND:
        return win::Crack<WM_COMMAND>(m, [&](int id, UINT code, HWND control) {
          command.emplace(id, code, control);
          return Answer::Handled();
        });
      case WM_NOTIFY:
        return win::Crack<WM_NOTIFY>(m, [&](NMHDR& header) {
          // A list view sends many other notifications, and these go on to the default processing.
          // The code must also be checked before NotifyAs, since it tells which larger record the
          // header begins.
          if (header.code != LVN_INSERTITEM) return Answer::NotMine();
          inserted.emplace(header.hwndFrom, win::NotifyAs<NMLISTVIEW>(header).iItem);
          return Answer::Handled();
        });
      default: return Answer::NotMine();
    }
  };
  // Sent, not posted: the button's WM_COMMAND has reached the table by the time this returns, so
  // no Pump is needed. The same holds for the insertions below.
  SendMessageW(button, BM_CLICK, 0, 0);
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = 0;
  item.pszText = const_cast<wchar_t*>(L"row");
  ListView_InsertItem(list, &item);
  // A second row at index 1 replaces the first notification in inserted, so the expected 1 cannot
  // be mistaken for a field left at zero.
  item.iItem = 1;
  ListView_InsertItem(list, &item);
  ASSERT_TRUE(command.has_value());
  EXPECT_EQ(*command, std::make_tuple(kControlId, static_cast<UINT>(BN_CLICKED), button));
  ASSERT_TRUE(inserted.has_value());
  EXPECT_EQ(*inserted, std::make_pair(list, 1));
}

TEST_F(CrackTest, SystemCommandsArriveWithoutTheSystemsLowBitsAndTimersWithTheirId) {
  Open();
  std::vector<UINT> commands;
  std::vector<UINT_PTR> timers;
  m_window.m_table = [&](const Message& m) {
    switch (m.id) {
      case WM_SYSCOMMAND:
        return win::Crack<WM_SYSCOMMAND>(m, [&](UINT command, POINT) {
          commands.push_back(command);
          // Handled keeps SC_MOVE from the default processing, which would enter the modal move
          // loop and hold up the test.
          return Answer::Handled();
        });
      case WM_TIMER:
        return win::Crack<WM_TIMER>(m, [&](UINT_PTR id) {
          timers.push_back(id);
          // A timer repeats until it is killed; without this a later tick could add a second 7 and
          // break the comparison with exactly one.
          KillTimer(Hwnd(), id);
          return Answer::Handled();
        });
      default: return Answer::NotMine();
    }
  };
  // HTCAPTION in the low bits, as the system sends a caption drag.
  SendMessageW(Hwnd(), WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
  // SC_MOVE is 0xF010 and HTCAPTION is 2, so 0xF012 was sent; with the low four bits masked off,
  // 0xF010 is left.
  EXPECT_EQ(commands, std::vector<UINT>{SC_MOVE});
  SetTimer(Hwnd(), 7, 1, nullptr);
  // WM_TIMER is delivered only when the queue is read, hence the Pump. The loop ends at the first
  // tick and gives up after 100 sleeps of 5 ms, about half a second.
  for (int i = 0; i < 100 && timers.empty(); ++i) {
    Sleep(5);
    Pump();
  }
  EXPECT_EQ(timers, std::vector<UINT_PTR>{7});
}

// The colour answers, in a dialog (whose procedure returns them directly) and in a
// window of the layer's class: a static control paints on the brush the parent gives.
class CColourDialog : public CDialog {
 public:
  explicit CColourDialog(const DLGTEMPLATE* pTemplate) : CDialog(pTemplate) {}
  // Belongs to the test, which sets it before Create so that the first request for a colour
  // already finds it.
  HBRUSH m_brush = nullptr;
  HWND m_askedFor = nullptr;
  Answer OnCtlColor(HDC dc, HWND control) {
    m_askedFor = control;
    // The background colour goes behind text while the brush fills the rest, so both use the same
    // green.
    SetBkColor(dc, RGB(0, 128, 0));
    return Answer::Handled(m_brush);
  }

 protected:
  Answer OnWindowMessage(const Message& message) override {
    switch (message.id) {
      case WM_CTLCOLORSTATIC: return win::Crack<WM_CTLCOLORSTATIC>(message, this, &CColourDialog::OnCtlColor);
      default: return Answer::NotMine();
    }
  }
};

TEST(CrackColour, AStaticPaintsOnTheBrushItsParentAnswers) {
  CDialogTemplate dialogTemplate(WS_POPUP | WS_VISIBLE, 120, 60);
  // The empty caption leaves no glyph pixels, so the whole label can be expected in one colour.
  dialogTemplate.Add(L"STATIC", kControlId, WS_VISIBLE, 5, 5, 100, 30, L"");
  // Declared before the dialog and so destroyed after it: the brush stays valid as long as the
  // dialog can hand it out.
  const CScopedBrush brush(CreateSolidBrush(RGB(0, 128, 0)));
  CColourDialog dialog(dialogTemplate.Get());
  dialog.m_brush = brush.Get();
  ASSERT_TRUE(dialog.Create());
  HWND label = dialog.GetDlgItem(kControlId);
  const CPixels pixels = CaptureClient(label);
  EXPECT_EQ(dialog.m_askedFor, label);
  const RECT all{0, 0, pixels.width, pixels.height};
  EXPECT_EQ(pixels.CountOther(all, RGB(0, 128, 0)), 0);
}

TEST(CtlColorMessages, AreTheSevenColourMessagesAndNoOther) {
  const UINT colour[] = {WM_CTLCOLORMSGBOX,    WM_CTLCOLOREDIT,    WM_CTLCOLORLISTBOX, WM_CTLCOLORBTN,
                         WM_CTLCOLORDLG,       WM_CTLCOLORSCROLLBAR, WM_CTLCOLORSTATIC};
  for (UINT id : colour) EXPECT_TRUE(win::IsCtlColorMessage(id)) << id;
  // The seven identifiers are consecutive, 0x0132 to 0x0138, so the numbers just below and just
  // above would catch a range check that is off by one.
  const UINT others[] = {WM_CTLCOLORMSGBOX - 1, WM_CTLCOLORSTATIC + 1, WM_NOTIFY};
  for (UINT id : others) {
    EXPECT_FALSE(win::IsCtlColorMessage(id)) << id;
  }
}

}  // namespace
