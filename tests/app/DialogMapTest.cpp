// The map under the list, for real: shown and hidden by the "Map" box and
// Ctrl+M, its tiles' areas read from the pane's pixels, blank while a scan
// runs, a click selecting the tile's row, a double click stepping in, the
// choice and the splitter's height kept after closing, and no GDI or USER
// objects left behind by redraws and resizes.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "app/Resource.h"
#include "tests/app/DialogFixture.h"
#include "tests/app/DialogTestAccess.h"
#include "tests/app/RealInput_win.h"
#include "tests/support/GuiTest_win.h"
#include "tests/support/Pixels_win.h"
#include "core/WideText.h"
#include "win/Profile.h"
#include "win/ToolTipCtrl.h"

namespace {

// The three folders' file types have colours of clearly different hue: pictures
// orange, music reddish purple, source code bluish green.
struct MapFolder {
  const char16_t* folder;
  const char16_t* file;
  uint64_t bytes;
  double hue;  // of the type's colour, in degrees
};
constexpr std::array<MapFolder, 3> kMapFolders = {{
    {u"a", u"a/x.jpg", 500000, 41.0},   // 0xE69F00
    {u"b", u"b/y.mp3", 300000, 327.0},  // 0xCC79A7
    {u"c", u"c/z.c", 200000, 164.0},    // 0x009E73
}};

// The hue of a pixel in degrees; negative for one too grey or dark to have one (text, outline, band).
double MapHue(COLORREF pixel) {
  const int r = GetRValue(pixel), g = GetGValue(pixel), b = GetBValue(pixel);
  const int most = std::max({r, g, b}), least = std::min({r, g, b});
  if (most < 24 || most - least < most / 4) return -1;
  const double span = most - least;
  double hue = most == r ? std::fmod((g - b) / span, 6.0) : most == g ? (b - r) / span + 2 : (r - g) / span + 4;
  hue *= 60;
  return hue < 0 ? hue + 360 : hue;
}

double MapHueDistance(double a, double b) {
  const double d = std::fabs(a - b);
  return std::min(d, 360 - d);
}

class DialogMapTest : public DialogTest {
 protected:
  void MakeThreeFolders() {
    for (const MapFolder& folder : kMapFolders) m_tree.File(folder.file, folder.bytes);
  }

  void OpenInFront(const std::u16string& folder) {
    Open(folder);
    ShowWindow(Main(), SW_SHOW);
    SetForegroundWindow(Main());
    Pump();
  }

  CMapPane& Pane() { return CTallyraDlgTestAccess::MapPane(*m_dlg); }
  HWND PaneWindow() { return Pane().GetSafeHwnd(); }

  RECT InDialog(HWND control) {
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, Main(), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  }

  // The share of the map's coloured pixels nearest in hue to each folder's type.
  std::array<double, 3> SharesByHue() {
    const CPixels pixels = CaptureClient(PaneWindow());
    std::array<int, 3> counts{};
    int counted = 0;
    for (int y = Pane().BandHeight(); y < pixels.height; ++y) {
      for (int x = 0; x < pixels.width; ++x) {
        const double hue = MapHue(pixels.At(x, y));
        if (hue < 0) continue;
        size_t nearest = 0;
        for (size_t i = 1; i < kMapFolders.size(); ++i) {
          if (MapHueDistance(hue, kMapFolders[i].hue) < MapHueDistance(hue, kMapFolders[nearest].hue)) nearest = i;
        }
        ++counts[nearest];
        ++counted;
      }
    }
    std::array<double, 3> shares{};
    for (size_t i = 0; i < shares.size(); ++i) shares[i] = counted > 0 ? double(counts[i]) / counted : 0;
    return shares;
  }

  // The centre of a row's tile on the screen (the tiles of the shown folder's rows).
  POINT TileCentreOnScreen(const std::u16string& folderName) {
    const treemap::TreeMap& map = Pane().Map();
    for (const treemap::Tile& tile : map.Tiles()) {
      if (tile.parent != 0 || map.TileName(tile) != folderName) continue;
      POINT centre{(tile.left + tile.right) / 2, (tile.top + tile.bottom) / 2 + Pane().BandHeight()};
      ClientToScreen(PaneWindow(), &centre);
      return centre;
    }
    ADD_FAILURE() << "no tile named " << testing::PrintToString(folderName);
    return {};
  }

  // The text of the pane's tip while one shows; empty for none.
  std::u16string ShownMapTip() {
    struct Found {
      HWND pane;
      std::u16string text;
    } found{PaneWindow(), {}};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
          auto& seen = *reinterpret_cast<Found*>(data);
          wchar_t className[64] = L"";
          GetClassNameW(window, className, 64);
          if (!IsWindowVisible(window) || lstrcmpiW(className, TOOLTIPS_CLASSW) != 0) return TRUE;
          wchar_t text[1024] = L"";
          TTTOOLINFOW info = CToolTipCtrl::ToolInfo(seen.pane, reinterpret_cast<UINT_PTR>(seen.pane));
          info.lpszText = text;
          SendMessageW(window, TTM_GETTEXTW, 1024, reinterpret_cast<LPARAM>(&info));
          if (text[0] != L'\0') seen.text = U(text);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found.text;
  }

  int SelectedRow() {
    return static_cast<int>(SendMessageW(List(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  }
};

}  // namespace

// Hidden at first, the list as tall as ever; the box shows it under a shorter list,
// and its three tiles take 50, 30 and 20 % of the picture; Ctrl+M hides and shows it.
TEST_F(DialogMapTest, TheBoxAndCtrlMShowTheMapWithTilesInProportion) {
  MakeThreeFolders();
  OpenInFront(m_tree.Root());
  const RECT fullList = InDialog(List());
  EXPECT_FALSE(IsWindowVisible(PaneWindow()));
  EXPECT_EQ(IsDlgButtonChecked(Main(), IDC_SHOWMAP), BST_UNCHECKED);

  Click(IDC_SHOWMAP);
  Pump();
  ASSERT_TRUE(IsWindowVisible(PaneWindow()));
  const RECT list = InDialog(List()), pane = InDialog(PaneWindow());
  EXPECT_EQ(list.top, fullList.top);
  EXPECT_EQ(list.bottom, pane.top);
  EXPECT_EQ(pane.bottom, fullList.bottom);
  EXPECT_GT(pane.bottom - pane.top, 60);
  const std::array<double, 3> shares = SharesByHue();
  for (size_t i = 0; i < kMapFolders.size(); ++i) {
    EXPECT_NEAR(shares[i], kMapFolders[i].bytes / 1e6, 0.02) << testing::PrintToString(kMapFolders[i].folder);
  }
  EXPECT_EQ(profile::GetInt(u"ShowMap", 0), 1u);

  SendKeys({VK_CONTROL, 'M'});
  Pump();
  EXPECT_FALSE(IsWindowVisible(PaneWindow()));
  EXPECT_EQ(IsDlgButtonChecked(Main(), IDC_SHOWMAP), BST_UNCHECKED);
  EXPECT_EQ(InDialog(List()).bottom, fullList.bottom);
  SendKeys({VK_CONTROL, 'M'});
  Pump();
  EXPECT_TRUE(IsWindowVisible(PaneWindow()));
  EXPECT_EQ(IsDlgButtonChecked(Main(), IDC_SHOWMAP), BST_CHECKED);
}

// While a scan runs the tree is the scan's: the map is blank until it ends.
TEST_F(DialogMapTest, TheMapIsBlankWhileAScanRuns) {
  MakeThreeFolders();
  ListChoices shown;
  shown.showMap = true;
  shown.Store();
  OpenScanning(m_tree.Root());
  EXPECT_TRUE(IsWindowVisible(PaneWindow()));
  EXPECT_FALSE(Pane().HasMap());
  WaitForScanEnd();
  Pump();
  ASSERT_TRUE(Pane().HasMap());
  EXPECT_EQ(Pane().Map().Tiles().front().folder, CTallyraDlgTestAccess::CurrentNode(*m_dlg));
}

// A click on a tile selects its row and outlines the tile; a double click steps into the folder.
TEST_F(DialogMapTest, AClickSelectsTheRowAndADoubleClickStepsIn) {
  MakeThreeFolders();
  m_tree.File(u"b/inner/deep.jpg", 1000);
  OpenInFront(m_tree.Root());
  Click(IDC_SHOWMAP);
  Pump();
  const POINT b = TileCentreOnScreen(u"b");
  LeftClickAt(b);
  Pump();
  EXPECT_EQ(SelectedRow(), RowNamed(m_tree.Path(u"b")));
  // The outline: white around black on the tile's edge.
  const treemap::TreeMap& map = Pane().Map();
  const auto tile = std::find_if(map.Tiles().begin(), map.Tiles().end(),
                                 [&](const treemap::Tile& t) { return t.parent == 0 && map.TileName(t) == u"b"; });
  ASSERT_NE(tile, map.Tiles().end());
  const CPixels pixels = CaptureClient(PaneWindow());
  const int band = Pane().BandHeight();
  EXPECT_EQ(pixels.At(tile->left, tile->top + band), RGB(255, 255, 255));
  EXPECT_EQ(pixels.At(tile->left + 1, tile->top + band + 1), RGB(0, 0, 0));

  // Selecting another row in the list moves the outline.
  const int a = RowNamed(m_tree.Path(u"a"));
  ListView_SetItemState(List(), -1, 0, LVIS_SELECTED);
  ListView_SetItemState(List(), a, LVIS_SELECTED, LVIS_SELECTED);
  Pump();
  EXPECT_NE(CaptureClient(PaneWindow()).At(tile->left, tile->top + band), RGB(255, 255, 255));

  LeftClickAt(b);
  LeftClickAt(b);
  Pump();
  WaitForScanEnd();
  EXPECT_EQ(CTallyraDlgTestAccess::Path(*m_dlg), m_tree.Path(u"b"));
  EXPECT_EQ(Pane().Map().Tiles().front().folder, CTallyraDlgTestAccess::CurrentNode(*m_dlg));
  EXPECT_EQ(CTallyraDlgTestAccess::CurrentNode(*m_dlg)->name, u"b");
}

// A right click on a tile offers its row's menu: Copy path copies the row's folder.
TEST_F(DialogMapTest, ARightClickOffersTheRowMenu) {
  MakeThreeFolders();
  OpenInFront(m_tree.Root());
  Click(IDC_SHOWMAP);
  Pump();
  constexpr int kCopyPathPick = 2;  // Open, Show in Explorer, Copy path, Properties
  MenuPicker picker(kCopyPathPick);
  RightClickAt(TileCentreOnScreen(u"c"));
  EXPECT_TRUE(PumpUntil([&] { return picker.Closed(); })) << "no menu";
  EXPECT_EQ(picker.Finish(), (std::vector<std::wstring>{L"Open", L"Show in Explorer", L"Copy path", L"", L"Properties"}));
  Pump();
  EXPECT_EQ(ClipboardText(), m_tree.Path(u"c"));
  EXPECT_EQ(SelectedRow(), RowNamed(m_tree.Path(u"c")));
}

// While "Size on disk" shows, the areas are sizes on disk: a folder of many one-byte
// files outweighs one of a single larger file, which it does not by length.
TEST_F(DialogMapTest, WithSizeOnDiskShownTheAreasAreSizesOnDisk) {
  m_tree.Folder(u"many");
  for (int i = 0; i < 40; ++i) WriteFileOf(m_tree.Path(u"many/f" + std::u16string(1, char16_t(u'a' + i / 26)) + char16_t(u'a' + i % 26)), 1);
  m_tree.Folder(u"one");
  WriteFileOf(m_tree.Path(u"one/big.bin"), 60000);
  OpenInFront(m_tree.Root());
  Click(IDC_SHOWMAP);
  Pump();
  const auto area = [&](const std::u16string& name) {
    const treemap::TreeMap& map = Pane().Map();
    for (const treemap::Tile& tile : map.Tiles()) {
      if (tile.parent == 0 && map.TileName(tile) == name) return (tile.right - tile.left) * (tile.bottom - tile.top);
    }
    return 0;
  };
  EXPECT_LT(area(u"many"), area(u"one"));
  // With the column stored as shown, the scan counts sizes on disk and the map draws them.
  DestroyWindow(Main());
  m_dlg.reset();
  ASSERT_TRUE(profile::WriteString(u"Columns", u"disksize:90"));
  OpenInFront(m_tree.Root());
  WaitForScanEnd();
  Pump();
  ASSERT_TRUE(Pane().HasMap());
  const FolderNode& many = *CTallyraDlgTestAccess::CurrentNode(*m_dlg)->children.at(u"many");
  ASSERT_GT(many.totalDiskSize, 60000u) << "the disk gives no allocation sizes";
  EXPECT_GT(area(u"many"), area(u"one"));
}

// The pointer resting on a tile: its tip tells the path, the size and the share of the shown folder.
TEST_F(DialogMapTest, HoveringATileTellsItsPathSizeAndShare) {
  MakeThreeFolders();
  OpenInFront(m_tree.Root());
  Click(IDC_SHOWMAP);
  Pump();
  const POINT b = TileCentreOnScreen(u"b");
  SetCursorPos(b.x - 1, b.y);
  Pump();
  SetCursorPos(b.x, b.y);
  std::u16string tip;
  EXPECT_TRUE(PumpUntil([&] { return !(tip = ShownMapTip()).empty(); })) << "no tip";
  SetCursorPos(0, 0);
  // The file's tile lies over b's: its path is b's file.
  EXPECT_NE(tip.find(m_tree.Path(u"b/y.mp3")), std::u16string::npos) << testing::PrintToString(tip);
  EXPECT_NE(tip.find(u"300,000 bytes"), std::u16string::npos) << testing::PrintToString(tip);
  EXPECT_NE(tip.find(u"30.0 % of the shown folder"), std::u16string::npos) << testing::PrintToString(tip);
}

// The splitter dragged up makes the map taller; the choice and the height are there after closing and opening.
TEST_F(DialogMapTest, TheSplitterHeightAndTheChoiceAreKept) {
  MakeThreeFolders();
  OpenInFront(m_tree.Root());
  Click(IDC_SHOWMAP);
  Pump();
  const RECT before = InDialog(PaneWindow());
  RECT onScreen{};
  GetWindowRect(PaneWindow(), &onScreen);
  const int x = (onScreen.left + onScreen.right) / 2, y = onScreen.top + Pane().BandHeight() / 2;
  SetCursorPos(x, y);
  mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
  Pump();
  for (int step = 1; step <= 4; ++step) {
    SetCursorPos(x, y - 10 * step);
    Pump();
  }
  mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
  Pump();
  const RECT after = InDialog(PaneWindow());
  EXPECT_EQ(after.bottom, before.bottom);
  EXPECT_EQ(after.top, before.top - 40);
  EXPECT_EQ(InDialog(List()).bottom, after.top);

  DestroyWindow(Main());
  m_dlg.reset();
  OpenInFront(m_tree.Root());
  Pump();
  EXPECT_EQ(IsDlgButtonChecked(Main(), IDC_SHOWMAP), BST_CHECKED);
  ASSERT_TRUE(IsWindowVisible(PaneWindow()));
  const RECT reopened = InDialog(PaneWindow());
  EXPECT_EQ(reopened.bottom - reopened.top, after.bottom - after.top);
  EXPECT_TRUE(Pane().HasMap());
}

// Redrawing, resizing, hiding and showing leave no GDI or USER object behind.
TEST_F(DialogMapTest, RedrawsAndResizesLeakNothing) {
  MakeThreeFolders();
  OpenInFront(m_tree.Root());
  Click(IDC_SHOWMAP);
  Pump();
  RECT window{};
  GetWindowRect(Main(), &window);
  ExpectNoGuiGrowth([&] {
    for (int round = 0; round < 100; ++round) {
      SetWindowPos(Main(), nullptr, 0, 0, window.right - window.left + round % 7 * 20, window.bottom - window.top + round % 5 * 15,
                   SWP_NOMOVE | SWP_NOZORDER);
      m_dlg->UpdateTexts();  // redraws the map
      if (round % 10 == 0) {
        SendKeys({VK_CONTROL, 'M'});
        Pump();
        SendKeys({VK_CONTROL, 'M'});
      }
      Pump();
    }
  });
  EXPECT_TRUE(Pane().HasMap());
}
