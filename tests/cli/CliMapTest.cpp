// tallyra-cli --map: the PNG beside every format, its size, the names drawn
// with a font and the picture without one, and the command line's refusals.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/cli/CliRun.h"
#include "tests/support/TempTree.h"

namespace {

// A folder large enough for names: big.iso (a yellow tile) and a subfolder.
struct MapFixture {
  MapFixture() {
    tree.File(u"big.iso", 4'000'000);
    tree.File(u"sub/notes.txt", 1'000'000);
    root = U8(tree.Root());
    picture = U8(outputs.Path(u"map.png"));
  }
  TempTree tree;
  TempTree outputs;  // outside the scanned folder, so each run scans the same tree
  std::string root;
  std::string picture;
};

// Width and height from the PNG's header, or {0, 0} when it is none.
std::pair<uint32_t, uint32_t> PngSize(const std::string& bytes) {
  if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0) {
    return {0, 0};
  }
  const auto big = [&](size_t at) {
    return uint32_t{static_cast<unsigned char>(bytes[at])} << 24 | uint32_t{static_cast<unsigned char>(bytes[at + 1])} << 16 |
           uint32_t{static_cast<unsigned char>(bytes[at + 2])} << 8 | static_cast<unsigned char>(bytes[at + 3]);
  };
  return {big(16), big(20)};
}

}  // namespace

TEST(CliMap, WrittenBesideEveryFormatInTheAskedSize) {
  MapFixture f;
  const struct {
    std::vector<std::string> arguments;
    std::string outputStart;
    std::pair<uint32_t, uint32_t> size;
  } cases[] = {
      {{"--map=" + f.picture}, "Directory: ", {1600, 1000}},
      {{"--format=csv", "--map", f.picture, "--map-size=320x200"}, "path,", {320, 200}},
      {{"--format=json", "--map-size=1x16384", "--map=" + f.picture}, "{", {1, 16384}},
      {{"--types", "--map=" + f.picture, "--map-size=64x48"}, "", {64, 48}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back(f.root);
    const CommandOutcome run = RunCli(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.compare(0, c.outputStart.size(), c.outputStart), 0) << run.out;
    EXPECT_EQ(PngSize(ReadAll(f.picture)), c.size);
  }
}

// Names are drawn when a font opens; without one the picture has none and
// standard error says so, and the run still succeeds.
TEST(CliMap, WithoutAFontThePictureHasNoNames) {
  MapFixture f;
  const CommandOutcome named = RunCli({"--map=" + f.picture, f.root});
  ASSERT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(named.err, "");
  const std::string withNames = ReadAll(f.picture);

  const std::string missing = U8(f.outputs.Path(u"no-such-font.ttf"));
  const CommandOutcome bare = RunCli({"--map=" + f.picture, f.root}, {"env", "TALLYRA_MAP_FONT=" + missing});
  ASSERT_EQ(bare.status, 0) << bare.err;
  EXPECT_EQ(bare.err, "tallyra-cli: no font found (" + missing + "): the map is written without names\n");
  const std::string withoutNames = ReadAll(f.picture);
  EXPECT_EQ(PngSize(withoutNames), (std::pair<uint32_t, uint32_t>{1600, 1000}));
  EXPECT_TRUE(withNames != withoutNames) << "the same picture with a font and without";

  // The names are what differs: the same run again gives the same bytes.
  ASSERT_EQ(RunCli({"--map=" + f.picture, f.root}, {"env", "TALLYRA_MAP_FONT=" + missing}).status, 0);
  EXPECT_TRUE(ReadAll(f.picture) == withoutNames) << "another picture from the same tree";
}

TEST(CliMap, RefusedSizesAndFiles) {
  MapFixture f;
  for (const std::string size : {"0x10", "10x0", "16385x10", "10x", "x10", "10", "10x10x1", "1ox10", "-5x5", "10X10", ""}) {
    const CommandOutcome run = RunCli({"--map=" + f.picture, "--map-size=" + size, f.root});
    EXPECT_EQ(run.status, 2) << size;
    EXPECT_EQ(run.err, "tallyra-cli: invalid argument '" + size +
                           "' for '--map-size' (WIDTHxHEIGHT, each from 1 to 16384)\n"
                           "Try 'tallyra-cli --help' for more information.\n")
        << size;
  }
  const CommandOutcome sizeAlone = RunCli({"--map-size=10x10", f.root});
  EXPECT_EQ(sizeAlone.status, 2);
  EXPECT_EQ(sizeAlone.err.substr(0, sizeAlone.err.find('\n')), "tallyra-cli: option '--map-size' needs '--map'");
  const CommandOutcome noName = RunCli({"--map=", f.root});
  EXPECT_EQ(noName.status, 2);
  EXPECT_EQ(noName.err.substr(0, noName.err.find('\n')), "tallyra-cli: option '--map' needs a file name");

  // A file that cannot be written: the report is out, the failure told, status 1.
  const std::string nowhere = U8(f.outputs.Path(u"missing/map.png"));
  const CommandOutcome unwritable = RunCli({"--map=" + nowhere, f.root});
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_EQ(unwritable.err, "tallyra-cli: cannot write '" + nowhere + "': No such file or directory\n");
  EXPECT_EQ(unwritable.out.compare(0, 11, "Directory: "), 0);
}
