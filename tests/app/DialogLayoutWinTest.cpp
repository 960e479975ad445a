// The main window resized and maximised for real: control rectangles read back
// from the windows after each size change.
#include <windows.h>
#include <commctrl.h>

#include <array>
#include <map>

#include "app/Resource.h"
#include "tests/app/DialogFixture.h"

// Found through RECT's namespace, the global one; static keeps them to this file.
static bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Gives a failed comparison readable edges in its message, also for the whole maps of rectangles
// compared below.
static std::ostream& operator<<(std::ostream& os, const RECT& r) {
  return os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace {

// ControlRects fills its map from this list, and the tests look entries up with at(), which throws
// for a missing id. A control named in a test's expectations therefore has to be listed here too.
constexpr int kControls[] = {IDC_PATH, IDC_BROWSE, IDC_UP,   IDC_REFRESH,  IDC_IGNOREERR, IDC_SKIPLINKS, IDC_VIEWTABS, IDC_LIST,
                             IDC_PRINT, IDC_SAVE,  IDC_SETTINGS, IDOK,      IDC_TOTAL};

// Each control's rectangle in the dialog's client coordinates.
std::map<int, RECT> ControlRects(HWND dialog) {
  std::map<int, RECT> rects;
  for (const int id : kControls) {
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    // GetWindowRect answers in screen coordinates. A RECT is laid out as two POINTs, so both
    // corners are converted in one call; without this, moving the window, as maximising does,
    // would change every rectangle.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    rects[id] = r;
  }
  return rects;
}

// A client rectangle starts at 0, 0, so its right and bottom are the width and height.
SIZE ClientSize(HWND dialog) {
  RECT r{};
  GetClientRect(dialog, &r);
  return {r.right, r.bottom};
}

class LayoutTest : public DialogTest {
 protected:
  // Takes changes in pixels, negative ones to shrink. They are added to the outer size; with an
  // unchanged frame the client area changes by the same amount. Pump then handles waiting messages
  // before the caller reads any rectangle.
  void Grow(int dx, int dy) {
    RECT window{};
    GetWindowRect(Main(), &window);
    SetWindowPos(Main(), nullptr, 0, 0, window.right - window.left + dx, window.bottom - window.top + dy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Pump();
  }
};

}  // namespace

TEST_F(LayoutTest, ControlsFollowTheirEdgesWhenTheWindowGrows) {
  Open();
  const auto before = ControlRects(Main());
  const SIZE client = ClientSize(Main());
  // Which edges take the growth: left, top, right, bottom.
  const std::map<int, std::array<bool, 4>> follows = {
      {IDC_PATH, {false, false, true, false}},      {IDC_BROWSE, {true, false, true, false}},
      {IDC_UP, {true, false, true, false}},         {IDC_REFRESH, {true, false, true, false}},
      {IDC_IGNOREERR, {false, false, false, false}}, {IDC_SKIPLINKS, {false, false, false, false}},
      {IDC_VIEWTABS, {false, false, true, false}}, {IDC_LIST, {false, false, true, true}},
      {IDC_PRINT, {false, true, false, true}},      {IDC_SAVE, {false, true, false, true}},
      {IDC_SETTINGS, {false, true, false, true}},   {IDOK, {true, true, true, true}},
      {IDC_TOTAL, {true, true, true, true}},
  };
  const struct {
    int dx, dy;
  } steps[] = {{100, 0}, {100, 50}, {333, 211}, {0, 0}};
  for (const auto& step : steps) {
    const SIZE target{client.cx + step.dx, client.cy + step.dy};
    // Steps count from the opening size, not from the step before, so only the difference to the
    // present size is passed on: going from {100, 50} to {333, 211} grows by 233 and 161, and {0,
    // 0} shrinks back to the start.
    Grow(target.cx - ClientSize(Main()).cx, target.cy - ClientSize(Main()).cy);
    // The expected edges hold only if the window really took the requested size, so stop here if
    // it did not.
    ASSERT_EQ(ClientSize(Main()).cx, target.cx);
    ASSERT_EQ(ClientSize(Main()).cy, target.cy);
    const auto after = ControlRects(Main());
    for (const auto& [id, f] : follows) {
      const RECT& b = before.at(id);
      const RECT expected{b.left + (f[0] ? step.dx : 0), b.top + (f[1] ? step.dy : 0), b.right + (f[2] ? step.dx : 0),
                          b.bottom + (f[3] ? step.dy : 0)};
      EXPECT_EQ(after.at(id), expected) << "control " << id << " grown by " << step.dx << ", " << step.dy;
      EXPECT_TRUE(IsWindowVisible(GetDlgItem(Main(), id))) << id;
    }
  }
}

TEST_F(LayoutTest, TheListsColumnsFollowItsNewWidth) {
  Open();
  Grow(200, 0);
  RECT list{};
  GetClientRect(List(), &list);
  // Multiplying before dividing keeps the rounding to one step: a client width of 800 gives
  // columns of 480 and 300, leaving 20 free.
  EXPECT_EQ(ListView_GetColumnWidth(List(), 0), list.right * 3 / 5);
  EXPECT_EQ(ListView_GetColumnWidth(List(), 1), list.right * 3 / 8);
}

TEST_F(LayoutTest, MaximisingMinimisingAndRestoringBringEveryControlBackExactly) {
  Open();
  const auto before = ControlRects(Main());
  const SIZE client = ClientSize(Main());

  ShowWindow(Main(), SW_MAXIMIZE);
  Pump();
  const SIZE maximised = ClientSize(Main());
  // Without real growth in both directions the comparisons below would prove nothing.
  ASSERT_GT(maximised.cx, client.cx);
  ASSERT_GT(maximised.cy, client.cy);
  const auto big = ControlRects(Main());
  // Exit keeps its distance to the bottom right corner; the list fills the growth.
  EXPECT_EQ(maximised.cx - big.at(IDOK).right, client.cx - before.at(IDOK).right);
  EXPECT_EQ(maximised.cy - big.at(IDOK).bottom, client.cy - before.at(IDOK).bottom);
  EXPECT_EQ(big.at(IDC_LIST).right - big.at(IDC_LIST).left,
            before.at(IDC_LIST).right - before.at(IDC_LIST).left + maximised.cx - client.cx);

  ShowWindow(Main(), SW_RESTORE);
  Pump();
  EXPECT_EQ(ControlRects(Main()), before);

  // Many drags in between leave no drift behind.
  for (int i = 1; i <= 12; ++i) Grow((i % 3) * 37, (i % 4) * 23);
  ShowWindow(Main(), SW_MINIMIZE);
  Pump();
  ShowWindow(Main(), SW_RESTORE);
  Pump();
  // The twelve drags ask for 444 by 414 pixels in total; measuring the present client size returns
  // to the opening size whatever was actually reached.
  Grow(client.cx - ClientSize(Main()).cx, client.cy - ClientSize(Main()).cy);
  EXPECT_EQ(ControlRects(Main()), before);
}
