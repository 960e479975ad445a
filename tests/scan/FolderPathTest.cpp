// A node keeps its name, not its path: paths built on demand as the scan
// spells them, children found by name, a node rescanned in place on a subfolder
// of its parent or on any other folder, and what the readers show of it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/Platform.h"
#include "core/Text.h"
#include "scan/FolderNode.h"
#include "tests/scan/TreeChecks.h"
#include "tests/support/MemoryDirectorySearch.h"

namespace {

constexpr char16_t kSep = platform::kPathSeparator;

FolderNode& AddChild(FolderNode& parent, std::u16string name) {
  auto child = std::make_unique<FolderNode>();
  child->name = std::move(name);
  child->parent = &parent;
  return *parent.children.Insert(std::move(child));
}

// Scans `root` of `fs` on one thread (the tree's order is then the listing's).
void ScanAll(FolderNode& root, MemoryDirectorySearch& fs, const std::u16string& folder) {
  root.ResetForScan(folder);
  ScanOptions options;
  options.threads = 1;
  ASSERT_EQ(root.Scan(options, fs).end, kComplete);
}

}  // namespace

// One separator between a path and a name, none after a path that ends in one
// (a root such as "/" or "E:\"); the same rule whatever the depth.
TEST(FolderPath, PathsJoinNamesAsTheScanSpellsThem) {
  const struct {
    std::u16string root;
    std::u16string expected;  // of root / "a" / "b"
  } cases[] = {
      {u"top", u"top" + std::u16string(1, kSep) + u"a" + kSep + u"b"},
      {std::u16string(1, kSep), std::u16string(1, kSep) + u"a" + kSep + u"b"},
      {u"E:" + std::u16string(1, kSep), u"E:" + std::u16string(1, kSep) + u"a" + kSep + u"b"},
  };
  for (const auto& c : cases) {
    FolderNode root;
    root.ResetForScan(c.root);
    FolderNode& b = AddChild(AddChild(root, u"a"), u"b");
    EXPECT_EQ(root.Path(), c.root);
    EXPECT_EQ(b.Path(), c.expected) << text::ToUtf8(c.root);
    std::u16string built = c.root;
    AppendChildPath(built, *b.parent);
    AppendChildPath(built, b);
    EXPECT_EQ(built, c.expected);
  }
}

// The scan names each child by its own name; the full path is no key. The
// paths the search was asked to open are the ones Path() gives, also for the
// folders other threads took from the shared stack.
TEST(FolderPath, ChildrenAreFoundByNameAndEveryPathIsRebuiltExactly) {
  MemoryDirectorySearch fs;
  for (const char16_t* folder : {u"r/a/x/y", u"r/a/z", u"r/b", u"r/c/d/e/f"}) fs.AddFolder(P(folder));
  fs.AddFile(P(u"r/a/x/y"), u"f", 3);
  for (const unsigned threads : {1u, 4u}) {
    FolderNode root;
    root.ResetForScan(u"r");
    ScanOptions options;
    options.threads = threads;
    ASSERT_EQ(root.Scan(options, fs).end, kComplete);
    ExpectTreeInvariants(root);
    const FolderNode& y = *root.children.at(u"a")->children.at(u"x")->children.at(u"y");
    EXPECT_EQ(y.name, u"y");
    EXPECT_EQ(y.Path(), P(u"r/a/x/y"));
    EXPECT_EQ(y.ownSize, 3u);
    EXPECT_EQ(root.children.count(P(u"r/a")), 0u);
    EXPECT_EQ(root.children.at(u"c")->children.at(u"d")->children.at(u"e")->children.at(u"f")->Path(),
              P(u"r/c/d/e/f"));
  }
}

// Thousands of levels: each node holds its own name only, and the path at the
// bottom is every name joined.
TEST(FolderPath, ADeepChainBuildsTheWholePathAtTheBottom) {
  constexpr int kDepth = 2000;
  MemoryDirectorySearch fs;
  std::u16string path = u"r";
  fs.AddFolder(path);
  for (int level = 0; level < kDepth; ++level) {
    // Appended, not added to a temporary: GCC 12 at -O3 warns falsely of overlap there.
    std::u16string name = u"l";
    name += text::FromUtf8(std::to_string(level));
    AppendName(path, name);
    fs.AddFolder(path);
  }
  FolderNode root;
  ScanAll(root, fs, u"r");
  const FolderNode* node = &root;
  size_t names = 0;
  while (!node->children.empty()) {
    node = node->children.begin()->second.get();
    names += node->name.size();
  }
  std::u16string lastName = u"l";
  lastName += text::FromUtf8(std::to_string(kDepth - 1));
  EXPECT_EQ(node->name, lastName);
  EXPECT_EQ(node->Path(), path);
  EXPECT_EQ(names + kDepth + 1, path.size());  // the names, a separator before each, and "r"
}

// A node in the middle of the tree rescanned on another folder: filed under
// its parent by that folder's whole path, its subtree below that path; rescanned again on
// one of its parent's subfolders it takes that name and replaces the sibling.
TEST(FolderPath, AMiddleNodeRescannedElsewhereKeepsTheWholePath) {
  MemoryDirectorySearch fs;
  for (const char16_t* folder : {u"r/a/x", u"r/b", u"q/z/w"}) fs.AddFolder(P(folder));
  fs.AddFile(P(u"q/z/w"), u"f", 4);
  fs.AddFile(P(u"r/b"), u"g", 2);
  FolderNode root;
  ScanAll(root, fs, u"r");
  FolderNode& a = *root.children.at(u"a");

  a.ResetForScan(P(u"q/z"));
  ScanOptions options;
  ASSERT_EQ(a.Scan(options, fs).end, kComplete);
  EXPECT_TRUE(a.nameIsPath);
  EXPECT_EQ(a.Path(), P(u"q/z"));
  EXPECT_EQ(root.children.at(P(u"q/z")).get(), &a);
  EXPECT_EQ(root.children.count(u"a"), 0u);
  EXPECT_EQ(a.children.at(u"w")->Path(), P(u"q/z/w"));
  EXPECT_EQ(a.totalSize, 4u);

  a.ResetForScan(P(u"r/b"));
  EXPECT_FALSE(a.nameIsPath);
  EXPECT_EQ(a.name, u"b");
  EXPECT_EQ(root.children.size(), 1u);
  EXPECT_EQ(root.children.at(u"b").get(), &a);
  ASSERT_EQ(a.Scan(options, fs).end, kComplete);
  EXPECT_EQ(a.Path(), P(u"r/b"));
  EXPECT_EQ(a.totalSize, 2u);
}
