// Files that are not what they claim: every one refused with a message naming
// the file and what is wrong, never a tree handed out in part; and the few
// odd inputs that are kept as they are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Platform.h"
#include "savedscan/SavedScan.h"
#include "tests/savedscan/SavedScanTestTrees.h"

namespace {

using savedscan_test::AddFolder;
using savedscan_test::ReadNcdu;
using savedscan_test::ReadSaved;
using savedscan_test::SavedBytes;

// Feeds damaged and odd input to both readers and checks the outcome. SmallScan and Export build
// small inputs that are good unless a test passes in a bad name or bad items; the tests then cut,
// flip or extend the bytes and hand them to ReadSaved or ReadNcdu, which read from memory in small
// pieces. The tables of bad cases go through ExpectRefused, after the unharmed input has been
// shown to open. The last two tests take the opposite side: names that are not UTF-8 and very deep
// nesting must open.
std::string SmallScan(const std::u16string& childName = u"child", uint32_t files = 1) {
  FolderNode root;
  root.name = u"/r";
  AddFolder(root, childName, 10, files);
  AddFolder(root, u"other", 20, 1);
  savedscan_test::Totals(root);
  savedscan::SaveOptions options;
  options.info.scannedAt = 1766000000;
  return SavedBytes(root, options);
}

// rfind with position 0 matches only at the start, so the message has to begin with the file's
// name; what may stand anywhere after that. The null root shows that no partly built tree comes
// out.
void ExpectRefused(const savedscan::ReadResult& read, const std::string& file, const std::string& what) {
  EXPECT_FALSE(read.ok());
  EXPECT_EQ(read.root, nullptr);
  EXPECT_EQ(read.error.rfind(file + ": ", 0), 0u) << read.error;
  EXPECT_NE(read.error.find(what), std::string::npos) << read.error;
}

TEST(SavedScanBadInput, SavedScansThatAreDamagedOrHostileAreRefused) {
  const std::string good = SmallScan();
  // Without this, a builder that made unreadable scans would let the refusals below pass for the
  // wrong reason.
  ASSERT_TRUE(ReadSaved(good).ok());
  std::string future = good;
  // Byte 8 belongs to the version in the header, so this file claims version 2.
  future[8] = 2;
  std::string flipped = good;
  // XOR with a mask that is not zero changes the byte whatever it held.
  flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x55);
  std::string overflowing;
  {
    // Two folders of 4,294,967,295 files each: the count above them cannot hold it.
    FolderNode root;
    // Totals is not called here, as it would add both counts into the root's own fileCount. The
    // root stays at 0, and the sum of 8,589,934,590 files comes up only when the scan is read.
    root.name = u"/r";
    AddFolder(root, u"a", 0, UINT32_MAX);
    AddFolder(root, u"b", 0, UINT32_MAX);
    root.fileCount = 0;  // OwnFiles of the root: nothing of its own
    savedscan::SaveOptions options;
    overflowing = SavedBytes(root, options);
  }
  // Each what is a part of the expected message, not the whole. The name with a NUL is built with
  // its length, 3, because a plain literal would end at the NUL and leave just "a".
  const struct {
    const char* label;
    std::string bytes;
    const char* what;
  } cases[] = {
      {"empty", "", "it is empty"},
      {"not ours", "PK\x03\x04 something else", "neither a saved scan nor an ncdu export"},
      {"header cut", good.substr(0, 9), "breaks off in its header"},
      {"future version", future, "version 2; this program reads version 1 (a newer program wrote it)"},
      {"truncated in the middle", good.substr(0, good.size() / 2), "breaks off"},
      {"truncated by one byte", good.substr(0, good.size() - 1), "breaks off"},
      {"corrupt", flipped, "damaged"},
      {"trailing data", good + "x", "data after its end"},
      {"name with a slash", SmallScan(u"a/b"), "a folder in \"/r\" has a name holding a path separator (\"a/b\")"},
      {"name ..", SmallScan(u".."), "is named . or .."},
      {"name with a NUL", SmallScan(std::u16string(u"a\0b", 3)), "a name holding a NUL"},
      {"count overflow", overflowing, "more than 4,294,967,295 files"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ExpectRefused(ReadSaved(c.bytes), "test.tallyscan", c.what);
  }
  // A backslash is an ordinary character in a POSIX name, so this case holds only where it
  // separates paths.
  if (platform::kPathSeparator == u'\\') {
    ExpectRefused(ReadSaved(SmallScan(u"a\\b")), "test.tallyscan", "path separator");
  }
}

// Every truncation and many byte flips: each either opens a whole tree or is
// refused, none crashes (the fuzz target goes much further).
TEST(SavedScanBadInput, EveryCutAndFlipOfASavedScanIsRefusedOrWhole) {
  const std::string good = SmallScan();
  // cut stays below the full size, so each input lacks at least its last byte; cut 0 is the empty
  // file.
  for (size_t cut = 0; cut < good.size(); ++cut) EXPECT_FALSE(ReadSaved(good.substr(0, cut)).ok()) << cut;
  // The flips start at byte 10, where the compressed data begins after the header.
  for (size_t at = 10; at < good.size(); ++at) {
    for (const int bit : {0, 3, 7}) {
      std::string bytes = good;
      bytes[at] = static_cast<char>(bytes[at] ^ (1 << bit));
      const savedscan::ReadResult read = ReadSaved(bytes);
      // A flip need not be refused here; what must hold is that a failed read has a message and a
      // successful one has none.
      EXPECT_EQ(read.ok(), read.error.empty());
    }
  }
}

// rootItems is pasted in as it is, so it may hold no folder, one or several. With an empty string
// the text ends in a comma and the closing bracket, which the deep tests take off again with
// pop_back.
std::string Export(const std::string& rootItems) {
  return R"([1,2,{"progname":"ncdu","progver":"1.18","timestamp":1766000000},)" + rootItems + "]";
}

TEST(SavedScanBadInput, ExportsThatAreDamagedOrHostileAreRefused) {
  // This ends in three closing brackets, for the folder s, for /r and for the export; the
  // truncated case below cuts off just these.
  const std::string good = Export(R"([{"name":"/r","asize":4096},{"name":"f","asize":5},[{"name":"s"},{"name":"g","asize":7}]])");
  ASSERT_TRUE(ReadNcdu(good).ok()) << ReadNcdu(good).error;
  std::string deepUnclosed = Export("");
  deepUnclosed.pop_back();
  // Each round opens a folder inside the one before and closes none, so the text ends 10,000
  // folders deep.
  for (int i = 0; i < 10000; ++i) deepUnclosed += R"([{"name":"d"},)";
  const struct {
    const char* label;
    std::string bytes;
    const char* what;
  } cases[] = {
      {"empty", "", "breaks off"},
      {"truncated", good.substr(0, good.size() - 3), "breaks off"},
      {"truncated deep", deepUnclosed, "breaks off"},
      {"not JSON", "[1,2,{}, [{\"name\":\"/r\"} x]]", "not valid JSON at byte"},
      {"major version 2", R"([2,0,{},[{"name":"/r"}]])", "major version 2; this program reads version 1"},
      {"no metadata", R"([1,0,[{"name":"/r"}]])", "not an ncdu export"},
      {"no version", R"(["1",0,{},[{"name":"/r"}]])", "not an ncdu export"},
      {"no tree", R"([1,0,{}])", "it holds no folder"},
      {"second tree", Export(R"([{"name":"/r"}],[{"name":"/q"}])"), "not an ncdu export"},
      {"folder without a description", Export(R"([{"name":"/r"},[[]]])"), "does not start with its description"},
      {"empty folder list", Export(R"([{"name":"/r"},[]])"), "list is empty"},
      {"a number among the entries", Export(R"([{"name":"/r"},5])"), "no file and no folder"},
      {"no name", Export(R"([{"name":"/r"},{"asize":5}])"), "a file without a name"},
      {"name with a slash", Export(R"([{"name":"/r"},{"name":"a/b"}])"), "a file in \"/r\" has a name holding a path separator"},
      {"folder named ..", Export(R"([{"name":"/r"},[{"name":".."}]])"), "a folder in \"/r\" is named . or .."},
      {"name with a NUL", Export(R"([{"name":"/r"},{"name":"a\u0000b"}])"), "a name holding a NUL"},
      {"size above 2^63", Export(R"([{"name":"/r"},{"name":"f","asize":9223372036854775808}])"), "above 2^63 - 1"},
      {"size above 2^64", Export(R"([{"name":"/r"},{"name":"f","asize":18446744073709551616}])"), "not a whole number or is above 2^63 - 1"},
      {"negative size", Export(R"([{"name":"/r"},{"name":"f","dsize":-1}])"), "a size is negative"},
      {"fraction", Export(R"([{"name":"/r"},{"name":"f","asize":1.5}])"), "not a whole number"},
      {"root without a name", Export(R"([{"name":""}])"), "names no scanned folder"},
      {"two folders of one name", Export(R"([{"name":"/r"},[{"name":"s"}],[{"name":"s"}]])"), "have the same name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ExpectRefused(ReadNcdu(c.bytes), "test.json", c.what);
  }
}

// What ncdu itself writes for a name that is not UTF-8 (its bytes as they
// are) and what tallyra-cli writes for it (an escaped lone surrogate) both give
// the name a POSIX scan holds; unknown keys and nested values are passed over.
TEST(SavedScanBadInput, ExportNamesThatAreNotUtf8AreKeptAsTheirBytes) {
  const savedscan::ReadResult read = ReadNcdu(Export(
      "[{\"name\":\"/r\",\"extra\":{\"x\":[1,{\"y\":null}]}},{\"name\":\"raw\xff\"},{\"name\":\"esc\\udcff\","
      "\"hlnkc\":true,\"ino\":5},[{\"name\":\"\xc3\xa9t\xc3\xa9\"}],{\"name\":\"high\xed\xa0\x80\"}]"));
  ASSERT_TRUE(read.ok()) << read.error;
  // Files keep the order of the export, and the folder between them takes no place in the list.
  ASSERT_EQ(read.root->files.size(), 3u);
  // The bytes of a lone high surrogate stay three bytes: an escaped one could not be read back.
  EXPECT_EQ(read.root->files[2].name, (std::u16string{u'h', u'i', u'g', u'h', 0xDCED, 0xDCA0, 0xDC80}));
  // A byte that is not UTF-8 becomes 0xDC00 plus its value: 0xFF gives 0xDCFF, and ED A0 80 above
  // gives DCED, DCA0, DC80.
  EXPECT_EQ(read.root->files[0].name, std::u16string(u"raw") + char16_t(0xDCFF));
  EXPECT_EQ(read.root->files[1].name, std::u16string(u"esc") + char16_t(0xDCFF));
  EXPECT_EQ(read.root->children.count(u"\u00e9t\u00e9"), 1u);
}

TEST(SavedScanBadInput, ExportTenThousandLevelsDeepOpens) {
  std::string deep = Export("");
  deep.pop_back();
  for (int i = 0; i < 10000; ++i) deep += R"([{"name":"d"},{"name":"f","asize":1},)";
  // The last comma becomes the bracket that closes the innermost folder; the loop adds 9,999 for
  // the folders around it, and the final one closes the export.
  deep.back() = ']';
  for (int i = 1; i < 10000; ++i) deep += ']';
  deep += ']';
  // find returns the first match, which is the outermost folder, so only the root gets the name of
  // a scanned folder.
  deep.replace(deep.find("\"d\""), 3, "\"/r\"");
  const savedscan::ReadResult read = ReadNcdu(deep);
  ASSERT_TRUE(read.ok()) << read.error;
  // The root is one of the 10,000 levels but does not count itself; each level holds one file of
  // one byte.
  EXPECT_EQ(read.root->folderCount, 9999u);
  EXPECT_EQ(read.root->fileCount, 10000u);
  EXPECT_EQ(read.root->totalSize, 10000u);
}

}  // namespace
