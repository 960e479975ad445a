// The tree is walked with an explicit stack of tiles still to divide, never by
// recursion; each pixel is painted once, by the tile whose surface shows there
// (a leaf, or a divided folder's leftover), so the cost follows the pixels and
// the drawn tiles, not the tree.
#include "treemap/TreeMap.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "core/Saturating.h"
#include "core/Text.h"
#include "model/FileViews.h"
#include "model/TypeColours.h"
#include "scan/FolderNode.h"
#include "treemap/Cushion.h"
#include "treemap/Squarify.h"

namespace treemap {
namespace {

// One thing a folder's tile is divided into, while its folder is laid out.
struct Item {
  double weight;
  const FolderNode* child;  // a subfolder; null for a file, "." or the rest
  uint32_t file;            // as Tile::file; kRest for what is too small to draw
  static constexpr uint32_t kRest = 0xFFFFFFFD;
};

// A tile to divide or paint, with its surface (its own ridge included).
struct Pending {
  uint32_t tile;
  Cushion surface;
  float nextRidge;  // the height of its items' ridges
};

uint64_t FolderSize(const FolderNode& folder, SizeKind sizes) {
  return sizes == SizeKind::kOnDisk ? folder.totalDiskSize : folder.totalSize;
}
uint64_t OwnFilesSize(const FolderNode& folder, SizeKind sizes) {
  return sizes == SizeKind::kOnDisk ? folder.ownDiskSize : folder.ownSize;
}
uint64_t FileSize(const KeptFile& file, SizeKind sizes) { return sizes == SizeKind::kOnDisk ? file.allocated : file.size; }

uint16_t Coordinate(double value) { return static_cast<uint16_t>(std::lround(value)); }

// Gathers the items of `node` (its subfolders, and its kept files or else "."
// for its own files) whose share of it is at least `smallestShare`, and
// returns the sum of the others: what would be smaller than the smallest tile
// goes into one rest, left in the folder's colour, so a folder of a million
// small files costs its pixels and only what is drawn is sorted. The folder's
// own total sets the share, so each item is read once (each child is a cache
// miss on a large tree); the layout divides by what they do add up to.
double GatherItems(const FolderNode& node, SizeKind sizes, double smallestShare, std::vector<Item>& items) {
  const double smallest = static_cast<double>(FolderSize(node, sizes)) * smallestShare;
  double rest = 0;
  const auto add = [&](uint64_t size, const FolderNode* child, uint32_t file) {
    const double weight = static_cast<double>(size);
    if (weight <= 0) return;
    if (weight < smallest) {
      rest += weight;
    } else {
      items.push_back({weight, child, file});
    }
  };
  for (const auto& child : node.children) add(FolderSize(*child.second, sizes), child.second.get(), Tile::kFolder);
  for (size_t i = 0; i < node.files.size(); ++i) add(FileSize(node.files[i], sizes), nullptr, static_cast<uint32_t>(i));
  if (node.files.empty()) add(OwnFilesSize(node, sizes), nullptr, Tile::kOwnFiles);
  return rest;
}

// Larger first; among equals subfolders, then files, then "." and the rest,
// each by name, so the layout does not follow the hash order of the children.
struct ItemOrder {
  bool operator()(const Item& a, const Item& b) const {
    if (a.weight != b.weight) return a.weight > b.weight;
    const int rankA = Rank(a);
    const int rankB = Rank(b);
    if (rankA != rankB) return rankA < rankB;
    if (rankA == 0) return a.child->name < b.child->name;
    if (rankA == 1) return folder->files[a.file].name < folder->files[b.file].name;
    return false;
  }
  static int Rank(const Item& item) {
    if (item.child) return 0;
    if (item.file == Tile::kOwnFiles) return 2;
    return item.file == Item::kRest ? 3 : 1;
  }
  const FolderNode* folder;
};

// The colour of each extension drawn and the bytes of its drawn files.
class TypeTally {
 public:
  uint32_t ColourOf(std::u16string_view fileName, uint64_t bytes) {
    const std::u16string_view extension = model::ExtensionOf(fileName);
    m_key.assign(extension);
    for (char16_t& c : m_key) c = text::AsciiLower(c);
    auto found = m_types.find(m_key);
    if (found == m_types.end()) found = m_types.emplace(m_key, Type{model::TypeColour(m_key), 0}).first;
    AddSaturating(found->second.bytes, bytes);
    return found->second.colour;
  }
  // A drawn tile of the grey of "other" that is no file.
  void AddOther(uint64_t bytes) {
    AddSaturating(m_otherBytes, bytes);
    m_drawnOther = true;
  }

  std::vector<LegendEntry> Legend() const {
    std::vector<std::pair<std::u16string, Type>> types(m_types.begin(), m_types.end());
    std::sort(types.begin(), types.end(), [](const auto& a, const auto& b) {
      return a.second.bytes != b.second.bytes ? a.second.bytes > b.second.bytes : a.first < b.first;
    });
    std::vector<LegendEntry> legend;
    LegendEntry other{model::kOtherTypeColour, {}, m_otherBytes, true};
    bool otherDrawn = m_drawnOther;
    for (const auto& [extension, type] : types) {
      if (type.colour == model::kOtherTypeColour) {
        AddSaturating(other.bytes, type.bytes);
        otherDrawn = true;
        continue;
      }
      auto entry = std::find_if(legend.begin(), legend.end(),
                                [&](const LegendEntry& e) { return e.colour == type.colour; });
      if (entry == legend.end()) entry = legend.insert(legend.end(), LegendEntry{type.colour, {}, 0, false});
      entry->extensions.push_back(extension);
      AddSaturating(entry->bytes, type.bytes);
    }
    std::stable_sort(legend.begin(), legend.end(),
                     [](const LegendEntry& a, const LegendEntry& b) { return a.bytes > b.bytes; });
    if (otherDrawn) legend.push_back(std::move(other));
    return legend;
  }

 private:
  struct Type {
    uint32_t colour;
    uint64_t bytes;
  };
  std::unordered_map<std::u16string, Type> m_types;
  std::u16string m_key;
  uint64_t m_otherBytes = 0;
  bool m_drawnOther = false;
};

}  // namespace

bool TreeMap::Draw(const FolderNode& folder, int width, int height, const Options& options) {
  if (width < 1 || height < 1 || width > kMostSide || height > kMostSide) return false;
  m_width = width;
  m_height = height;
  m_sizes = options.sizes;
  m_pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFF000000u | kFolderColour);
  m_tiles.clear();
  const int minSide = std::max(options.minTileSize, 1);
  const double minArea = static_cast<double>(minSide) * minSide;
  uint32_t* const pixels = m_pixels.data();

  TypeTally tally;
  Tile top;
  top.folder = &folder;
  top.colour = kFolderColour;
  top.right = static_cast<uint16_t>(width);
  top.bottom = static_cast<uint16_t>(height);
  m_tiles.push_back(top);
  // The shown folder's own surface is flat: a ridge across the whole picture
  // would only darken its lower right half. Its rows carry the first ridges.
  std::vector<Pending> stack{{0, Cushion{}, kRidgeHeight}};
  std::vector<Item> items;
  std::vector<double> weights;
  std::vector<FloatRect> rects;

  while (!stack.empty()) {
    const Pending pending = stack.back();
    stack.pop_back();
    const Tile tile = m_tiles[pending.tile];
    const geometry::Rect bounds = tile.Bounds();

    items.clear();
    double rest = 0;
    if (tile.IsFolder() && bounds.Width() >= minSide && bounds.Height() >= minSide) {
      rest = GatherItems(*tile.folder, m_sizes, minArea / (static_cast<double>(bounds.Width()) * bounds.Height()), items);
    }
    // A folder with nothing large enough to draw, or that holds nothing but its
    // own files (not kept), is one tile: its own.
    const bool onlyOwnFiles = rest == 0 && items.size() == 1 && items[0].file == Tile::kOwnFiles;
    if (items.empty() || onlyOwnFiles) {
      PaintCushion(pixels, width, bounds, pending.surface, tile.colour);
      continue;
    }
    if (rest > 0) items.push_back({rest, nullptr, Item::kRest});
    std::sort(items.begin(), items.end(), ItemOrder{tile.folder});
    weights.resize(items.size());
    rects.resize(items.size());
    for (size_t i = 0; i < items.size(); ++i) weights[i] = items[i].weight;
    Squarify(weights, {static_cast<double>(bounds.left), static_cast<double>(bounds.top),
                       static_cast<double>(bounds.right), static_cast<double>(bounds.bottom)},
             rects);
    m_tiles[pending.tile].divided = true;

    const size_t firstNew = stack.size();
    for (size_t i = 0; i < items.size(); ++i) {
      const Item& item = items[i];
      Tile made;
      made.folder = item.child ? item.child : tile.folder;
      made.parent = pending.tile;
      made.file = item.child ? Tile::kFolder : item.file;
      made.left = Coordinate(rects[i].left);
      made.top = Coordinate(rects[i].top);
      made.right = Coordinate(rects[i].right);
      made.bottom = Coordinate(rects[i].bottom);
      made.depth = static_cast<uint16_t>(std::min<int>(tile.depth + 1, 0xFFFF));
      const geometry::Rect placed = made.Bounds();
      if (item.file == Item::kRest || placed.Width() <= 0 || placed.Height() <= 0) {
        // Left in the folder's own colour, on the folder's surface.
        if (placed.Width() > 0 && placed.Height() > 0) PaintCushion(pixels, width, placed, pending.surface, tile.colour);
        continue;
      }
      if (made.IsFolder()) {
        made.colour = kFolderColour;
      } else if (made.IsOwnFiles()) {
        made.colour = model::kOtherTypeColour;
        tally.AddOther(OwnFilesSize(*tile.folder, m_sizes));
      } else {
        const KeptFile file = tile.folder->files[item.file];
        made.colour = tally.ColourOf(file.name, FileSize(file, m_sizes));
      }
      stack.push_back({static_cast<uint32_t>(m_tiles.size()), AddRidge(pending.surface, placed, pending.nextRidge),
                       pending.nextRidge * kRidgeShrink});
      m_tiles.push_back(made);
    }
    // The first item on top of the stack, so the largest is divided first.
    std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(firstNew), stack.end());
  }

  // Red frames last, so no tile inside covers them.
  for (const Tile& tile : m_tiles) {
    if (tile.depth >= 1 && tile.IsFolder() && tile.folder->hasError) {
      PaintFrame(pixels, width, tile.Bounds(), std::max(options.frameWidth, 1), kErrorFrameColour);
    }
  }
  m_legend = tally.Legend();
  m_tiles.shrink_to_fit();  // what the map keeps: 32 bytes per tile
  return true;
}

Hit TreeMap::HitTest(int x, int y) const {
  Hit hit;
  if (x < 0 || y < 0 || x >= m_width || y >= m_height || m_tiles.empty()) return hit;
  // The last tile holding the point is the deepest: every tile comes after its parent.
  for (size_t i = m_tiles.size(); i-- > 0;) {
    const Tile& tile = m_tiles[i];
    if (x >= tile.left && x < tile.right && y >= tile.top && y < tile.bottom) {
      hit.tile = static_cast<uint32_t>(i);
      break;
    }
  }
  uint32_t row = hit.tile;
  while (row != Tile::kNone && m_tiles[row].depth > 1) row = m_tiles[row].parent;
  if (row != Tile::kNone && m_tiles[row].depth == 1) hit.row = row;
  return hit;
}

std::u16string_view TreeMap::TileName(const Tile& tile) const {
  if (tile.IsFolder()) return tile.folder->name;
  if (tile.IsOwnFiles()) return u".";
  return tile.folder->files[tile.file].name;
}

uint64_t TreeMap::TileSize(const Tile& tile) const {
  if (tile.IsFolder()) return FolderSize(*tile.folder, m_sizes);
  if (tile.IsOwnFiles()) return OwnFilesSize(*tile.folder, m_sizes);
  return FileSize(tile.folder->files[tile.file], m_sizes);
}

std::vector<LabelSpot> TreeMap::LabelSpots(int minHeight,
                                           const std::function<LabelSize(uint32_t tile)>& measure) const {
  constexpr int kInset = 2;
  std::vector<uint32_t> candidates;
  for (uint32_t i = 0; i < m_tiles.size(); ++i) {
    const geometry::Rect b = m_tiles[i].Bounds();
    if (!m_tiles[i].divided && b.Width() - 2 * kInset >= minHeight && b.Height() - 2 * kInset >= minHeight) {
      candidates.push_back(i);
    }
  }
  const auto area = [this](uint32_t i) {
    const geometry::Rect b = m_tiles[i].Bounds();
    return static_cast<int64_t>(b.Width()) * b.Height();
  };
  std::stable_sort(candidates.begin(), candidates.end(), [&](uint32_t a, uint32_t b) { return area(a) > area(b); });
  std::vector<LabelSpot> spots;
  for (const uint32_t i : candidates) {
    const geometry::Rect b = m_tiles[i].Bounds();
    const geometry::Rect inner{b.left + kInset, b.top + kInset, b.right - kInset, b.bottom - kInset};
    const LabelSize size = measure(i);
    if (size.width <= 0 || size.height <= 0 || size.width > inner.Width() || size.height > inner.Height()) continue;
    const int left = inner.left + (inner.Width() - size.width) / 2;
    const int top = inner.top + (inner.Height() - size.height) / 2;
    spots.push_back({i, {left, top, left + size.width, top + size.height}});
  }
  return spots;
}

std::vector<LegendEntry> TreeMap::Legend() const { return m_legend; }

size_t TreeMap::BytesBesidePixels() const {
  size_t bytes = m_tiles.capacity() * sizeof(Tile);
  for (const LegendEntry& entry : m_legend) {
    bytes += sizeof(LegendEntry);
    for (const std::u16string& extension : entry.extensions) bytes += sizeof(extension) + extension.capacity() * 2;
  }
  return bytes;
}

}  // namespace treemap
