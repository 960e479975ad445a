// Caption buttons on real top-level windows whose frames Wine draws itself:
// geometry from the system metrics, presses and drags, and what the caption
// shows in pixels after title and activation changes.
#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "controls/CaptionButton.h"
#include "tests/support/Pixels_win.h"
#include "tests/support/GuiTest_win.h"
#include "win/Handles.h"

namespace {

constexpr wchar_t kClassName[] = L"TallyraCaptionTestWindow";

// What the test window saw of the notifications.
struct Seen {
  std::vector<WPARAM> hits;
  bool destroyOnHit = false;
};
Seen g_seen;

LRESULT CALLBACK TestWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WMU_HITCAPBUTTON) {
    g_seen.hits.push_back(wParam);
    EXPECT_EQ(lParam, 0);
    if (g_seen.destroyOnHit) DestroyWindow(hwnd);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A 32 x 32 monochrome picture: white with a black 12 x 12 square in the middle.
CScopedBitmap MakeSquareBitmap() {
  std::vector<BYTE> bits(32 * 4, 0xFF);
  for (int y = 10; y < 22; ++y) {
    for (int x = 10; x < 22; ++x) bits[static_cast<size_t>(y * 4 + x / 8)] &= static_cast<BYTE>(~(0x80 >> (x % 8)));
  }
  return CScopedBitmap(CreateBitmap(32, 32, 1, 1, bits.data()));
}

POINT Centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

RECT Relative(RECT r, HWND hwnd) {
  RECT window{};
  GetWindowRect(hwnd, &window);
  OffsetRect(&r, -window.left, -window.top);
  return r;
}

class CaptionButtonTest : public testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = TestWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kClassName;
    RegisterClassExW(&wc);
    g_seen = {};
    m_bitmap = MakeSquareBitmap();
    ASSERT_TRUE(m_bitmap);
  }
  void TearDown() override {
    if (IsWindow(m_hwnd)) DestroyWindow(m_hwnd);
    ReleaseCapture();
    Pump();
  }

  void Open(DWORD style = WS_OVERLAPPEDWINDOW, DWORD exStyle = 0) {
    m_hwnd = CreateWindowExW(exStyle, kClassName, L"Caption test", style | WS_VISIBLE, 120, 100, 420, 220, nullptr,
                             nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(m_hwnd, nullptr);
    SetForegroundWindow(m_hwnd);
    UpdateWindow(m_hwnd);
    Pump();
  }

  // The button's rectangle in screen coordinates as the system metrics give it.
  RECT Expected(int index = 0) const {
    const bool tool = (GetWindowLongW(m_hwnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0;
    const LONG style = GetWindowLongW(m_hwnd, GWL_STYLE);
    const int cx = GetSystemMetrics(tool ? SM_CXSMSIZE : SM_CXSIZE);
    const int cy = GetSystemMetrics(tool ? SM_CYSMSIZE : SM_CYSIZE);
    int standard = 0;
    if (tool) {
      standard = GetSystemMetrics(SM_CXSMSIZE);
    } else {
      standard = cx + ((style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) ? 2 * cx - 2 : 0);
    }
    standard += GetSystemMetrics((style & WS_THICKFRAME) ? SM_CXFRAME : SM_CXDLGFRAME);
    RECT window{};
    GetWindowRect(m_hwnd, &window);
    RECT r{};
    r.left = window.right - standard - (index + 1) * (cx - 2);
    r.right = r.left + cx - 2;
    r.top = window.top + GetSystemMetrics((style & WS_THICKFRAME) ? SM_CYFRAME : SM_CYDLGFRAME) + 2;
    r.bottom = r.top + cy - 4;
    return r;
  }

  LRESULT HitTest(POINT screen) const {
    return SendMessageW(m_hwnd, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
  }
  // The mouse as Windows reports it: the press in screen coordinates, the rest
  // (captured) in client coordinates.
  void Press(POINT screen, UINT message = WM_NCLBUTTONDOWN) const {
    SendMessageW(m_hwnd, message, static_cast<WPARAM>(HitTest(screen)), MAKELPARAM(screen.x, screen.y));
  }
  void Move(POINT screen) const {
    ScreenToClient(m_hwnd, &screen);
    SendMessageW(m_hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(screen.x, screen.y));
  }
  void Release(POINT screen) const {
    ScreenToClient(m_hwnd, &screen);
    SendMessageW(m_hwnd, WM_LBUTTONUP, 0, MAKELPARAM(screen.x, screen.y));
  }

  // The black pixels of the bitmap inside the button, relative to the window.
  RECT Ink(int index = 0) const {
    const RECT button = Relative(Expected(index), m_hwnd);
    return CaptureWindow(m_hwnd).Where(button, RGB(0, 0, 0));
  }

  HWND m_hwnd = nullptr;
  CScopedBitmap m_bitmap;
};

// The main window's kind of frame, a dialog frame and a tool window: the
// button sits left of the standard buttons by the metrics, and its hit area
// reaches two pixels above and below it, not further and not sideways. Only
// the caption's own answer turns into the button's: what the frame answered
// elsewhere (its border, a standard button next door) stays.
TEST_F(CaptionButtonTest, GeometryAndHitAreaFollowTheSystemMetrics) {
  const struct {
    const char* name;
    DWORD style;
    DWORD exStyle;
  } kinds[] = {
      {"sizing frame, minimise and maximise", WS_OVERLAPPEDWINDOW, 0},
      {"dialog frame", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_DLGFRAME, 0},
      {"tool window", WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_TOOLWINDOW},
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    Open(kind.style, kind.exStyle);
    const RECT r = Expected();
    const POINT centre = Centre(r);
    const struct {
      POINT at;
      bool inHitArea;
    } points[] = {
        {{r.left, r.top}, true},
        {centre, true},
        {{r.left, r.top - 2}, true},
        {{centre.x, r.bottom + 1}, true},
        {{r.right - 1, r.bottom - 1}, true},
        {{r.left, r.top - 3}, false},
        {{centre.x, r.bottom + 2}, false},
        {{r.left - 1, centre.y}, false},
        {{r.left - 8, centre.y}, false},
        {{r.right, centre.y}, false},
    };
    std::vector<LRESULT> before;
    for (const auto& p : points) before.push_back(HitTest(p.at));
    // The button's own area was the caption before.
    for (size_t i = 0; i < 4; ++i) ASSERT_EQ(before[i], HTCAPTION) << i;
    ASSERT_EQ(before[8], HTCAPTION);

    ASSERT_TRUE(AddCaptionButton(m_hwnd, m_bitmap.Get()));
    for (size_t i = 0; i < std::size(points); ++i) {
      const LRESULT expected = points[i].inHitArea && before[i] == HTCAPTION ? HTBORDER : before[i];
      EXPECT_EQ(HitTest(points[i].at), expected) << "at " << points[i].at.x << "," << points[i].at.y;
    }
    // The button is drawn there: black bitmap pixels inside its rectangle, none outside it.
    const RECT ink = Ink();
    EXPECT_LT(ink.left, ink.right);
    const RECT drawn = Relative(r, m_hwnd);
    EXPECT_GE(ink.left, drawn.left);
    EXPECT_LE(ink.right, drawn.right);
    DestroyWindow(m_hwnd);
  }
}

// For the main window's frame, the first button's left edge lies
// 4 x SM_CXSIZE - 4 + SM_CXFRAME pixels left of the window's right edge.
TEST_F(CaptionButtonTest, TheMainWindowsButtonSitsWhereTheMetricsPutIt) {
  Open();
  ASSERT_TRUE(AddCaptionButton(m_hwnd, m_bitmap.Get()));
  RECT window{};
  GetWindowRect(m_hwnd, &window);
  const int cx = GetSystemMetrics(SM_CXSIZE);
  const int left = window.right - (4 * cx - 4 + GetSystemMetrics(SM_CXFRAME));
  const int top = window.top + GetSystemMetrics(SM_CYFRAME) + 2;
  EXPECT_EQ(HitTest({left, top}), HTBORDER);
  // Its last column and row (Wine's minimise box claims the two rightmost columns).
  EXPECT_EQ(HitTest({left + cx - 5, top + GetSystemMetrics(SM_CYSIZE) - 5}), HTBORDER);
  EXPECT_NE(HitTest({left - 1, top}), HTBORDER);
  EXPECT_NE(HitTest({left + cx - 2, top}), HTBORDER);
  // The drawn frame: its left column is in the picture, the column before it is caption.
  const CPixels pixels = CaptureWindow(m_hwnd);
  const RECT frame = Relative({left, top, left + cx - 2, top + GetSystemMetrics(SM_CYSIZE) - 4}, m_hwnd);
  const COLORREF caption = pixels.At(frame.left - 1, frame.bottom - 2);
  EXPECT_NE(pixels.At(frame.left, frame.bottom - 2), caption);
  EXPECT_NE(pixels.At(frame.left + 1, frame.bottom - 2), caption);
}

// Press, drags off and on, release: one notification exactly when the
// release is on the button; the mouse is captured while the button is held.
TEST_F(CaptionButtonTest, APressAndReleaseOnTheButtonNotifiesOnce) {
  Open();
  ASSERT_TRUE(AddCaptionButton(m_hwnd, m_bitmap.Get()));
  const RECT r = Expected();
  const POINT on = Centre(r);
  const POINT above = {on.x, r.top - 2};
  const POINT off = {r.left - 20, on.y + 40};
  const struct {
    const char* name;
    std::vector<POINT> moves;
    POINT release;
    size_t hits;
  } cases[] = {
      {"straight click", {}, on, 1},
      {"release in the slack above", {}, above, 1},
      {"dragged off and released off", {off}, off, 0},
      {"dragged off and back on", {off, on}, on, 1},
      {"dragged off, on, off", {off, on, off}, off, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_seen.hits.clear();
    Press(on);
    EXPECT_EQ(GetCapture(), m_hwnd);
    for (const POINT& m : c.moves) Move(m);
    Release(c.release);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(g_seen.hits, std::vector<WPARAM>(c.hits, 1));
  }
  // A double click on the button is a press like any other.
  g_seen.hits.clear();
  Press(on, WM_NCLBUTTONDBLCLK);
  Release(on);
  EXPECT_EQ(g_seen.hits.size(), 1u);
  // Released without a press: the client area's own button-up, nothing sent.
  g_seen.hits.clear();
  Release(on);
  EXPECT_TRUE(g_seen.hits.empty());
}

// Pressed, the face and its picture move one pixel right and down; moving off
// draws it up again, moving back on pushes it in again.
TEST_F(CaptionButtonTest, ThePressedButtonIsDrawnPushedInWhileThePointerIsOnIt) {
  Open();
  ASSERT_TRUE(AddCaptionButton(m_hwnd, m_bitmap.Get()));
  const RECT up = Ink();
  ASSERT_LT(up.left, up.right);
  const POINT on = Centre(Expected());
  Press(on);
  RECT down = Ink();
  EXPECT_EQ(down.left, up.left + 1);
  EXPECT_EQ(down.top, up.top + 1);
  Move({on.x - 60, on.y + 60});
  RECT moved = Ink();
  EXPECT_EQ(moved.left, up.left);
  EXPECT_EQ(moved.top, up.top);
  Move(on);
  down = Ink();
  EXPECT_EQ(down.left, up.left + 1);
  Release(on);
  moved = Ink();
  EXPECT_EQ(moved.left, up.left);
  EXPECT_EQ(moved.top, up.top);
}

// Before the button the caption has no black there; title changes and
// activation changes repaint the caption, and the button is painted again after each.
TEST_F(CaptionButtonTest, TheButtonSurvivesTitleAndActivationChanges) {
  Open();
  const RECT area = Relative(Expected(), m_hwnd);
  EXPECT_EQ(CaptureWindow(m_hwnd).Count(area, RGB(0, 0, 0)), 0) << "the caption shows black there already";
  ASSERT_TRUE(AddCaptionButton(m_hwnd, m_bitmap.Get()));
  const RECT before = Ink();
  ASSERT_LT(before.left, before.right);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const int facePixels = CaptureWindow(m_hwnd).Count(area, face);
  EXPECT_GT(facePixels, 0);

  const struct {
    const char* name;
    void (*change)(HWND);
  } changes[] = {
      {"new title", [](HWND h) { SetWindowTextW(h, L"A new title that is rather long for this caption"); }},
      {"deactivated", [](HWND h) { SendMessageW(h, WM_NCACTIVATE, FALSE, 0); }},
      {"activated", [](HWND h) { SendMessageW(h, WM_NCACTIVATE, TRUE, 0); }},
      {"title while inactive",
       [](HWND h) {
         SendMessageW(h, WM_NCACTIVATE, FALSE, 0);
         SetWindowTextW(h, L"Inactive");
       }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.name);
    c.change(m_hwnd);
    const RECT after = Ink();
    EXPECT_TRUE(EqualRect(&after, &before));
    EXPECT_EQ(CaptureWindow(m_hwnd).Count(area, face), facePixels);
  }
}

// The caption outside the button still behaves as a caption: a double click maximises.
TEST_F(CaptionButtonTest, ADoubleClickElsewhereInTheCaptionStillMaximises) {
  Open();
  ASSERT_TRUE(AddCaptionButton(m_hwnd, m_bitmap.Get()));
  const RECT r = Expected();
  const POINT caption = {r.left - 40, Centre(r).y};
  ASSERT_EQ(HitTest(caption), HTCAPTION);
  SendMessageW(m_hwnd, WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(caption.x, caption.y));
  EXPECT_TRUE(IsZoomed(m_hwnd));
  EXPECT_TRUE(g_seen.hits.empty());
  ShowWindow(m_hwnd, SW_RESTORE);
}

// Eight buttons side by side, each in its own place; a ninth is refused and changes nothing.
TEST_F(CaptionButtonTest, EightButtonsFitAndANinthIsRefused) {
  Open(WS_OVERLAPPEDWINDOW);
  SetWindowPos(m_hwnd, nullptr, 0, 0, 700, 220, SWP_NOMOVE | SWP_NOZORDER);
  for (int i = 0; i < kMaxCaptionButtons; ++i) ASSERT_TRUE(AddCaptionButton(m_hwnd, m_bitmap.Get())) << i;
  EXPECT_FALSE(AddCaptionButton(m_hwnd, m_bitmap.Get()));
  for (int i = 0; i < kMaxCaptionButtons; ++i) {
    const RECT ink = Ink(i);
    EXPECT_LT(ink.left, ink.right) << "button " << i << " is not drawn";
  }
  const RECT beyond = Expected(kMaxCaptionButtons);
  EXPECT_EQ(HitTest(Centre(beyond)), HTCAPTION) << "no ninth button";
  const POINT last = Centre(Expected(kMaxCaptionButtons - 1));
  Press(last);
  Release(last);
  EXPECT_EQ(g_seen.hits, std::vector<WPARAM>{1});
  EXPECT_FALSE(AddCaptionButton(nullptr, m_bitmap.Get()));
}

// Another window takes the mouse while the button is held (a message box, a
// switch of programs): the press is cancelled, the button comes up, and the
// window's own mouse handling is back.
TEST_F(CaptionButtonTest, LosingTheMouseCancelsThePress) {
  Open();
  ASSERT_TRUE(AddCaptionButton(m_hwnd, m_bitmap.Get()));
  const RECT up = Ink();
  const POINT on = Centre(Expected());
  Press(on);
  ReleaseCapture();
  const RECT after = Ink();
  EXPECT_TRUE(EqualRect(&after, &up)) << "the button stays pushed in";
  Release(on);
  EXPECT_TRUE(g_seen.hits.empty());
}

// The window's handler of the notification may close the window: the release
// must not touch the record the window took with it.
TEST_F(CaptionButtonTest, TheWindowMayGoWhileItHandlesTheNotification) {
  Open();
  ASSERT_TRUE(AddCaptionButton(m_hwnd, m_bitmap.Get()));
  g_seen.destroyOnHit = true;
  const POINT on = Centre(Expected());
  Press(on);
  Release(on);
  EXPECT_EQ(g_seen.hits.size(), 1u);
  EXPECT_FALSE(IsWindow(m_hwnd));
  EXPECT_NE(HeapValidate(GetProcessHeap(), 0, nullptr), FALSE);
}

// The buttons share the window with other subclasses, added before or after
// them and removed in any order: each keeps working, and the buttons go on
// answering after the others have gone.
LRESULT CALLBACK CountingSubclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                  DWORD_PTR count) {
  if (message == WM_NCHITTEST) ++*reinterpret_cast<int*>(count);
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

TEST_F(CaptionButtonTest, OtherSubclassesBeforeAndAfterStayInTheChain) {
  Open();
  int before = 0, after = 0;
  ASSERT_TRUE(SetWindowSubclass(m_hwnd, CountingSubclass, 1, reinterpret_cast<DWORD_PTR>(&before)));
  ASSERT_TRUE(AddCaptionButton(m_hwnd, m_bitmap.Get()));
  ASSERT_TRUE(SetWindowSubclass(m_hwnd, CountingSubclass, 2, reinterpret_cast<DWORD_PTR>(&after)));
  const POINT on = Centre(Expected());
  EXPECT_EQ(HitTest(on), HTBORDER);
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 1);
  // The subclass made first goes first: the buttons must not leave the chain with it.
  ASSERT_TRUE(RemoveWindowSubclass(m_hwnd, CountingSubclass, 1));
  ASSERT_TRUE(RemoveWindowSubclass(m_hwnd, CountingSubclass, 2));
  EXPECT_EQ(HitTest(on), HTBORDER);
  Press(on);
  Release(on);
  EXPECT_EQ(g_seen.hits, std::vector<WPARAM>{1});
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 1);
}

// A window with buttons, painted, pressed and destroyed, takes its record
// and everything its painting made with it.
TEST_F(CaptionButtonTest, AWindowWithButtonsLeavesNothingBehind) {
  ExpectNoGuiGrowth([&] {
    Open();
    AddCaptionButton(m_hwnd, m_bitmap.Get());
    AddCaptionButton(m_hwnd, m_bitmap.Get());
    const POINT on = Centre(Expected());
    Press(on);
    Release(on);
    SetWindowTextW(m_hwnd, L"Another title");
    DestroyWindow(m_hwnd);
    Pump();
  });
  EXPECT_EQ(g_seen.hits.size(), 3u);
}

// The whole road with the real mouse: Wine's own hit test, the press in the
// non-client area, the captured release, and a drag of the caption beside the button.
TEST_F(CaptionButtonTest, TheRealMouseClicksTheButtonAndStillDragsTheCaption) {
  Open();
  ASSERT_TRUE(AddCaptionButton(m_hwnd, m_bitmap.Get()));
  const POINT on = Centre(Expected());
  const auto click = [](POINT at, POINT to) {
    SetCursorPos(at.x, at.y);
    INPUT input[3]{};
    input[0].type = INPUT_MOUSE;
    input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    SendInput(1, &input[0], sizeof(INPUT));
    Sleep(50);
    SetCursorPos(to.x, to.y);
    Sleep(50);
    input[1].type = INPUT_MOUSE;
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(1, &input[1], sizeof(INPUT));
  };
  const auto pumpUntil = [](const std::atomic<bool>& done) {
    while (!done) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
      Pump();
    }
    Pump();
  };
  {
    std::atomic<bool> done{false};
    std::thread mouse([&] {
      click(on, on);
      Sleep(200);
      done = true;
    });
    pumpUntil(done);
    mouse.join();
  }
  EXPECT_EQ(g_seen.hits, std::vector<WPARAM>{1});

  RECT before{};
  GetWindowRect(m_hwnd, &before);
  const POINT caption = {on.x - 60, on.y};
  {
    std::atomic<bool> done{false};
    std::thread mouse([&] {
      click(caption, {caption.x - 30, caption.y + 25});
      Sleep(200);
      done = true;
    });
    pumpUntil(done);
    mouse.join();
  }
  RECT after{};
  GetWindowRect(m_hwnd, &after);
  EXPECT_EQ(after.left - before.left, -30);
  EXPECT_EQ(after.top - before.top, 25);
  EXPECT_EQ(g_seen.hits.size(), 1u);
  SetCursorPos(0, 0);
}

}  // namespace
