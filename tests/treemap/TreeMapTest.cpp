// The map of trees made in memory: areas, nesting, the minimum tile, deep
// chains, the hit test, labels, the legend and the shading.
#include "treemap/TreeMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/TypeColours.h"
#include "scan/FolderNode.h"

namespace {

using treemap::Tile;
using treemap::TreeMap;

// A tree written as the scan leaves it: sizes summed up, files kept where given.
class TreemapTree {
 public:
  TreemapTree() { m_root.name = u"/top"; }
  FolderNode& Root() { return m_root; }

  // A subfolder of `parent` with its own files' size (no kept files).
  FolderNode& Folder(FolderNode& parent, std::u16string name, uint64_t ownSize = 0) {
    auto child = std::make_unique<FolderNode>();
    child->name = std::move(name);
    child->parent = &parent;
    child->ownSize = ownSize;
    return *parent.children.Insert(std::move(child));
  }
  // Keeps `files` (name, size) as the folder's own files.
  static void Files(FolderNode& folder, const std::vector<std::pair<std::u16string, uint64_t>>& files) {
    FolderFiles::Builder builder;
    folder.ownSize = 0;
    for (const auto& [name, size] : files) {
      builder.Add(name, size, 0, 0);
      folder.ownSize += size;
    }
    folder.files = builder.Take();
  }
  // Sums the sizes up, as the scan does, without recursion.
  void SumUp() {
    std::vector<FolderNode*> order{&m_root};
    for (size_t i = 0; i < order.size(); ++i) {
      for (const auto& child : order[i]->children) order.push_back(child.second.get());
    }
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
      FolderNode& node = **it;
      node.totalSize = node.ownSize;
      for (const auto& child : node.children) node.totalSize += child.second->totalSize;
    }
  }

 private:
  FolderNode m_root;
};

double TreemapArea(const geometry::Rect& r) { return static_cast<double>(r.Width()) * r.Height(); }
double TreemapAspect(const geometry::Rect& r) {
  const double w = r.Width();
  const double h = r.Height();
  return std::max(w / h, h / w);
}

// Checks what every drawn map must hold: each tile inside its parent, areas
// in proportion to sizes within one pixel of rounding per edge, and a tile of
// its own for each item large enough to draw.
void TreemapExpectSound(const TreeMap& map, int minTile) {
  const std::vector<Tile>& tiles = map.Tiles();
  std::map<uint32_t, std::vector<uint32_t>> children;
  for (uint32_t i = 1; i < tiles.size(); ++i) {
    const Tile& tile = tiles[i];
    ASSERT_LT(tile.parent, i) << "a tile comes after its parent";
    const geometry::Rect outer = tiles[tile.parent].Bounds();
    const geometry::Rect inner = tile.Bounds();
    EXPECT_GT(TreemapArea(inner), 0) << "tile " << i;
    EXPECT_TRUE(inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
                inner.bottom <= outer.bottom)
        << "tile " << i << " " << inner << " outside its parent " << outer;
    children[tile.parent].push_back(i);
  }
  for (const auto& [parent, kids] : children) {
    const Tile& folder = tiles[parent];
    const double parentArea = TreemapArea(folder.Bounds());
    const double total = static_cast<double>(map.TileSize(folder));
    size_t drawable = 0;
    if (folder.folder->files.empty()) {
      drawable += folder.folder->ownSize * parentArea / total >= minTile * minTile;
    }
    for (size_t f = 0; f < folder.folder->files.size(); ++f) {
      drawable += folder.folder->files[f].size * parentArea / total >= minTile * minTile;
    }
    for (const auto& child : folder.folder->children) {
      drawable += child.second->totalSize * parentArea / total >= minTile * minTile;
    }
    EXPECT_EQ(kids.size(), drawable) << "tiles of " << std::string(map.TileName(folder).begin(), map.TileName(folder).end());
    for (const uint32_t k : kids) {
      const geometry::Rect r = tiles[k].Bounds();
      const double ideal = parentArea * static_cast<double>(map.TileSize(tiles[k])) / total;
      EXPECT_NEAR(TreemapArea(r), ideal, r.Width() + r.Height() + 1) << "tile " << k << " " << r;
    }
  }
}

// One folder's items: a subfolder per size (with no files of its own).
void TreemapFill(TreemapTree& tree, FolderNode& folder, const std::vector<uint64_t>& sizes) {
  for (size_t i = 0; i < sizes.size(); ++i) {
    // Appended, not u"d" + ...: GCC 12 takes that for an overlapping copy in Release builds.
    std::u16string name(1, u'd');
    name += static_cast<char16_t>(u'a' + i % 26);
    name.append(i / 26, u'z');
    tree.Folder(folder, name, sizes[i]);
  }
}

}  // namespace

// A table of trees: sound everywhere, and the squarified tiles of each divided
// folder nearer to squares than slice-and-dice of the same items (strips
// across the longer side, each its share wide).
TEST(TreemapLayout, SoundAndSquarerThanSliceAndDice) {
  const struct {
    const char* name;
    std::vector<uint64_t> top;
    std::vector<uint64_t> nested;  // laid out again inside the largest top folder
    int width, height;
  } cases[] = {
      {"even", {10, 10, 10, 10, 10, 10, 10, 10}, {1, 1, 1, 1}, 800, 500},
      {"falling", {100, 60, 40, 30, 20, 15, 10, 8, 5, 3, 2, 1}, {40, 30, 20, 10}, 1600, 1000},
      {"one large many small", {1000, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20}, {5, 5, 90}, 640, 480},
      {"tall picture", {7, 6, 5, 4, 3, 2, 1}, {3, 3, 3, 1}, 200, 900},
      {"powers of two", {1 << 12, 1 << 11, 1 << 10, 1 << 9, 1 << 8, 1 << 7, 1 << 6, 1 << 5}, {1, 2, 4, 8, 16}, 1000, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TreemapTree tree;
    TreemapFill(tree, tree.Root(), c.top);
    FolderNode* largest = nullptr;
    for (const auto& child : tree.Root().children) {
      if (!largest || child.second->ownSize > largest->ownSize) largest = child.second.get();
    }
    const uint64_t ownOfLargest = largest->ownSize;
    largest->ownSize = 0;
    std::vector<uint64_t> nested = c.nested;
    uint64_t sum = 0;
    for (uint64_t n : nested) sum += n;
    for (uint64_t& n : nested) n = n * ownOfLargest / sum;
    TreemapFill(tree, *largest, nested);
    tree.SumUp();

    TreeMap map;
    ASSERT_TRUE(map.Draw(tree.Root(), c.width, c.height, {SizeKind::kApparent, 1, 1}));
    TreemapExpectSound(map, 1);

    std::map<uint32_t, std::vector<uint32_t>> children;
    for (uint32_t i = 1; i < map.Tiles().size(); ++i) children[map.Tiles()[i].parent].push_back(i);
    for (const auto& [parent, kids] : children) {
      if (kids.size() < 3) continue;
      const geometry::Rect outer = map.Tiles()[parent].Bounds();
      const double longer = std::max(outer.Width(), outer.Height());
      const double shorter = std::min(outer.Width(), outer.Height());
      const double total = static_cast<double>(map.TileSize(map.Tiles()[parent]));
      double squarified = 0;
      double sliced = 0;
      double worstSquarified = 0;
      double worstSliced = 0;
      for (const uint32_t k : kids) {
        const double strip = longer * static_cast<double>(map.TileSize(map.Tiles()[k])) / total;
        const double slice = std::max(strip / shorter, shorter / strip);
        const double square = TreemapAspect(map.Tiles()[k].Bounds());
        sliced += slice;
        squarified += square;
        worstSliced = std::max(worstSliced, slice);
        worstSquarified = std::max(worstSquarified, square);
      }
      EXPECT_LT(squarified, sliced) << "tile " << parent;
      EXPECT_LE(worstSquarified, worstSliced) << "tile " << parent;
    }
  }
}

// 50, 30 and 20 % of the picture for three folders, each in its folder colour
// with a cushion: brightest towards the middle of the tile, darker at its edges.
TEST(TreemapLayout, ThreeFoldersTakeTheirShares) {
  TreemapTree tree;
  TreemapFill(tree, tree.Root(), {500, 300, 200});
  tree.SumUp();
  TreeMap map;
  ASSERT_TRUE(map.Draw(tree.Root(), 1600, 1000));
  ASSERT_EQ(map.Tiles().size(), 4u);
  std::map<uint64_t, double> shares;
  for (size_t i = 1; i < 4; ++i) shares[map.TileSize(map.Tiles()[i])] = TreemapArea(map.Tiles()[i].Bounds()) / 1.6e6;
  EXPECT_NEAR(shares[500], 0.5, 0.002);
  EXPECT_NEAR(shares[300], 0.3, 0.002);
  EXPECT_NEAR(shares[200], 0.2, 0.002);
  for (size_t i = 1; i < 4; ++i) {
    const geometry::Rect r = map.Tiles()[i].Bounds();
    const auto red = [&](int x, int y) { return (map.Pixels()[static_cast<size_t>(y) * 1600 + x] >> 16) & 0xFF; };
    const uint32_t middle = red((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    EXPECT_GT(middle, red(r.right - 1, r.bottom - 1) + 40) << r;
    EXPECT_NEAR(middle, (treemap::kFolderColour >> 16) & 0xFF, 40) << r;
  }
  for (const uint32_t pixel : map.Pixels()) ASSERT_EQ(pixel >> 24, 0xFFu);
}

// Ten thousand folders each inside the one before: no stack to overflow; each
// tile as large as its parent; the deepest is what a click meets.
TEST(TreemapLayout, TenThousandLevelChain) {
  TreemapTree tree;
  FolderNode* node = &tree.Root();
  for (int level = 0; level < 10000; ++level) node = &tree.Folder(*node, u"n");
  node->ownSize = 4096;
  tree.SumUp();
  TreeMap map;
  ASSERT_TRUE(map.Draw(tree.Root(), 300, 200));
  ASSERT_EQ(map.Tiles().size(), 10001u);
  const treemap::Hit hit = map.HitTest(150, 100);
  EXPECT_EQ(hit.tile, 10000u);
  EXPECT_EQ(map.TileSize(map.Tiles()[hit.tile]), 4096u);
  EXPECT_EQ(hit.row, 1u);
  EXPECT_EQ(map.Tiles().back().Bounds(), (geometry::Rect{0, 0, 300, 200}));
}

// Nothing to draw, and sizes at the ends of the range.
TEST(TreemapLayout, EmptyFolderAndExtremeSizes) {
  TreemapTree empty;
  TreeMap map;
  ASSERT_TRUE(map.Draw(empty.Root(), 64, 48));
  EXPECT_EQ(map.Tiles().size(), 1u);
  EXPECT_FALSE(map.Tiles()[0].divided);
  EXPECT_EQ(map.HitTest(10, 10).tile, 0u);
  EXPECT_EQ(map.HitTest(10, 10).row, Tile::kNone);
  EXPECT_EQ(map.HitTest(64, 10).tile, Tile::kNone);
  EXPECT_EQ(map.HitTest(-1, 10).tile, Tile::kNone);
  for (const uint32_t pixel : map.Pixels()) ASSERT_NE(pixel, 0xFF000000u);

  TreemapTree huge;
  TreemapFill(huge, huge.Root(), {uint64_t{1} << 63, 0, uint64_t{1} << 63});
  huge.Root().totalSize = UINT64_MAX;  // the scan's sum stops there
  huge.Root().saturated = true;
  for (const auto& child : huge.Root().children) child.second->totalSize = child.second->ownSize;
  ASSERT_TRUE(map.Draw(huge.Root(), 100, 50));
  ASSERT_EQ(map.Tiles().size(), 3u);  // the folder of size 0 has none
  EXPECT_EQ(TreemapArea(map.Tiles()[1].Bounds()), 2500);
  EXPECT_EQ(TreemapArea(map.Tiles()[2].Bounds()), 2500);

  EXPECT_FALSE(map.Draw(huge.Root(), 0, 50));
  EXPECT_FALSE(map.Draw(huge.Root(), 50, TreeMap::kMostSide + 1));
}

// A folder of a million files that are each far below a pixel: only what is
// large enough becomes a tile; the rest is the folder's colour, not black.
TEST(TreemapLayout, ItemsBelowTheMinimumStayInTheFoldersColour) {
  TreemapTree tree;
  FolderNode& many = tree.Folder(tree.Root(), u"many");
  std::vector<std::pair<std::u16string, uint64_t>> files{{u"big.iso", 200'000}};
  for (int i = 0; i < 200'000; ++i) files.emplace_back(u"f", 1);
  TreemapTree::Files(many, files);
  tree.Folder(tree.Root(), u"other", 200'000);
  tree.SumUp();
  TreeMap map;
  ASSERT_TRUE(map.Draw(tree.Root(), 400, 300, {SizeKind::kApparent, 3, 1}));
  TreemapExpectSound(map, 3);
  ASSERT_EQ(map.Tiles().size(), 4u);  // top, many, other, big.iso
  for (const uint32_t pixel : map.Pixels()) ASSERT_NE(pixel, 0xFF000000u);
  // Half of "many" is its small files: left on its own surface, in its colour.
  uint32_t manyIndex = 0;
  while (map.TileName(map.Tiles()[manyIndex]) != u"many") ++manyIndex;
  const geometry::Rect r = map.Tiles()[manyIndex].Bounds();
  double own = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) own += map.HitTest(x, y).tile == manyIndex;
  }
  EXPECT_NEAR(own, TreemapArea(r) / 2, r.Width() + r.Height());
}

// Every drawn tile's centre, when no tile inside covers it, is that tile; its
// row is the shown folder's item it lies in.
TEST(TreemapHitTest, EveryTilesCentre) {
  TreemapTree tree;
  FolderNode& a = tree.Folder(tree.Root(), u"a", 700);
  FolderNode& b = tree.Folder(a, u"b");
  TreemapTree::Files(b, {{u"x.jpg", 4000}, {u"y.mp3", 3000}, {u"z", 500}});
  tree.Folder(b, u"c", 1200);
  TreemapTree::Files(tree.Root(), {{u"top.pdf", 5000}, {u"top.txt", 100}});
  tree.Folder(tree.Root(), u"d", 2500);
  tree.SumUp();
  TreeMap map;
  ASSERT_TRUE(map.Draw(tree.Root(), 640, 400));
  const std::vector<Tile>& tiles = map.Tiles();
  int leaves = 0;
  for (uint32_t i = 1; i < tiles.size(); ++i) {
    if (tiles[i].divided) continue;
    ++leaves;
    const geometry::Rect r = tiles[i].Bounds();
    const treemap::Hit hit = map.HitTest((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    EXPECT_EQ(hit.tile, i) << r;
    uint32_t row = i;
    while (tiles[row].parent != 0) row = tiles[row].parent;
    EXPECT_EQ(hit.row, row);
    EXPECT_EQ(tiles[hit.row].depth, 1);
  }
  EXPECT_EQ(leaves, 8);  // top.pdf top.txt, a's ".", x.jpg y.mp3 z, c, d
}

// The same tree built in another order draws the same picture.
TEST(TreemapLayout, SamePictureWhateverTheOrderOfTheChildren) {
  const auto draw = [](bool reversed) {
    TreemapTree tree;
    std::vector<std::u16string> names;
    for (int i = 0; i < 300; ++i) {
      std::u16string name(1, u'n');
      name += static_cast<char16_t>(u'a' + i % 26);
      name.append(static_cast<size_t>(i / 26), u'q');
      names.push_back(std::move(name));
    }
    if (reversed) std::reverse(names.begin(), names.end());
    for (const std::u16string& name : names) tree.Folder(tree.Root(), name, 100 + (name.size() % 3) * 7);  // many ties
    tree.SumUp();
    TreeMap map;
    EXPECT_TRUE(map.Draw(tree.Root(), 500, 400));
    return map.Pixels();
  };
  EXPECT_TRUE(draw(false) == draw(true));
}

// Types keep the file-types view's colours; "." is grey; a folder that met a
// problem has a red frame; the legend lists the colours drawn, most bytes first.
TEST(TreemapColours, TypesLegendAndErrorFrame) {
  TreemapTree tree;
  TreemapTree::Files(tree.Root(), {{u"a.JPG", 3000}, {u"b.png", 1000}, {u"c.mp3", 2500}, {u"d.xyz", 800}, {u"e", 700}});
  FolderNode& bad = tree.Folder(tree.Root(), u"bad", 2000);
  bad.hasError = true;
  tree.SumUp();
  TreeMap map;
  ASSERT_TRUE(map.Draw(tree.Root(), 500, 300, {SizeKind::kApparent, 3, 2}));
  std::map<std::u16string, uint32_t> colours;
  uint32_t badTile = Tile::kNone;
  for (uint32_t i = 0; i < map.Tiles().size(); ++i) {
    colours[std::u16string(map.TileName(map.Tiles()[i]))] = map.Tiles()[i].colour;
    if (map.TileName(map.Tiles()[i]) == u"bad") badTile = i;
  }
  EXPECT_EQ(colours[u"a.JPG"], model::TypeColour(u".jpg"));
  EXPECT_EQ(colours[u"b.png"], model::TypeColour(u".png"));
  EXPECT_EQ(colours[u"c.mp3"], model::TypeColour(u".mp3"));
  EXPECT_EQ(colours[u"d.xyz"], model::kOtherTypeColour);
  EXPECT_EQ(colours[u"bad"], treemap::kFolderColour);  // its own files, not kept, all it holds
  ASSERT_NE(badTile, Tile::kNone);
  const geometry::Rect r = map.Tiles()[badTile].Bounds();
  for (const auto& [x, y] : {std::pair{r.left, r.top + r.Height() / 2}, std::pair{r.left + 1, r.top + 5},
                             std::pair{r.right - 1, r.bottom - 2}, std::pair{r.left + r.Width() / 2, r.bottom - 1}}) {
    EXPECT_EQ(map.Pixels()[static_cast<size_t>(y) * 500 + x], 0xFF000000u | treemap::kErrorFrameColour) << x << "," << y;
  }
  EXPECT_NE(map.Pixels()[static_cast<size_t>(r.top + 3) * 500 + r.left + 3] & 0xFFFFFF, treemap::kErrorFrameColour);

  const std::vector<treemap::LegendEntry> legend = map.Legend();
  ASSERT_EQ(legend.size(), 3u);
  EXPECT_EQ(legend[0].colour, model::TypeColour(u".jpg"));
  EXPECT_EQ(legend[0].extensions, (std::vector<std::u16string>{u".jpg", u".png"}));
  EXPECT_EQ(legend[0].bytes, 4000u);
  EXPECT_EQ(legend[1].colour, model::TypeColour(u".mp3"));
  EXPECT_TRUE(legend[2].other);
  EXPECT_EQ(legend[2].colour, model::kOtherTypeColour);
  EXPECT_EQ(legend[2].bytes, 800u + 700u);
}

// Labels go on tiles that show their own surface, centred, when the measured
// text fits; tiles too small are never measured.
TEST(TreemapLabels, CentredWhereTheLabelFits) {
  TreemapTree tree;
  TreemapFill(tree, tree.Root(), {6000, 3000, 10});
  FolderNode& split = tree.Folder(tree.Root(), u"split");
  tree.Folder(split, u"s1", 500);
  tree.Folder(split, u"s2", 500);
  tree.SumUp();
  TreeMap map;
  ASSERT_TRUE(map.Draw(tree.Root(), 400, 300));
  std::vector<uint32_t> measured;
  const std::vector<treemap::LabelSpot> spots = map.LabelSpots(20, [&](uint32_t tile) {
    measured.push_back(tile);
    const bool wide = map.TileName(map.Tiles()[tile]) == u"da";  // the largest: a label too wide for any tile
    return treemap::LabelSize{wide ? 1000 : 50, 30};
  });
  for (const uint32_t tile : measured) {
    const Tile& t = map.Tiles()[tile];
    EXPECT_FALSE(t.divided);
    EXPECT_GE(t.Bounds().Height() - 4, 20);
    EXPECT_NE(map.TileSize(t), 10u) << "the tile of 10 bytes is too small to measure";
  }
  ASSERT_FALSE(spots.empty());
  for (const treemap::LabelSpot& spot : spots) {
    const geometry::Rect r = map.Tiles()[spot.tile].Bounds();
    EXPECT_NE(map.TileName(map.Tiles()[spot.tile]), u"da");
    EXPECT_EQ(spot.text.Width(), 50);
    EXPECT_EQ(spot.text.Height(), 30);
    EXPECT_LE(std::abs((spot.text.left + spot.text.right) - (r.left + r.right)), 1);
    EXPECT_LE(std::abs((spot.text.top + spot.text.bottom) - (r.top + r.bottom)), 1);
  }
  // Largest first.
  for (size_t i = 1; i < spots.size(); ++i) {
    EXPECT_GE(TreemapArea(map.Tiles()[spots[i - 1].tile].Bounds()), TreemapArea(map.Tiles()[spots[i].tile].Bounds()));
  }
}

// Areas by size on disk when asked, by length otherwise: kept files, "." and
// folders each read the figure of the kind asked for.
TEST(TreemapLayout, AreasByLengthOrOnDisk) {
  TreemapTree tree;
  FolderNode& kept = tree.Folder(tree.Root(), u"kept");
  FolderFiles::Builder builder;
  builder.Add(u"sparse.img", 3000, 1000, 0);  // long, few blocks
  builder.Add(u"dense.bin", 1000, 3000, 0);
  kept.files = builder.Take();
  kept.ownSize = 4000;
  kept.ownDiskSize = 4000;
  FolderNode& own = tree.Folder(tree.Root(), u"own", 4000);
  own.ownDiskSize = 12000;
  tree.SumUp();
  for (FolderNode* node : {&kept, &own}) node->totalDiskSize = node->ownDiskSize;
  tree.Root().totalDiskSize = 16000;

  TreeMap map;
  const struct {
    SizeKind sizes;
    double keptShare, sparseShare;
  } cases[] = {{SizeKind::kApparent, 0.5, 0.375}, {SizeKind::kOnDisk, 0.25, 0.0625}};
  for (const auto& c : cases) {
    ASSERT_TRUE(map.Draw(tree.Root(), 800, 400, {c.sizes, 3, 1}));
    std::map<std::u16string, double> shares;
    for (const Tile& tile : map.Tiles()) shares[std::u16string(map.TileName(tile))] = TreemapArea(tile.Bounds()) / 320000;
    EXPECT_NEAR(shares[u"kept"], c.keptShare, 0.005);
    EXPECT_NEAR(shares[u"own"], 1 - c.keptShare, 0.005);
    EXPECT_NEAR(shares[u"sparse.img"], c.sparseShare, 0.005);
  }
}
