// tallyra-cli with saved scans: saving a scan, opening it (and an ncdu export)
// without the disk, and the change since an earlier scan in every format.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/Text.h"
#include "tests/cli/CliRun.h"
#include "tests/support/TempTree.h"

namespace {

// Right-aligns the change in the 20 columns after Row's 80, so "+23" gets 17 spaces before it.
// Text of 20 characters or more comes back unpadded.
std::string Right(const std::string& text) { return std::string(text.size() < 20 ? 20 - text.size() : 0, ' ') + text; }

// grows/f 100, shrinks/f 1000, goes/f 50 + goes/below/g 5, stays/f 7; saved, then
// grows gains 23 bytes, shrinks loses 600, goes is removed and comes/new/h (9) is added.
struct Changed {
  // The order matters: the scan is saved before the tree changes, so the file holds the earlier
  // state. A constructor cannot use gtest's ASSERT macros, which return from the function, so a
  // failed save is recorded with EXPECT and the setup runs on.
  Changed() {
    tree.File(u"d/grows/f", 100);
    tree.File(u"d/shrinks/f", 1000);
    tree.File(u"d/goes/f", 50);
    tree.File(u"d/goes/below/g", 5);
    tree.File(u"d/stays/f", 7);
    root = U8(tree.Path(u"d"));
    // The saved scan lies beside d, not in it, so it adds nothing to the scanned sizes and
    // outlives the removal of d.
    saved = U8(tree.Path(u"before.tallyscan"));
    const CommandOutcome save = RunCli({"--save-scan=" + saved, "--files", root});
    EXPECT_EQ(save.status, 0) << save.err;
    tree.File(u"d/grows/more", 23);
    // The same path as before, so the folder still counts one file and its change is 400 - 1000 =
    // -600.
    tree.File(u"d/shrinks/f", 400);
    std::filesystem::remove_all(tree.Path(u"d/goes"));
    tree.File(u"d/comes/new/h", 9);
  }
  TempTree tree;
  std::string root;
  std::string saved;
};

// The totals follow from the fixture: 100 + 1000 + 55 + 7 = 1162 before and 123 + 400 + 9 + 7 =
// 539 after, a change of -623. By name, goes would stand between comes and grows; it comes after
// stays because vanished folders follow the sorted ones.
TEST(CliSavedScan, TheChangeShowsInTheTextReportWithVanishedFoldersLast) {
  Changed c;
  const CommandOutcome run = RunCli({"--sort=name", "--compare=" + c.saved, c.root});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Directory: " + c.root + "\n\n" + Row(".", "0") + Right("0") + "\n" +
                         Row(c.root + "/comes", "9") + Right("new") + "\n" + Row(c.root + "/grows", "123") +
                         Right("+23") + "\n" + Row(c.root + "/shrinks", "400") + Right("-600") + "\n" +
                         Row(c.root + "/stays", "7") + Right("0") + "\n" + Row(c.root + "/goes", "0") + Right("-55") +
                         "\n\n" + Row("Total:", " 539") + Right("-623") + "\n");
}

TEST(CliSavedScan, CsvAndJsonCarryTheChangeAndTheVanishedFolders) {
  Changed c;
  const CommandOutcome csv = RunCli({"--format=csv", "--sort=name", "--compare=" + c.saved, c.root});
  ASSERT_EQ(csv.status, 0) << csv.err;
  // The top's 5 folders are comes, comes/new, grows, shrinks and stays; the vanished one is not
  // counted. A new folder has both its figure and its status here, where the text report prints
  // only "new".
  EXPECT_EQ(csv.out, "path,depth,size,own_size,folders,files,error,change,status\r\n" + c.root +
                         ",0,539,0,5,5,0,-623,\r\n" + c.root + "/comes,1,9,0,1,1,0,9,new\r\n" + c.root +
                         "/grows,1,123,123,0,2,0,23,\r\n" + c.root + "/shrinks,1,400,400,0,1,0,-600,\r\n" + c.root +
                         "/stays,1,7,7,0,1,0,0,\r\n" + c.root + "/goes,1,0,0,0,0,0,-55,vanished\r\n");
  // At depth 0 the top stands alone, without children, yet its change still covers the whole tree.
  const CommandOutcome json = RunCli({"--format=json", "--depth=0", "--compare=" + c.saved, c.root});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(json.out, "{\"path\": \"" + c.root +
                          "\", \"size\": 539, \"own_size\": 0, \"folders\": 5, \"files\": 5, \"error\": false, "
                          "\"change\": -623, \"status\": \"\"}\n");
  const CommandOutcome deep = RunCli({"--format=json", "--depth=2", "--sort=name", "--compare=" + c.saved, c.root});
  ASSERT_EQ(deep.status, 0) << deep.err;
  // The closing brackets are part of the searched text: they pin comes/new as the last child of
  // comes, and below, goes as the last child of the top.
  EXPECT_NE(deep.out.find("{\"path\": \"" + c.root + "/comes/new\", \"size\": 9, \"own_size\": 9, \"folders\": 0, "
                          "\"files\": 1, \"error\": false, \"change\": 9, \"status\": \"new\"}\n  ]}"),
            std::string::npos)
      << deep.out;
  EXPECT_NE(deep.out.find("\"path\": \"" + c.root + "/goes\", \"size\": 0, \"own_size\": 0, \"folders\": 0, "
                          "\"files\": 0, \"error\": false, \"change\": -55, \"status\": \"vanished\"}\n]}"),
            std::string::npos)
      << deep.out;
}

// The expected figures are those from before the changes: goes is still there with 50 + 5 = 55,
// and the total is 1,162.
TEST(CliSavedScan, OpenReportsTheSavedTreeWithoutTheDisk) {
  Changed c;
  std::filesystem::remove_all(c.tree.Path(u"d"));  // nothing left to read
  const CommandOutcome text = RunCli({"--open=" + c.saved, "--sort=size", "--files"});
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out, "Directory: " + c.root + "\n\n" + Row(c.root + "/shrinks", "1,000") + "\n" +
                          Row(c.root + "/grows", "100") + "\n" + Row(c.root + "/goes", "55") + "\n" +
                          Row(c.root + "/stays", "7") + "\n\n" + Row("Total:", " 1,162") + "\n");
  // An ncdu export written from the saved scan opens to the same report; a saved scan made from it too.
  const std::string exported = U8(c.tree.Path(u"export.json"));
  const std::string again = U8(c.tree.Path(u"again.tallyscan"));
  ASSERT_EQ(RunCli({"--open=" + c.saved, "--format=ncdu", "--output=" + exported}).status, 0);
  // One run both reports the export and saves it as a new scan, which the last check opens.
  // Comparing each report with the first shows that neither conversion loses anything the report
  // prints.
  const CommandOutcome fromExport = RunCli({"--open=" + exported, "--sort=size", "--files", "--save-scan=" + again});
  ASSERT_EQ(fromExport.status, 0) << fromExport.err;
  EXPECT_EQ(fromExport.out, text.out);
  EXPECT_EQ(RunCli({"--open=" + again, "--sort=size", "--files"}).out, text.out);
}

// Status 2 goes with a refused command line and its --help hint, status 1 with a file or scan that
// cannot be used.
TEST(CliSavedScan, WhatCannotBeOpenedOrComparedIsToldAndEndsWithOne) {
  Changed c;
  // A folder that exists and lies inside the saved tree, so the refusal can only come from the two
  // tops being different.
  const std::string other = U8(c.tree.Path(u"d/grows"));
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string err;
  } cases[] = {
      {{"--compare=" + c.saved, other}, 1,
       "tallyra-cli: cannot compare with '" + c.saved + "': the earlier scan is of \"" + c.root + "\", not of \"" +
           other + "\"\n"},
      {{"--open=" + c.root}, 1, "tallyra-cli: " + c.root + ": it could not be read: Is a directory\n"},
      {{"--open=" + U8(c.tree.Path(u"d/grows/f"))}, 1,
       "tallyra-cli: " + U8(c.tree.Path(u"d/grows/f")) + ": it is neither a saved scan nor an ncdu export\n"},
      {{"--open=" + c.saved, "--disk"}, 1, "tallyra-cli: '" + c.saved + "' holds no sizes on disk (its scan counted none)\n"},
      {{"--open=" + c.saved, c.root}, 2,
       "tallyra-cli: option '--open' reads the tree from its file: it takes no FOLDER\nTry 'tallyra-cli --help' for "
       "more information.\n"},
      {{"--compare=" + c.saved, "--types", c.root}, 2,
       "tallyra-cli: option '--compare' lists folders: it takes no '--files', '--largest', '--types' or "
       "'--format=ncdu'\nTry 'tallyra-cli --help' for more information.\n"},
      {{"--save-scan=" + U8(c.tree.Path(u"no/such/folder/x")), c.root}, 1,
       "tallyra-cli: cannot write '" + U8(c.tree.Path(u"no/such/folder/x")) + "': No such file or directory\n"},
  };
  for (const auto& k : cases) {
    // Two cases can share their first argument; the expected status and message then tell them
    // apart.
    SCOPED_TRACE(k.arguments[0]);
    const CommandOutcome run = RunCli(k.arguments);
    EXPECT_EQ(run.status, k.status);
    // Standard error is compared whole, so an additional line fails the case too.
    EXPECT_EQ(run.err, k.err);
  }
}

}  // namespace
