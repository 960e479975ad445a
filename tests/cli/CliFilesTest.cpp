// tallyra-cli with the kept files: files as rows, the largest files, the file
// types, sizes in units, and the export ncdu and gdu read back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/Text.h"
#include "tests/cli/CliRun.h"
#include "tests/support/TempTree.h"

namespace {

std::string Right(const std::string& text, size_t width) {
  return std::string(text.size() < width ? width - text.size() : 0, ' ') + text;
}

// f.TXT 3000, g.txt 1,048,575, sub/h.bin 1024, sub/n 5.
struct Fixture {
  Fixture() {
    tree.Folder(u"sub");
    tree.File(u"f.TXT", 3000);
    tree.File(u"g.txt", 1048575);
    tree.File(u"sub/h.bin", 1024);
    tree.File(u"sub/n", 5);
    root = U8(tree.Root());
  }
  TempTree tree;
  std::string root;
};

}  // namespace

TEST(CliFiles, FilesFollowTheSubfoldersInPlaceOfTheDotRow) {
  Fixture f;
  const CommandOutcome run = RunCli({"--files", "--sort=size", f.root});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Directory: " + f.root + "\n\n" + Row(f.root + "/sub", "1,029") + "\n" +
                         Row(f.root + "/g.txt", "1,048,575") + "\n" + Row(f.root + "/f.TXT", "3,000") + "\n\n" +
                         Row("Total:", " 1,052,604") + "\n");
  // -h: the rows and the total in units; without --files the "." row stays.
  const CommandOutcome human = RunCli({"-h", "--sort=name", f.root});
  ASSERT_EQ(human.status, 0) << human.err;
  EXPECT_EQ(human.out, "Directory: " + f.root + "\n\n" + Row(".", "1.00 MB") + "\n" + Row(f.root + "/sub", "1.00 KB") +
                           "\n\n" + Row("Total:", " 1.00 MB") + "\n");
}

TEST(CliFiles, CsvAndJsonListFilesAfterTheSubfoldersOfTheirFolder) {
  Fixture f;
  const CommandOutcome csv = RunCli({"--files", "--format=csv", "--depth=2", "--sort=name", f.root});
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.out, "path,depth,size,own_size,folders,files,error,type\r\n" + f.root +
                         ",0,1052604,1051575,1,4,0,folder\r\n" + f.root + "/sub,1,1029,1029,0,2,0,folder\r\n" +
                         f.root + "/sub/h.bin,2,1024,1024,0,1,0,file\r\n" + f.root + "/sub/n,2,5,5,0,1,0,file\r\n" +
                         f.root + "/f.TXT,1,3000,3000,0,1,0,file\r\n" + f.root +
                         "/g.txt,1,1048575,1048575,0,1,0,file\r\n");
  const CommandOutcome json = RunCli({"--files", "--format=json", "--sort=size", f.root});
  ASSERT_EQ(json.status, 0) << json.err;
  // Parsed by Python: the kinds and paths in order.
  std::ofstream(U8(f.tree.Path(u"sub")) + "/../out.json") << json.out;
  const CommandOutcome parsed = RunCommand(
      {"python3", "-c",
       "import json,sys\nd=json.load(open(sys.argv[1]))\n"
       "print(d['type'], *[c['type'] + ':' + c['path'].rsplit('/',1)[1] for c in d['children']])",
       f.root + "/out.json"});
  EXPECT_EQ(parsed.out, "folder folder:sub file:g.txt file:f.TXT\n") << parsed.err;
}

TEST(CliFiles, LargestAndTypes) {
  Fixture f;
  const CommandOutcome largest = RunCli({"--largest=3", f.root});
  ASSERT_EQ(largest.status, 0) << largest.err;
  EXPECT_EQ(largest.out, Right("1,048,575", 20) + "  " + f.root + "/g.txt\n" + Right("3,000", 20) + "  " + f.root +
                             "/f.TXT\n" + Right("1,024", 20) + "  " + f.root + "/sub/h.bin\n");
  const CommandOutcome human = RunCli({"--largest=1", "-h", f.root});
  EXPECT_EQ(human.out, Right("0.99 MB", 20) + "  " + f.root + "/g.txt\n");
  const CommandOutcome types = RunCli({"--types", "--format=csv", f.root});
  ASSERT_EQ(types.status, 0) << types.err;
  EXPECT_EQ(types.out, "extension,size,files\r\n.txt,1051575,2\r\n.bin,1024,1\r\n,5,1\r\n");
  const CommandOutcome text = RunCli({"--types", f.root});
  EXPECT_EQ(text.out, Right("1,051,575", 20) + Right("2", 12) + "  .txt\n" + Right("1,024", 20) + Right("1", 12) +
                          "  .bin\n" + Right("5", 20) + Right("1", 12) + "  (none)\n");
}

namespace {

// The sums of "asize" and "dsize" over an ncdu export, read by Python's parser.
std::string NcduSums(const std::string& file) {
  return RunCommand({"python3", "-c",
                     "import json,sys\n"
                     "def s(n,k): return sum(s(c,k) for c in n) if isinstance(n,list) else n.get(k,0)\n"
                     "d=json.load(open(sys.argv[1]))\nprint(s(d[3],'asize'), s(d[3],'dsize'))",
                     file})
      .out;
}

// The total size of a report (its last line), digits only.
std::string TotalOf(const std::string& report) {
  const std::string last = report.substr(report.rfind("Total:"));
  std::string digits;
  for (char c : last) {
    if (c >= '0' && c <= '9') digits += c;
  }
  return digits;
}

}  // namespace

// Names JSON must escape, letters beyond ASCII, a hard link, a subfolder: the
// export read back by ncdu (which writes it again) and by gdu, their totals
// the report's, by length and on the disk.
TEST(CliFiles, NcduExportReadBackByNcduAndGdu) {
  TempTree tree;
  tree.Folder(u"a \"quoted\"\\dir/deeper");
  tree.File(u"a \"quoted\"\\dir/deeper/\u00fcber.txt", 12345);
  tree.File(u"\u65e5\u672c", 777);
  tree.Folder(u"empty");
  const std::string root = U8(tree.Root());
  std::ofstream(root + "/real", std::ios::binary) << std::string(50000, 'r');
  ASSERT_EQ(link((root + "/real").c_str(), (root + "/empty/again").c_str()), 0);
  const std::string exported = root + ".ncdu.json";
  for (const bool disk : {false, true}) {
    SCOPED_TRACE(disk);
    std::vector<std::string> arguments{"--format=ncdu", "--output=" + exported, root};
    if (disk) arguments.insert(arguments.begin(), "--disk");
    const CommandOutcome run = RunCli(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> report{root};
    if (disk) report.insert(report.begin(), "--disk");
    const std::string total = TotalOf(RunCli(report).out);
    const std::string sums = NcduSums(exported);
    // By length every name counts, as in the report; on the disk the hard link once.
    const std::string byLength = std::to_string(12345 + 777 + 50000 * 2);
    EXPECT_EQ(sums.substr(0, sums.find(' ')), byLength);
    EXPECT_EQ(sums.substr(sums.find(' ') + 1), (disk ? total : "0") + "\n");
    if (!disk) {
      EXPECT_EQ(total, byLength);
    }

    const std::string again = root + ".ncdu-again.json";
    const CommandOutcome ncdu = RunCommand({"ncdu", "-f", exported, "-o", again});
    ASSERT_EQ(ncdu.status, 0) << ncdu.err;
    EXPECT_EQ(NcduSums(again), sums);
    unlink(again.c_str());

    if (RunCommand({"sh", "-c", "command -v gdu"}).status == 0) {
      // By length: gdu counts every folder as 4,096 bytes of its own (4 here), whatever
      // the export says; on the disk it leaves out the scanned folder's own size.
      const CommandOutcome gdu = RunCommand({"gdu", "-n", "-s", "-a", "-p", "--no-prefix", "-f", exported});
      ASSERT_EQ(gdu.status, 0) << gdu.err;
      std::string first;
      std::istringstream(gdu.out) >> first;
      EXPECT_EQ(first, std::to_string(12345 + 777 + 50000 * 2 + 4 * 4096)) << gdu.out;
    }
  }
  unlink(exported.c_str());
}
