// The link control on real static controls of a dialog made in memory:
// where a click counts, the pointer, what is drawn, and the parent without a font.
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "controls/HyperlinkStatic.h"
#include "tests/controls/LinkRecorder.h"
#include "tests/support/Pixels_win.h"
#include "tests/support/GuiTest_win.h"
#include "win/Dialog.h"
#include "win/Handles.h"

namespace {

constexpr int kLeftLinkId = 1031;
constexpr int kRightLinkId = 1030;
constexpr wchar_t kLinkText[] = L"tallyra.example";

class CLinkHostDlg : public CDialog {
 public:
  explicit CLinkHostDlg(const DLGTEMPLATE* pTemplate) : CDialog(pTemplate) {
    BindControl(kLeftLinkId, m_left);
    BindControl(kRightLinkId, m_right);
  }
  CHyperlinkStatic m_left;
  CHyperlinkStatic m_right;
};

class HyperlinkTest : public testing::Test {
 protected:
  void SetUp() override {
    // Both controls are far wider and taller than their text, so that points
    // inside the control but outside the text exist on every side.
    m_template = std::make_unique<CDialogTemplate>(WS_POPUP | WS_CAPTION | WS_VISIBLE, 220, 90);
    m_template->Add(L"STATIC", kLeftLinkId, SS_LEFT, 10, 10, 200, 24, kLinkText)
        .Add(L"STATIC", kRightLinkId, SS_RIGHT, 10, 50, 200, 24, kLinkText);
    m_dlg = std::make_unique<CLinkHostDlg>(m_template->Get());
    ASSERT_TRUE(m_dlg->Create());
    SetWindowPos(m_dlg->GetSafeHwnd(), HWND_TOP, 60, 60, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    UpdateWindow(m_dlg->GetSafeHwnd());  // the first paint makes the underlined font
    m_dlg->m_left.SetLink(u"https://tallyra.example/");
    m_dlg->m_right.SetLink(u"mailto:support@tallyra.example");
    m_extent = TextExtent();
  }
  void TearDown() override {
    m_dlg.reset();
    Pump();
  }

  HWND Left() const { return m_dlg->m_left.GetSafeHwnd(); }
  HWND Right() const { return m_dlg->m_right.GetSafeHwnd(); }

  // The text's size in the dialog's font, measured here on its own.
  SIZE TextExtent() const {
    const auto font = reinterpret_cast<HFONT>(SendMessageW(m_dlg->GetSafeHwnd(), WM_GETFONT, 0, 0));
    const CWindowDC dc = CWindowDC::Client(Left());
    const CSelectObject select(dc.Get(), font);
    SIZE size{};
    GetTextExtentPoint32W(dc.Get(), kLinkText, static_cast<int>(wcslen(kLinkText)), &size);
    return size;
  }

  std::unique_ptr<CDialogTemplate> m_template;
  std::unique_ptr<CLinkHostDlg> m_dlg;
  SIZE m_extent{};
};

TEST_F(HyperlinkTest, AttachingAsksForMouseInput) {
  EXPECT_NE(GetWindowLongW(Left(), GWL_STYLE) & SS_NOTIFY, 0);
  EXPECT_EQ(SendMessageW(Left(), WM_NCHITTEST, 0, 0), HTCLIENT) << "a static without SS_NOTIFY is transparent";
}

// Only a click within the text's own extent, counted from the control's
// top-left corner, opens the link; each such click opens it once.
TEST_F(HyperlinkTest, AClickOpensTheLinkOnlyOnTheText) {
  ASSERT_GT(m_extent.cx, 10);
  RECT control{};
  GetClientRect(Left(), &control);
  ASSERT_GT(control.right, m_extent.cx + 20);
  ASSERT_GT(control.bottom, m_extent.cy + 4);
  const struct {
    POINT point;
    bool opens;
  } cases[] = {
      {{0, 0}, true},
      {{m_extent.cx - 1, m_extent.cy - 1}, true},
      {{m_extent.cx / 2, m_extent.cy / 2}, true},
      {{m_extent.cx, 1}, false},                        // just right of the text
      {{control.right - 2, 2}, false},                  // far right, still inside the control
      {{1, m_extent.cy}, false},                        // just below the text
  };
  for (const auto& c : cases) {
    const CLinkRecorder recorder;
    ClickAt(Left(), c.point);
    EXPECT_EQ(CLinkRecorder::Opens().size(), c.opens ? 1u : 0u) << "at " << c.point.x << "," << c.point.y;
  }

  const CLinkRecorder recorder;
  ClickAt(Left(), {1, 1});
  ClickAt(Left(), {2, 2});
  ASSERT_EQ(CLinkRecorder::Opens().size(), 2u);
  const ShellOpen& open = CLinkRecorder::Opens()[0];
  EXPECT_EQ(open.owner, nullptr);
  EXPECT_EQ(open.operation, L"open");
  EXPECT_EQ(open.file, L"https://tallyra.example/");
  EXPECT_TRUE(open.noParameters);
  EXPECT_TRUE(open.noDirectory);
  EXPECT_EQ(open.show, SW_SHOWNORMAL);
}

// Right-aligned or not, the text is drawn from the control's top-left corner,
// so the clickable area and the drawn text are the same for both.
TEST_F(HyperlinkTest, TheTextIsDrawnBlueFromTheTopLeftCornerWhateverTheAlignment) {
  for (HWND control : {Left(), Right()}) {
    InvalidateRect(control, nullptr, TRUE);
    UpdateWindow(control);
    const CPixels pixels = CaptureClientArea(control);
    const RECT blue = pixels.Where({0, 0, pixels.width, pixels.height}, RGB(0, 0, 255));
    ASSERT_LT(blue.left, blue.right) << "no blue text";
    EXPECT_LE(blue.left, 2);
    EXPECT_LE(blue.right, m_extent.cx + 1);
    EXPECT_LE(blue.bottom, m_extent.cy);
    // The underline: a blue run across most of the text on one row.
    int longestRow = 0;
    for (int y = blue.top; y < blue.bottom; ++y) {
      longestRow = std::max(longestRow, pixels.Count({0, y, pixels.width, y + 1}, RGB(0, 0, 255)));
    }
    EXPECT_GT(longestRow, m_extent.cx * 3 / 4);
  }
  const CLinkRecorder recorder;
  ClickAt(Right(), {1, 1});
  ASSERT_EQ(CLinkRecorder::Opens().size(), 1u);
  EXPECT_EQ(CLinkRecorder::Opens()[0].file, L"mailto:support@tallyra.example");
}

// The blue pixels of a drawn link: the underline (the rows blue across most
// of the text) and the letters above and below it (descenders cross it).
struct LinkInk {
  RECT underline{};
  int lettersLeft = 0;
  int lettersRight = 0;
};
LinkInk ReadLinkInk(const CPixels& pixels) {
  const COLORREF blueColour = RGB(0, 0, 255);
  const RECT blue = pixels.Where({0, 0, pixels.width, pixels.height}, blueColour);
  LinkInk ink;
  auto isUnderlineRow = [&](int y) {
    return pixels.Count({0, y, pixels.width, y + 1}, blueColour) > (blue.right - blue.left) * 3 / 4;
  };
  int top = blue.top;
  while (top < blue.bottom && !isUnderlineRow(top)) ++top;
  int bottom = top;
  while (bottom < blue.bottom && isUnderlineRow(bottom)) ++bottom;
  if (top == bottom) return ink;
  ink.underline = pixels.Where({0, top, pixels.width, bottom}, blueColour);
  const RECT above = pixels.Where({0, blue.top, pixels.width, top}, blueColour);
  const RECT below = pixels.Where({0, bottom, pixels.width, blue.bottom}, blueColour);
  ink.lettersLeft = below.left < below.right ? std::min(above.left, below.left) : above.left;
  ink.lettersRight = std::max(above.right, below.right);
  return ink;
}

// The underline starts with the text and ends with its last letter, whatever that letter is.
TEST_F(HyperlinkTest, TheUnderlineEndsWithTheLastLetter) {
  for (const wchar_t* text : {L"tallyra.example", L"help@tallyra.example", L"a link ending in f", L"www.tallyra.example/x"}) {
    SetWindowTextW(Left(), text);
    m_dlg->m_left.UnsubclassWindow();
    ASSERT_TRUE(m_dlg->m_left.SubclassWindow(GetDlgItem(m_dlg->GetSafeHwnd(), kLeftLinkId)));
    InvalidateRect(Left(), nullptr, TRUE);
    UpdateWindow(Left());
    const LinkInk ink = ReadLinkInk(CaptureClientArea(Left()));
    ASSERT_LT(ink.underline.left, ink.underline.right) << "no underline";
    EXPECT_EQ(ink.underline.right, ink.lettersRight) << "with " << testing::PrintToString(std::wstring(text));
    EXPECT_LE(ink.underline.left, ink.lettersLeft) << "with " << testing::PrintToString(std::wstring(text));
  }
}

// The text is taken when the control is attached; a later window text changes
// neither the drawing nor where a click counts.
TEST_F(HyperlinkTest, ALaterWindowTextChangesNeitherTheDrawingNorTheClickableArea) {
  SetWindowTextW(Left(), L"a much longer text than the link had at first");
  InvalidateRect(Left(), nullptr, TRUE);
  UpdateWindow(Left());
  const CPixels pixels = CaptureClientArea(Left());
  const RECT blue = pixels.Where({0, 0, pixels.width, pixels.height}, RGB(0, 0, 255));
  EXPECT_LE(blue.right, m_extent.cx + 1);

  const CLinkRecorder recorder;
  ClickAt(Left(), {m_extent.cx + 10, 2});
  EXPECT_TRUE(CLinkRecorder::Opens().empty());
}

// The first move only asks for the leave notification; later moves choose the
// hand over the text and the arrow elsewhere; leaving resets, so the next move
// asks again.
TEST_F(HyperlinkTest, ThePointerIsAHandOverTheTextFromTheSecondMoveOn) {
  const HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
  const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  const HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
  const LPARAM onText = MAKELPARAM(2, 2);
  const LPARAM offText = MAKELPARAM(m_extent.cx + 5, 2);

  SetCursor(wait);
  SendMessageW(Left(), WM_MOUSEMOVE, 0, onText);
  EXPECT_EQ(GetCursor(), wait) << "the first move leaves the pointer alone";
  SendMessageW(Left(), WM_MOUSEMOVE, 0, onText);
  EXPECT_EQ(GetCursor(), hand);
  SendMessageW(Left(), WM_MOUSEMOVE, 0, offText);
  EXPECT_EQ(GetCursor(), arrow);
  SendMessageW(Left(), WM_MOUSEMOVE, 0, onText);
  EXPECT_EQ(GetCursor(), hand);

  SendMessageW(Left(), WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(GetCursor(), arrow);
  SetCursor(wait);
  SendMessageW(Left(), WM_MOUSEMOVE, 0, onText);
  EXPECT_EQ(GetCursor(), wait) << "after leaving, the first move asks for the leave notification again";
  SendMessageW(Left(), WM_MOUSEMOVE, 0, onText);
  EXPECT_EQ(GetCursor(), hand);
}

// A parent that has no font: the text is drawn all the same, but no extent is
// ever known, so the pointer never turns into a hand and a click opens nothing.
TEST(HyperlinkWithoutFont, NeverOpensAndNeverShowsTheHand) {
  const CLinkRecorder recorder;
  {
    // A plain static as the parent answers WM_GETFONT with null.
    HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 50, 50, 300, 80, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(parent, nullptr);
    HWND child = CreateWindowExW(0, L"STATIC", kLinkText, WS_CHILD | WS_VISIBLE, 0, 0, 280, 40, parent, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    CHyperlinkStatic link;
    ASSERT_TRUE(link.SubclassWindow(child));
    link.SetLink(u"https://tallyra.example/");
    UpdateWindow(parent);
    UpdateWindow(child);

    const HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
    SetCursor(wait);
    SendMessageW(child, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    SendMessageW(child, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    EXPECT_NE(GetCursor(), LoadCursorW(nullptr, IDC_HAND));
    ClickAt(child, {2, 2});
    EXPECT_TRUE(CLinkRecorder::Opens().empty());
    link.UnsubclassWindow();
    DestroyWindow(parent);
  }
  Pump();
}

}  // namespace
