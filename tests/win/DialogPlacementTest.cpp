// Where a modal dialog opens: centred on its owner inside the owner's monitor's
// work area, unless it placed itself in OnInitDialog.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/support/DialogDriver_win.h"
#include "tests/support/GuiTest_win.h"
#include "win/Dialog.h"
#include "win/DialogPlacement.h"

namespace {

// Gives a RECT as its corner and size: {350, 275, 450, 325} becomes "350,275 100x50". RECT has no
// comparison operator, so the tests compare these strings, which also makes a failure readable.
std::string Describe(const RECT& rect) {
  return std::to_string(rect.left) + "," + std::to_string(rect.top) + " " + std::to_string(rect.right - rect.left) + "x" +
         std::to_string(rect.bottom - rect.top);
}

TEST(DialogPlacement, CentresOnTheTargetAndStaysInsideTheWorkArea) {
  // The top is 30 and not 0, so a calculation that takes the work area to begin at the origin
  // fails.
  const RECT work{0, 30, 1000, 800};
  // In the odd case 400 - 101 leaves 299 spare pixels: 149 go to the left, so the window starts at
  // 349, and 150 to the right. In the right-hand case the centred window would span 825 to 1025,
  // so it moves back by 25 to 800. A window too large for the work area keeps its top-left corner
  // inside and runs over at the right and the bottom.
  const struct {
    const char* what;
    RECT window;
    RECT target;
    RECT placed;
  } cases[] = {
      {"centred", {0, 0, 100, 50}, {200, 200, 600, 400}, {350, 275, 450, 325}},
      {"an odd spare pixel goes right and down", {0, 0, 101, 51}, {200, 200, 600, 400}, {349, 274, 450, 325}},
      {"pushed back from the right and the bottom", {0, 0, 200, 150}, {850, 700, 1000, 800}, {800, 650, 1000, 800}},
      {"pushed back from the left and the top", {0, 0, 100, 50}, {-100, -50, 50, 50}, {0, 30, 100, 80}},
      {"larger than the work area: its top-left corner stays in", {5, 5, 1200, 900}, {0, 0, 300, 300}, {0, 30, 1195, 925}},
  };
  for (const auto& c : cases) {
    const RECT placed = win::CenteredWithin(c.window, c.target, work);
    EXPECT_EQ(Describe(placed), Describe(c.placed)) << c.what;
  }
}

// A modal dialog that may move itself in OnInitDialog; remembers where it was
// when it was shown.
class CPlacedDialog : public CDialog {
 public:
  // A null `own` leaves the placement to the layer. Only the pointer is kept, so the point must
  // outlive the dialog.
  CPlacedDialog(const DLGTEMPLATE* pTemplate, const POINT* own) : CDialog(pTemplate), m_pOwn(own) {}

 protected:
  BOOL OnInitDialog() override {
    // SWP_NOSIZE makes the two zeros for the size count for nothing; only the position changes.
    if (m_pOwn != nullptr) SetWindowPos(m_hWnd, nullptr, m_pOwn->x, m_pOwn->y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    return CDialog::OnInitDialog();
  }

 private:
  const POINT* m_pOwn;
};

// Runs a modal dialog owned by `owner` and returns its rectangle as a person sees it once it shows.
RECT ShownRect(HWND owner, const POINT* own) {
  CDialogTemplate dialog(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME, 160, 90);
  dialog.Add(L"BUTTON", IDOK, WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 55, 65, 50, 14, L"OK");
  // Stays all zero if no dialog appears. The callers check left < right first, so that case is
  // told apart from a wrong position.
  RECT shown{};
  // DoModal blocks this thread until the dialog closes, so the answerer must be set up before it.
  // It measures the dialog before pressing the button, because afterwards the window is gone.
  testing_win::Answerer answerer([&](DWORD threadId) {
    HWND box = testing_win::WaitForDialog(threadId);
    if (!box) return;
    GetWindowRect(box, &shown);
    testing_win::PressButton(box, IDOK);
    testing_win::WaitUntilGone(box);
  });
  CPlacedDialog dlg(dialog.Get(), own);
  EXPECT_EQ(dlg.DoModal(owner), IDOK);
  // Finish comes before the rectangle is returned, so the answerer's work on `shown` is over by
  // then.
  EXPECT_TRUE(answerer.Finish().empty());
  return shown;
}

class DialogPlacementOnScreen : public testing::Test {
 protected:
  void SetUp() override {
    m_owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(m_owner, nullptr);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(m_owner, MONITOR_DEFAULTTONEAREST), &monitor);
    // The tests place the owner relative to this rectangle, since a taskbar or a second monitor
    // can move its corner away from 0,0.
    m_work = monitor.rcWork;
  }
  void TearDown() override {
    DestroyWindow(m_owner);
    Pump();
  }
  void PlaceOwner(int x, int y, int cx, int cy) {
    SetWindowPos(m_owner, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
    Pump();
  }

  HWND m_owner = nullptr;
  RECT m_work{};
};

TEST_F(DialogPlacementOnScreen, AModalDialogOpensCentredOnItsOwner) {
  PlaceOwner(m_work.left + 120, m_work.top + 90, 640, 480);
  RECT owner{};
  GetWindowRect(m_owner, &owner);
  const RECT shown = ShownRect(m_owner, nullptr);
  ASSERT_LT(shown.left, shown.right) << "the dialog never showed";
  // An odd spare pixel goes to the right. With an owner 640 wide and a dialog 201 wide, 439 pixels
  // are spare: 219 on the left and 220 on the right, and 220 - 439 % 2 gives 219 again. The check
  // of the height works the same way.
  EXPECT_EQ(shown.left - owner.left, owner.right - shown.right - (owner.right - owner.left - (shown.right - shown.left)) % 2)
      << "dialog " << Describe(shown) << ", owner " << Describe(owner);
  EXPECT_EQ(shown.top - owner.top, owner.bottom - shown.bottom - (owner.bottom - owner.top - (shown.bottom - shown.top)) % 2)
      << "dialog " << Describe(shown) << ", owner " << Describe(owner);
}

TEST_F(DialogPlacementOnScreen, AnOwnerHalfOffTheScreenLeavesTheDialogInsideTheWorkArea) {
  // The owner's centre lies 200 pixels left of the work area and 175 above it, so a dialog merely
  // centred would open mostly off the screen. Both edges must be pushed back.
  PlaceOwner(m_work.left - 500, m_work.top - 400, 600, 450);
  const RECT shown = ShownRect(m_owner, nullptr);
  ASSERT_LT(shown.left, shown.right) << "the dialog never showed";
  EXPECT_EQ(shown.left, m_work.left) << Describe(shown);
  EXPECT_EQ(shown.top, m_work.top) << Describe(shown);
}

TEST_F(DialogPlacementOnScreen, ADialogThatPlacesItselfKeepsItsPlace) {
  PlaceOwner(m_work.left + 120, m_work.top + 90, 640, 480);
  // An offset well away from the centre of the owner, so a dialog that was centred after
  // OnInitDialog would miss it.
  const POINT own{m_work.left + 17, m_work.top + 23};
  const RECT shown = ShownRect(m_owner, &own);
  EXPECT_EQ(shown.left, own.x) << Describe(shown);
  EXPECT_EQ(shown.top, own.y) << Describe(shown);
}

}  // namespace
