// The largest files, the file types and sizes in units, on trees scanned from real folders.
#include "model/FileViews.h"
#include "model/FileRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Text.h"
#include "model/Rows.h"
#include "model/SizeUnits.h"
#include "model/TypeColours.h"
#include "model/TreeExport.h"
#include "scan/FolderNode.h"
#include "tests/support/MemoryDirectorySearch.h"
#include "tests/support/TempTree.h"

namespace {

// Three folders deep; sizes with ties (two of 300) and extensions in mixed case.
struct Fixture {
  Fixture() {
    tree.Folder(u"a/b");
    tree.Folder(u"c");
    const struct {
      const char16_t* path;
      uint64_t size;
    } files[] = {
        {u"top.JPG", 500},    {u"a/x.jpg", 300}, {u"a/b/y.Jpg", 300}, {u"a/b/readme", 40},
        {u"c/.profile", 7},   {u"c/z.tar.gz", 1000}, {u"c/LICENSE", 2}, {u"c/w.\u00c4B", 9}, {u"a/v.\u00e4b", 1},
    };
    for (const auto& file : files) tree.File(file.path, file.size);
    top.ResetForScan(tree.Root());
    ScanOptions options;
    options.keepFiles = true;
    EXPECT_EQ(top.Scan(options).end, ScanOutcome::End::kComplete);
  }
  TempTree tree;
  FolderNode top;
};

}  // namespace

TEST(FileViews, LargestFilesLargestFirstTiesByPath) {
  Fixture f;
  const std::vector<model::LargestFile> all = model::LargestFiles(f.top, 100);
  std::vector<std::u16string> paths;
  std::vector<uint64_t> sizes;
  for (const model::LargestFile& file : all) {
    paths.push_back(file.path);
    sizes.push_back(file.size);
  }
  EXPECT_EQ(sizes, (std::vector<uint64_t>{1000, 500, 300, 300, 40, 9, 7, 2, 1}));
  ASSERT_EQ(paths.size(), 9u);
  EXPECT_EQ(paths[0], f.tree.Path(u"c/z.tar.gz"));
  EXPECT_EQ(paths[2], f.tree.Path(u"a/b/y.Jpg"));  // "a/b/..." before "a/x.jpg"
  EXPECT_EQ(paths[3], f.tree.Path(u"a/x.jpg"));
  // Fewer asked: the first of the same order, a tie at the cut decided by path.
  const std::vector<model::LargestFile> three = model::LargestFiles(f.top, 3);
  ASSERT_EQ(three.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(three[i].path, paths[i]);
  EXPECT_TRUE(model::LargestFiles(f.top, 0).empty());
  // Below a subfolder: only its files.
  const auto below = model::LargestFiles(*f.top.children.at(u"c"), 2);
  ASSERT_EQ(below.size(), 2u);
  EXPECT_EQ(below[1].path, f.tree.Path(u"c/w.\u00c4B"));
}

TEST(FileViews, FileTypesGroupExtensionsWhateverTheirCase) {
  Fixture f;
  std::vector<std::u16string> texts;
  for (const model::FileType& type : model::FileTypes(f.top)) {
    texts.push_back(type.extension + u" " + text::Decimal(type.size) + u" " + text::Decimal(type.files));
  }
  EXPECT_EQ(texts, (std::vector<std::u16string>{u".jpg 1100 3", u".gz 1000 1", u" 42 2", u".\u00e4b 10 2",
                                                u".profile 7 1"}));
}

TEST(FileViews, ExtensionAsWindowsReadsIt) {
  const struct {
    const char16_t* name;
    const char16_t* extension;
  } cases[] = {{u"a.txt", u".txt"}, {u"a.b.c", u".c"}, {u"none", u""},
               {u".profile", u".profile"}, {u"dot.", u""}, {u"", u""}};
  for (const auto& c : cases) EXPECT_EQ(model::ExtensionOf(c.name), c.extension) << text::ToUtf8(c.name);
}

// 10,000 levels, one file at the bottom: neither view recurses. The chain is
// built in memory (a real one that deep takes minutes under Wine).
TEST(FileViews, ADeepChainDoesNotOverflowTheStack) {
  FolderNode top;
  top.ResetForScan(PlatformPath(u"/top"));
  FolderNode* node = &top;
  for (int level = 0; level < 10000; ++level) {
    auto child = std::make_unique<FolderNode>();
    child->name.push_back(u'd');  // not `= u"d"`: GCC 12 takes that for an overlapping copy in Release builds
    child->parent = node;
    node = node->children.Insert(std::move(child));
  }
  FolderFiles::Builder builder;
  builder.Add(u"bottom.bin", 77, 0, 0);
  node->files = builder.Take();
  const auto largest = model::LargestFiles(top, 10);
  ASSERT_EQ(largest.size(), 1u);
  std::u16string expected = node->Path();
  AppendName(expected, u"bottom.bin");
  EXPECT_EQ(largest[0].path, expected);
  const auto types = model::FileTypes(top);
  ASSERT_EQ(types.size(), 1u);
  EXPECT_EQ(types[0].extension, u".bin");
  EXPECT_EQ(types[0].size, 77u);
}

TEST(SizeUnits, EachBoundary) {
  const struct {
    uint64_t bytes;
    const char16_t* text;
  } cases[] = {
      {0, u"0 bytes"},
      {1, u"1 bytes"},
      {1023, u"1023 bytes"},
      {1024, u"1.00 KB"},
      {1535, u"1.49 KB"},
      {10 * 1024 - 1, u"9.99 KB"},
      {1003520, u"980 KB"},
      {1023999, u"999 KB"},
      {1024000, u"0.97 MB"},
      {1048575, u"0.99 MB"},
      {1048576, u"1.00 MB"},
      {13314398208ull, u"12.3 GB"},  // 12.39..., cut off
      {13314398618ull, u"12.4 GB"},
      {1ull << 40, u"1.00 TB"},
      {1ull << 50, u"1.00 PB"},
      {1ull << 63, u"8.00 EB"},
      {UINT64_MAX, u"15.9 EB"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatSizeInUnits(c.bytes), c.text) << c.bytes;
}

namespace {

ScanOptions KeepingWithDiskUsage(bool keepFiles) {
  ScanOptions options;
  options.keepFiles = keepFiles;
  options.diskUsage = true;
  options.threads = 4;
  return options;
}

}  // namespace

// The tree as every reader of folders sees it is the same with the option as
// without: the CSV of every folder with its sizes on disk, and each folder's rows.
TEST(KeptFiles, ChangeNothingReadersOfFoldersSee) {
  TempTree tree;
  tree.Folder(u"a/b");
  tree.File(u"f", 5000);
  tree.File(u"a/g", 70000);
  tree.File(u"a/b/h", 3);
  tree.File(u"a/b/i.x", 123456);
  std::ofstream(text::ToUtf8(tree.Path(u"a/b/real")), std::ios::binary) << std::string(20000, 'x');  // blocks on the disk
  std::string csv[2];
  std::vector<std::u16string> rows[2];
  for (const bool keep : {false, true}) {
    FolderNode top;
    top.ResetForScan(tree.Root());
    ASSERT_EQ(top.Scan(KeepingWithDiskUsage(keep)).end, ScanOutcome::End::kComplete);
    model::TreeExportOptions options;
    options.depth = 100;
    options.diskSizes = true;
    csv[keep] = model::TreeCsv(top, options);
    RowSorting sorting;
    sorting.order = RowOrder::kName;
    for (const FolderNode* node : {&top, top.children.at(u"a").get()}) {
      for (const ListRow& row : SortedRows(*node, sorting)) {
        rows[keep].push_back(row.name + u"|" + row.size + u"|" + text::Decimal(row.diskBytes) + u"|" +
                             text::Decimal(row.files) + u"|" + text::Decimal(static_cast<uint64_t>(row.newestChange)));
      }
    }
  }
  EXPECT_EQ(csv[0], csv[1]);
  EXPECT_EQ(rows[0], rows[1]);
  EXPECT_FALSE(rows[0].empty());
}


// With its files the list shows the subfolders first and then each file in
// place of ".": full path, size, the file's own counts and no node.
TEST(FileRows, SubfoldersThenFilesInPlaceOfTheDot) {
  Fixture f;
  f.tree.File(u"second.txt", 60);
  f.top.ResetForScan(f.tree.Root());
  ScanOptions options;
  options.keepFiles = true;
  ASSERT_EQ(f.top.Scan(options).end, ScanOutcome::End::kComplete);
  std::vector<ListRow> rows = model::RowsWithFiles(f.top);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_FALSE(rows[0].IsFile());
  EXPECT_FALSE(rows[1].IsFile());
  std::vector<std::u16string> folders = {rows[0].name, rows[1].name};
  std::sort(folders.begin(), folders.end());
  EXPECT_EQ(folders, (std::vector<std::u16string>{f.tree.Path(u"a"), f.tree.Path(u"c")}));
  std::vector<std::pair<std::u16string, uint64_t>> files;
  for (size_t i = 2; i < rows.size(); ++i) {
    EXPECT_TRUE(rows[i].IsFile());
    EXPECT_FALSE(rows[i].IsOwnFiles());
    EXPECT_EQ(rows[i].files, 1u);
    EXPECT_EQ(rows[i].folders, 0u);
    files.emplace_back(rows[i].name, rows[i].bytes);
  }
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::pair<std::u16string, uint64_t>>{{f.tree.Path(u"second.txt"), 60},
                                                                      {f.tree.Path(u"top.JPG"), 500}}));
  // Without kept files there is nothing to show in the dot's place.
  FolderNode bare;
  bare.ResetForScan(f.tree.Root());
  ASSERT_EQ(bare.Scan(ScanOptions{}).end, ScanOutcome::End::kComplete);
  EXPECT_EQ(model::RowsWithFiles(bare).size(), 2u);
}

// The views as list rows: the same files and types in the same order, with
// what the list's columns read of a row; none of them names a node.
TEST(FileRows, TheViewsAsRowsLargestFirst) {
  Fixture f;
  const std::vector<ListRow> largest = model::LargestFileRows(f.top, 3);
  ASSERT_EQ(largest.size(), 3u);
  EXPECT_EQ(largest[0].name, f.tree.Path(u"c/z.tar.gz"));
  EXPECT_EQ(largest[0].size, u"1,000");
  EXPECT_EQ(largest[0].bytes, 1000u);
  EXPECT_EQ(largest[0].files, 1u);
  EXPECT_GT(largest[0].newestChange, 0);
  EXPECT_EQ(largest[1].name, f.tree.Path(u"top.JPG"));
  EXPECT_EQ(largest[2].name, f.tree.Path(u"a/b/y.Jpg"));
  for (const ListRow& row : largest) EXPECT_TRUE(row.IsFile());

  std::vector<std::u16string> types;
  for (const ListRow& row : model::FileTypeRows(f.top)) {
    EXPECT_TRUE(row.IsFile());
    types.push_back(row.name + u" " + row.size + u" " + text::Decimal(row.files));
  }
  EXPECT_EQ(types, (std::vector<std::u16string>{u".jpg 1,100 3", u".gz 1,000 1", u" 42 2", u".\u00e4b 10 2", u".profile 7 1"}));
}

TEST(TypeColours, CommonKindsHaveTheirColoursTheRestGrey) {
  const struct {
    const char16_t* extension;
    uint32_t colour;
  } cases[] = {
      {u".jpg", 0xE69F00}, {u".png", 0xE69F00}, {u".mp4", 0xD55E00}, {u".mp3", 0xCC79A7}, {u".zip", 0xF0E442},
      {u".pdf", 0x56B4E9}, {u".exe", 0x0072B2}, {u".cpp", 0x009E73}, {u"", model::kOtherTypeColour},
      {u".xyz", model::kOtherTypeColour}, {u".", model::kOtherTypeColour},
  };
  for (const auto& c : cases) EXPECT_EQ(model::TypeColour(c.extension), c.colour) << text::ToUtf8(c.extension);
}
