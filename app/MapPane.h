// The map pane under the results list: the shown folder's map (treemap/TreeMap)
// drawn once into a DIB section with the names and sizes on the tiles that hold
// them, and blitted on every paint. Its top band is the splitter between list
// and map: dragging it asks the owner for another height. The mouse's tiles go
// to the owner as hits; the owner says which tile is outlined.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "treemap/TreeMap.h"
#include "win/Handles.h"
#include "win/ToolTipCtrl.h"
#include "win/Wnd.h"

struct FolderNode;

class CMapPane : public CWnd {
 public:
  struct Events {
    std::function<void(const treemap::Hit&)> click;
    std::function<void(const treemap::Hit&)> doubleClick;
    std::function<void(const treemap::Hit&, POINT screen)> rightClick;
    // The tip of the tile under the mouse; empty for none.
    std::function<std::u16string(const treemap::Hit&)> tip;
    // A tile's label (its name over its size); empty for none.
    std::function<std::u16string(uint32_t tile)> label;
    // The splitter dragged: the pane's height (band included) the user asks for.
    std::function<void(int height)> dragHeight;
  };

  // A hidden child of `parent`.
  bool Create(HWND parent, UINT id, Events events);

  // Draws `folder` at the pane's size (and again at every size), or nothing for null.
  // The folder must stay unchanged until the next Show or Clear.
  void Show(const FolderNode* folder, const treemap::Options& options, HFONT labelFont);
  void Clear() { Show(nullptr, {}, nullptr); }
  // The tile outlined (the selected row's); Tile::kNone for none.
  void Outline(uint32_t tile);

  const treemap::TreeMap& Map() const { return m_map; }
  bool HasMap() const { return m_folder != nullptr && m_map.Width() > 0; }
  // The splitter band at the pane's top, in pixels.
  int BandHeight() const { return m_band; }
  // The hit at a point of the pane's client area.
  treemap::Hit HitAt(POINT client) const;

 protected:
  win::Answer OnWindowMessage(const win::Message& message) override;

 private:
  // Lays out and paints the picture for the present client size into the DIB.
  void Redraw();
  void DrawLabels(HDC dc);
  void OnPaint();
  void OnMouseMove(POINT point);
  bool InBand(POINT point) const { return point.y < BandHeight(); }

  Events m_events;
  int m_band = 5;  // the splitter band's height, for the screen's DPI at creation
  const FolderNode* m_folder = nullptr;
  treemap::Options m_options;
  HFONT m_labelFont = nullptr;  // the list's; borrowed
  treemap::TreeMap m_map;
  CScopedDC m_memoryDC;
  CScopedBitmap m_dib;
  CSelectObject m_dibSelected;  // after the DC and the bitmap: selected out before they go
  uint32_t m_outlined = treemap::Tile::kNone;
  // Dragging the splitter: the pane's bottom in the parent's client coordinates.
  bool m_dragging = false;
  int m_dragBottom = 0;
  int m_dragGrip = 0;  // where in the band it was gripped
  CToolTipCtrl m_tip;
  uint32_t m_tipTile = treemap::Tile::kNone;
  std::wstring m_tipText;
  bool m_tracking = false;  // TrackMouseEvent asked for WM_MOUSELEAVE
};
