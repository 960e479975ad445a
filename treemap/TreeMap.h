// The map of a folder: each subfolder and each kept file a tile whose area is
// its size, nested inside its folder's tile down to the leaves (squarified
// rows), shaded as cushions into one 32-bit picture. Where a folder's files
// were not kept, "." stands for them, unless they are all the folder holds:
// then the folder's tile is theirs. Portable: the window
// blits the picture as it is, tallyra-cli writes it as a PNG.
//
// Call sequence:
//   treemap::TreeMap map;
//   map.Draw(folder, width, height, options);   // lays out and paints
//   map.Pixels();                               // width × height, top-down rows
//   map.HitTest(x, y);                          // the tile under a pixel and its row
//   map.LabelSpots(minHeight, measure);         // where names and sizes fit
//   map.Legend();                               // the colours drawn
// The map reads the tree only in Draw and in the calls that name a tile's
// node (TileName, TileSize); the tree must not change in between (a rescan
// needs a new Draw). No recursion in the tree's depth; the same tree and
// options give the same picture.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Rect.h"
#include "model/Rows.h"

struct FolderNode;

namespace treemap {

struct Options {
  // Areas by length or by size on disk (as the list shows them).
  SizeKind sizes = SizeKind::kApparent;
  // An item whose area would be smaller than this many pixels squared is not
  // drawn: it stays in its folder's colour; a tile narrower or lower than this
  // is drawn but not divided. The window passes about 3 at 96 DPI, scaled.
  int minTileSize = 3;
  // Width of the red frame of a folder that met a problem (hasError).
  int frameWidth = 1;
};

// 0xRRGGBB of what has no type colour: folders' own leftover area (their items
// too small to draw) and the "." tile of a folder whose files were not kept.
inline constexpr uint32_t kFolderColour = 0x8C8C8C;
inline constexpr uint32_t kErrorFrameColour = 0xE00000;

// One drawn tile: 32 bytes, held in one flat vector.
struct Tile {
  static constexpr uint32_t kNone = 0xFFFFFFFF;
  static constexpr uint32_t kFolder = 0xFFFFFFFF;    // `file` of a folder's tile
  static constexpr uint32_t kOwnFiles = 0xFFFFFFFE;  // `file` of a "." tile

  // The folder of a folder's tile; the folder that holds the file or "." otherwise.
  const FolderNode* folder = nullptr;
  uint32_t parent = kNone;   // the enclosing tile's index; kNone for the shown folder's
  uint32_t file = kFolder;   // kFolder, kOwnFiles, or the file's index in folder->files
  uint32_t colour = 0;       // 0xRRGGBB the tile's own surface is drawn in
  uint16_t left = 0, top = 0, right = 0, bottom = 0;
  uint16_t depth = 0;        // 0 for the shown folder, 1 for its rows (stops at 65535)
  bool divided = false;      // its items are tiles of their own (it shows only what they leave)

  bool IsFolder() const { return file == kFolder; }
  bool IsOwnFiles() const { return file == kOwnFiles; }
  bool IsFile() const { return !IsFolder() && !IsOwnFiles(); }
  geometry::Rect Bounds() const { return {left, top, right, bottom}; }
};

static_assert(sizeof(Tile) <= 32);

// What is under a pixel.
struct Hit {
  uint32_t tile = Tile::kNone;  // the file, "." or deepest folder there; kNone outside the picture
  // The tile of the shown folder's row it belongs to (a subfolder, a file or
  // "." of the shown folder); kNone on the shown folder's own leftover area.
  uint32_t row = Tile::kNone;
};

// A place for a tile's label (its name over its size), centred in the tile.
struct LabelSpot {
  uint32_t tile = Tile::kNone;
  geometry::Rect text;  // where the measured label goes
};

// The size of a label the caller measured.
struct LabelSize {
  int width = 0;
  int height = 0;
};

// One colour of the picture's file tiles, for a legend.
struct LegendEntry {
  uint32_t colour = 0;                    // 0xRRGGBB
  std::vector<std::u16string> extensions; // ".jpg" ..., most bytes first; empty for "other"
  uint64_t bytes = 0;                     // of the drawn file tiles of this colour (saturating)
  bool other = false;                     // the grey of every type without a colour of its own
};

class TreeMap {
 public:
  // The largest picture drawn, per side.
  static constexpr int kMostSide = 16384;

  // Lays out `folder` in a picture of width × height pixels and paints it.
  // Returns false, drawing nothing, when a side is below 1 or above kMostSide.
  bool Draw(const FolderNode& folder, int width, int height, const Options& options = {});

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  // 0xFFRRGGBB per pixel, rows top-down: in memory B, G, R, 255, as a
  // 32-bit top-down DIB takes it.
  const std::vector<uint32_t>& Pixels() const { return m_pixels; }
  // The same, for a caller that draws on the picture (names on the tiles);
  // the next Draw paints it afresh.
  std::vector<uint32_t>& PixelsToDrawOn() { return m_pixels; }
  // Tile 0 is the shown folder; a tile comes after its parent, so of the tiles
  // holding a pixel the last is the deepest.
  const std::vector<Tile>& Tiles() const { return m_tiles; }

  Hit HitTest(int x, int y) const;

  // The tile's name: the folder's or file's name, "." for a folder's own files.
  std::u16string_view TileName(const Tile& tile) const;
  // The size its area stands for.
  uint64_t TileSize(const Tile& tile) const;

  // Labels for the tiles that show their own surface (not divided), largest
  // first: `measure` is asked only for tiles whose inner rectangle (2 pixels
  // in from each side) is at least `minHeight` high and wide, and a label that
  // fits there is centred in it.
  std::vector<LabelSpot> LabelSpots(int minHeight, const std::function<LabelSize(uint32_t tile)>& measure) const;

  // The colours of the drawn file tiles, most bytes first, then "other" when drawn.
  std::vector<LegendEntry> Legend() const;

  // Bytes this map holds beside the picture (for the benchmark's account).
  size_t BytesBesidePixels() const;

 private:
  int m_width = 0;
  int m_height = 0;
  SizeKind m_sizes = SizeKind::kApparent;
  std::vector<uint32_t> m_pixels;
  std::vector<Tile> m_tiles;
  std::vector<LegendEntry> m_legend;
};

}  // namespace treemap
