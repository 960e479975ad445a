// A scan saved and opened again is the same tree: a real scratch tree with its
// files, sizes on disk and times; a tree with every kind of error mark; a
// chain ten thousand levels deep; the fixtures written on the other system.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <zlib.h>

#include "savedscan/SavedScan.h"
#include "core/Text.h"
#include "scan/FolderNode.h"
#include "tests/savedscan/SavedScanTestTrees.h"
#include "tests/support/MemoryDirectorySearch.h"
#include "tests/support/TempTree.h"

namespace {

using savedscan_test::ExpectSameTree;

savedscan::SaveOptions SavedWith(bool files, bool disk) {
  savedscan::SaveOptions options;
  options.files = files;
  options.info.diskUsage = disk;
  options.info.ignoreErrors = true;
  options.info.scannedAt = 1766000000;
  options.info.program = "tallyra-test 1.0";
  return options;
}

void ScratchTree(TempTree& tree) {
  tree.File(u"top.bin", 5000);
  tree.File(u"a/one", 1);
  tree.File(u"a/b/two", 70000);
  tree.File(u"a/b/three", 0);
  tree.Folder(u"empty");
  tree.File(u"n\u00e4me \u4e2d/f", 12);
  tree.SetChanged(u"a/b/two", 1600000000);
  tree.SetChanged(u"a/one", 1700000000);
}

TEST(SavedScanRoundTrip, ScratchTreeWithFilesAndSizesOnDiskComesBackWhole) {
  TempTree tree;
  ScratchTree(tree);
  FolderNode root;
  root.ResetForScan(tree.Root());
  ScanOptions scan;
  scan.keepFiles = true;
  scan.diskUsage = true;
  ASSERT_EQ(root.Scan(scan).end, ScanOutcome::End::kComplete);

  for (const bool files : {true, false}) {
    SCOPED_TRACE(files ? "with files" : "folders only");
    TempTree out;
    const std::u16string file = out.Path(u"scan.tallyscan");
    ASSERT_TRUE(savedscan::SaveScanFile(file, root, SavedWith(files, true)).ok);
    const savedscan::ReadResult read = savedscan::OpenScanFile(file);
    ASSERT_TRUE(read.ok()) << read.error;
    ExpectSameTree(root, *read.root, files);
    EXPECT_EQ(read.info.folder, tree.Root());
    EXPECT_EQ(read.info.scannedAt, 1766000000);
    EXPECT_EQ(read.info.program, "tallyra-test 1.0");
    EXPECT_TRUE(read.info.diskUsage);
    EXPECT_TRUE(read.info.ignoreErrors);
    EXPECT_EQ(read.info.hasFiles, files);
  }
}

TEST(SavedScanRoundTrip, ErrorMarksProblemsAndLinksComeBack) {
  MemoryDirectorySearch fs;
  fs.AddFile(P(u"r"), u"f", 10);
  fs.AddFolder(P(u"r/m/bad")).unopenable = true;
  fs.AddFolder(P(u"r/m/bad")).error = 13;
  fs.AddFile(P(u"r/s"), u"one", 1);
  fs.AddFile(P(u"r/s"), u"two", 2);
  fs.AddFile(P(u"r/s"), u"three", 3);
  fs.AddFolder(P(u"r/s")).breakAfter = 4;
  fs.AddLink(P(u"r/s"), u"up", P(u"r"));
  FolderNode root;
  root.ResetForScan(P(u"r"));
  ScanOptions scan;
  scan.ignoreErrors = true;
  scan.keepFiles = true;
  scan.threads = 1;
  ASSERT_EQ(root.Scan(scan, fs).end, ScanOutcome::End::kComplete);
  ASSERT_TRUE(root.hasError);

  const savedscan::ReadResult read = savedscan_test::ReadSaved(savedscan_test::SavedBytes(root, SavedWith(true, false)));
  ASSERT_TRUE(read.ok()) << read.error;
  ExpectSameTree(root, *read.root, true);
  EXPECT_NE(read.root->children.at(u"m")->children.at(u"bad")->problem, nullptr);
}

TEST(SavedScanRoundTrip, TenThousandLevelsAndSaturatedSizes) {
  FolderNode root;
  root.name = P(u"/deep");
  FolderNode* node = &root;
  for (int i = 0; i < 10000; ++i) node = &savedscan_test::AddFolder(*node, u"d", 1, 1, i);
  savedscan_test::AddFolder(root, u"huge", UINT64_MAX - 1);
  savedscan_test::Totals(root);

  const std::string bytes = savedscan_test::SavedBytes(root, SavedWith(false, false));
  const savedscan::ReadResult read = savedscan_test::ReadSaved(bytes);
  ASSERT_TRUE(read.ok()) << read.error;
  // The two branches' sum passes 2^64 - 1: it stops there, marked.
  EXPECT_EQ(read.root->totalSize, UINT64_MAX);
  EXPECT_TRUE(read.root->saturated);
  root.totalSize = UINT64_MAX;
  root.saturated = true;
  ExpectSameTree(root, *read.root, false);
}

// The tree of the committed fixtures: names in several scripts, a lone
// surrogate (a name's byte that is not UTF-8 on POSIX), files, a red folder.
void FixtureTree(FolderNode& root) {
  root.name = u"C:\\Data";
  root.newestChange = 1700000000;
  FolderNode& photos = savedscan_test::AddFolder(root, u"Fotos \u00e9t\u00e9 \u65e5\u672c", 4096, 2, 1650000000);
  FolderNode& deep = savedscan_test::AddFolder(photos, u"raw \U0001F600", 1ull << 40, 0, -5);
  deep.hasError = true;
  deep.problem = std::make_unique<ScanProblem>(ScanProblem{ScanProblem::Kind::kFolder, u"C:\\Data\\x", 5});
  savedscan_test::AddFolder(root, std::u16string(u"bad") + char16_t(0xDCFF), 7, 1);
  FolderFiles::Builder files;
  files.Add(u"a.jpg", 4000, 4096, 1650000000);
  files.Add(u"b.txt", 96, 0, 0);
  photos.files = files.Take();
  savedscan_test::Totals(root);
}

std::string ReadFixture(const char* name) {
  std::ifstream in(std::string(TALLYRA_SOURCE_DIR) + "/tests/savedscan/fixtures/" + name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Each system reads the file the other wrote (and its own); the files are made
// again with TALLYRA_WRITE_FIXTURE=NAME (linux.tallyscan natively, windows.tallyscan under Wine).
TEST(SavedScanRoundTrip, FilesWrittenOnLinuxAndWindowsOpenOnBoth) {
  FolderNode expected;
  FixtureTree(expected);
  if (const char* write = std::getenv("TALLYRA_WRITE_FIXTURE")) {
    std::ofstream out(std::string(TALLYRA_SOURCE_DIR) + "/tests/savedscan/fixtures/" + write, std::ios::binary);
    out << savedscan_test::SavedBytes(expected, SavedWith(true, true));
  }
  for (const char* name : {"linux.tallyscan", "windows.tallyscan"}) {
    SCOPED_TRACE(name);
    const std::string bytes = ReadFixture(name);
    ASSERT_FALSE(bytes.empty());
    const savedscan::ReadResult read = savedscan_test::ReadSaved(bytes);
    ASSERT_TRUE(read.ok()) << read.error;
    ExpectSameTree(expected, *read.root, true);
  }
}

// Below the stated bound: at most 40 bytes per folder before compression, besides the names.
TEST(SavedScanRoundTrip, FoldersTakeAtMostFortyBytesBesidesTheirNames) {
  FolderNode root;
  root.name = u"/r";
  uint64_t nameBytes = 0;
  for (int i = 0; i < 2000; ++i) {
    const std::u16string name = u"folder" + text::Decimal(static_cast<uint64_t>(i));
    nameBytes += 2 * name.size();
    FolderNode& folder = savedscan_test::AddFolder(root, name, 123456789012ull, 40000, 1766000000);
    folder.ownDiskSize = 123456790528ull;
  }
  savedscan_test::Totals(root);
  const std::string compressed = savedscan_test::SavedBytes(root, SavedWith(false, true));
  // Inflated by the reader's own path: count what it hands out.
  z_stream stream{};
  ASSERT_EQ(inflateInit(&stream), Z_OK);
  std::string raw(1 << 20, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data() + 10));
  stream.avail_in = static_cast<uInt>(compressed.size() - 10);
  stream.next_out = reinterpret_cast<Bytef*>(raw.data());
  stream.avail_out = static_cast<uInt>(raw.size());
  ASSERT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
  const uint64_t rawBytes = stream.total_out;
  inflateEnd(&stream);
  EXPECT_LE(rawBytes - nameBytes, 40u * 2001 + 100);
}

}  // namespace
