// The rows the list shows of a folder: ".", one per child, their texts, marks
// and nodes, from real scans; and the two sort orders.
#include "model/Rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Text.h"
#include "scan/FolderNode.h"
#include "tests/support/MemoryDirectorySearch.h"
#include "tests/support/TempTree.h"

namespace {

std::vector<std::u16string> Names(const std::vector<ListRow>& rows) {
  std::vector<std::u16string> names;
  for (const ListRow& row : rows) names.push_back(row.name);
  return names;
}

}  // namespace

// Every child becomes one row with its full path, grouped total and node,
// whatever its name holds; "." carries the folder's own files and the folder itself.
TEST(Rows, DotThenEachChildOfARealFolder) {
  TempTree tree;
  tree.File(u"own", 5000);
  tree.File(u"big/f", 1000000);
  tree.File(u"big/inner/g", 234567);
  tree.File(u"1,000/h", 7);  // a name that reads like a size
  tree.Folder(u"caf\u00e9 & \U0001F4C1");
  const std::u16string longName(200, u'n');
  tree.File(longName + u"/i", 999);
  FolderNode root;
  root.ResetForScan(tree.Root());
  ASSERT_EQ(root.Scan(false), 1240573u);

  const std::vector<ListRow> rows = Rows(root);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].name, u".");
  EXPECT_EQ(rows[0].size, u"5,000");
  EXPECT_EQ(rows[0].bytes, 5000u);
  EXPECT_FALSE(rows[0].hasError);
  EXPECT_EQ(rows[0].node, &root);
  EXPECT_TRUE(rows[0].IsOwnFiles());
  // "." counts only the files directly in the folder, and no folder.
  EXPECT_EQ(rows[0].files, 1u);
  EXPECT_EQ(rows[0].folders, 0u);

  const struct {
    std::u16string relative;
    const char16_t* size;
    uint64_t bytes;
    uint32_t files, folders;  // everything below the subfolder
  } children[] = {
      {u"big", u"1,234,567", 1234567, 2, 1},
      {u"1,000", u"7", 7, 1, 0},
      {u"caf\u00e9 & \U0001F4C1", u"0", 0, 0, 0},
      {longName, u"999", 999, 1, 0},
  };
  for (const auto& child : children) {
    SCOPED_TRACE(text::ToUtf8(child.relative));
    const std::u16string path = tree.Path(child.relative);
    size_t found = 0;
    for (size_t i = 1; i < rows.size(); ++i) {
      if (rows[i].name == path) found = i;
    }
    ASSERT_NE(found, 0u);
    EXPECT_EQ(rows[found].size, child.size);
    EXPECT_EQ(rows[found].bytes, child.bytes);
    EXPECT_EQ(rows[found].files, child.files);
    EXPECT_EQ(rows[found].folders, child.folders);
    EXPECT_FALSE(rows[found].hasError);
    EXPECT_FALSE(rows[found].IsOwnFiles());
    EXPECT_EQ(rows[found].node, root.children.at(child.relative).get());
  }
  // The children follow in the tree's own order, which is what an unsorted list shows.
  size_t i = 1;
  for (const auto& [path, child] : root.children) EXPECT_EQ(rows[i++].node, child.get());

  // A subfolder's rows are its own: "." is big's own files (none), then "inner".
  const FolderNode& big = *root.children.at(u"big");
  EXPECT_EQ(Names(Rows(big)), (std::vector<std::u16string>{u".", tree.Path(u"big/inner")}));
  EXPECT_EQ(Rows(big)[0].size, u"1,000,000");
  EXPECT_EQ(Rows(big)[1].node, big.children.at(u"inner").get());
}

// The red rows: children that could not be read, wholly or below them; "." never,
// even when the folder itself is marked.
TEST(Rows, ErrorFlagsAreTheMarkedChildren) {
  MemoryDirectorySearch fs;
  fs.AddFile(P(u"r"), u"f", 5);
  fs.AddFile(P(u"r/a"), u"g", 7);
  fs.AddFolder(P(u"r/m/bad")).unopenable = true;
  fs.AddFile(P(u"r/m"), u"k", 3);
  fs.AddFolder(P(u"r/z")).unopenable = true;
  FolderNode root;
  root.ResetForScan(P(u"r"));
  ScanOptions options;
  options.ignoreErrors = true;
  ASSERT_EQ(root.Scan(options, fs).end, ScanOutcome::End::kComplete);
  ASSERT_EQ(root.totalSize, 15u);
  ASSERT_TRUE(root.hasError);

  const struct {
    const FolderNode* folder;
    const char16_t* name;
    bool red;
    const char16_t* size;
  } cases[] = {
      {&root, u".", false, u"5"},
      {&root, u"r/a", false, u"7"},
      {&root, u"r/m", true, u"3"},  // readable itself, a folder below it is not
      {&root, u"r/z", true, u"0"},
      {root.children.at(u"m").get(), u".", false, u"3"},
      {root.children.at(u"m").get(), u"r/m/bad", true, u"0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.folder->Path()) + " " + text::ToUtf8(c.name));
    const std::u16string name = c.name == std::u16string_view(u".") ? std::u16string(u".") : P(c.name);
    const std::vector<ListRow> rows = Rows(*c.folder);
    size_t matches = 0;
    for (const ListRow& row : rows) {
      if (row.name != name) continue;
      ++matches;
      EXPECT_EQ(row.hasError, c.red);
      EXPECT_EQ(row.size, c.size);
    }
    EXPECT_EQ(matches, 1u);
  }
}

// A folder never scanned, and one whose scan gave up: "." alone, 0 bytes.
TEST(Rows, FolderWithoutChildrenShowsOnlyItsOwnFiles) {
  MemoryDirectorySearch fs;
  fs.AddFile(P(u"r/a"), u"g", 7);
  fs.AddFolder(P(u"r/m")).unopenable = true;
  FolderNode gaveUp;
  gaveUp.ResetForScan(P(u"r"));
  EXPECT_EQ(gaveUp.Scan(ScanOptions{}, fs).end, ScanOutcome::End::kGaveUp);
  const FolderNode fresh;
  for (const FolderNode* folder : {&fresh, static_cast<const FolderNode*>(&gaveUp)}) {
    const std::vector<ListRow> rows = Rows(*folder);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, u".");
    EXPECT_EQ(rows[0].size, u"0");
    EXPECT_FALSE(rows[0].hasError);
    EXPECT_EQ(rows[0].node, folder);
  }
}

// Both orders, both directions: names without ASCII case ("." among them), sizes
// as unsigned numbers; rows that compare equal keep their order either way.
TEST(Rows, SortOrders) {
  const uint64_t huge = 0x8000000000000000ull;  // above the largest signed value
  const std::vector<ListRow> given = {
      {u"C:\\d\\beta", u"10", 10}, {u".", u"20", 20},        {u"C:\\d\\Alpha", u"10", 10},
      {u"C:\\d\\ALPHA", u"5", 5},  {u"C:\\d\\gamma", u"", huge}, {u"C:\\d\\alpha2", u"0", 0},
  };
  const struct {
    RowOrder order;
    bool descending;
    std::vector<std::u16string> expected;
  } cases[] = {
      {RowOrder::kName, false,
       {u".", u"C:\\d\\Alpha", u"C:\\d\\ALPHA", u"C:\\d\\alpha2", u"C:\\d\\beta", u"C:\\d\\gamma"}},
      {RowOrder::kName, true,
       {u"C:\\d\\gamma", u"C:\\d\\beta", u"C:\\d\\alpha2", u"C:\\d\\Alpha", u"C:\\d\\ALPHA", u"."}},
      {RowOrder::kSize, false,
       {u"C:\\d\\alpha2", u"C:\\d\\ALPHA", u"C:\\d\\beta", u"C:\\d\\Alpha", u".", u"C:\\d\\gamma"}},
      {RowOrder::kSize, true,
       {u"C:\\d\\gamma", u".", u"C:\\d\\beta", u"C:\\d\\Alpha", u"C:\\d\\ALPHA", u"C:\\d\\alpha2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.order == RowOrder::kName ? "name" : "size") << (c.descending ? " desc" : " asc"));
    std::vector<ListRow> rows = given;
    SortRows(rows, c.order, c.descending);
    EXPECT_EQ(Names(rows), c.expected);
  }
}

// The keyed sort orders every column as a stable sort by CompareRows does:
// names alike in their first units and apart only in case or length, "." among
// paths, numbers with many ties, change times before 1970 and unknown (0).
TEST(Rows, SortOrderAgreesWithAStableSortByCompareRows) {
  const auto row = [](std::u16string name, uint64_t bytes, uint32_t files, int64_t changed) {
    ListRow r;
    r.name = std::move(name);
    r.bytes = bytes;
    r.diskBytes = bytes / 2 * 3;
    r.files = files;
    r.folders = files % 3;
    r.newestChange = changed;
    return r;
  };
  const std::vector<std::vector<ListRow>> sets = {
      {},
      {row(u".", 5, 1, 0)},
      {row(u".", 5, 1, 0), row(u"Z:\\only", 5, 1, 0)},
      {row(u"C:\\d\\folder0002", 9, 2, -5), row(u"C:\\d\\FOLDER0001x", 9, 2, 0), row(u".", 9, 2, 7),
       row(u"C:\\d\\folder0001", 1, 2, -5), row(u"C:\\d\\Folder0001X", 9, 0, 1700000000),
       row(u"C:\\d\\folder000", 18446744073709551615u, 4294967295u, -9223372036854775807 - 1),
       row(u"C:\\d\\fold", 9, 2, 9223372036854775807), row(u"C:\\d\\folder0001", 9, 2, 0),
       row(u"C:\\d\\[x]", 0, 2, -5), row(u"C:\\d\\_y", 9, 2, 0), row(u"C:\\d\\\u00e9", 9, 2, 0)},
      // No shared part beyond the drive: names from other roots.
      {row(u"\\\\server\\share", 3, 1, 1), row(u".", 3, 1, 1), row(u"c:\\a", 3, 1, 1), row(u"C:\\A", 4, 1, 1)},
  };
  for (size_t set = 0; set < sets.size(); ++set) {
    for (const RowOrder order : {RowOrder::kName, RowOrder::kSize, RowOrder::kFiles, RowOrder::kFolders,
                                 RowOrder::kDiskSize, RowOrder::kLastChange}) {
      for (const bool descending : {false, true}) {
        SCOPED_TRACE(testing::Message() << "set " << set << ", order " << static_cast<int>(order)
                                        << (descending ? " desc" : " asc"));
        std::vector<size_t> expected(sets[set].size());
        for (size_t i = 0; i < expected.size(); ++i) expected[i] = i;
        std::stable_sort(expected.begin(), expected.end(), [&](size_t a, size_t b) {
          const int compared = CompareRows(sets[set][a], sets[set][b], order);
          return descending ? compared > 0 : compared < 0;
        });
        EXPECT_EQ(RowSortOrder(sets[set], order, descending), expected);
      }
    }
  }
}
