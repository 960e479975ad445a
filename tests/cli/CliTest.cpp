// tallyra-cli run as a program: report lines, orders, exit codes, usage
// errors, the saved report's bytes, names that are not UTF-8.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/CliOptions.h"
#include "core/Text.h"
#include "report/ReportLines.h"
#include "tests/cli/CliRun.h"
#include "tests/support/TempTree.h"

namespace {

using Outcome = CommandOutcome;

// Row names in the order printed (lines 3 to the blank before the totals).
std::vector<std::string> RowNames(const std::string& out) {
  std::vector<std::string> names;
  std::istringstream lines(out);
  std::string line;
  for (int skip = 0; skip < 2 && std::getline(lines, line); ++skip) {
  }
  while (std::getline(lines, line) && !line.empty()) names.push_back(line.substr(0, line.find(' ')));
  return names;
}

// The command line's own words for a scan that gave up at `path`.
std::string StoppedLine(const std::string& path) {
  return "tallyra-cli: the scan stopped: " + path +
         " could not be read (--ignore-errors goes on past what cannot be read)\n";
}

void WriteText(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

}  // namespace

TEST(Cli, PrintsTheReportLines) {
  TempTree tree;
  tree.File(u"f", 10);
  tree.Folder(u"a/b");
  tree.File(u"a/x", 19970);
  tree.File(u"a/b/y", 30);
  const std::u16string longName(50, u'L');
  tree.Folder(longName);
  tree.File(longName + u"/z", 1234567);
  const Outcome run = RunCli({"--sort=name", U8(tree.Root())});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  const std::string root = U8(tree.Root());
  const std::string longPath = root + "/" + U8(longName);
  ASSERT_GT(longPath.size(), 60u);
  const std::string expected = "Directory: " + root + "\n\n" +        //
                               Row(".", "10") + "\n" +                 //
                               Row(root + "/a", "20,000") + "\n" +     //
                               longPath.substr(0, 60) + "\n" +         //
                               Row(longPath.substr(60), "1,234,567") + "\n\n" +
                               Row("Total:", " 1,254,577") + "\n";
  EXPECT_EQ(run.out, expected);
}

TEST(Cli, RowOrders) {
  TempTree tree;
  tree.File(u"own", 5);
  tree.File(u"a/f", 300);
  tree.File(u"B/f", 100);
  tree.File(u"c/f", 200);
  const std::string r = U8(tree.Root()) + "/";
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> names;
  } cases[] = {
      {{"--sort=name"}, {".", r + "a", r + "B", r + "c"}},
      {{"--sort", "name", "--reverse"}, {r + "c", r + "B", r + "a", "."}},
      {{"--sort=size"}, {r + "a", r + "c", r + "B", "."}},
      {{"--rev", "--sort=size"}, {".", r + "B", r + "c", r + "a"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.options;
    arguments.push_back(U8(tree.Root()));
    const Outcome run = RunCli(arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(RowNames(run.out), c.names) << c.options[0];
  }
  // Without --sort: "." first, then the subfolders in no set order.
  std::vector<std::string> names = RowNames(RunCli({U8(tree.Root())}).out);
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(names[0], ".");
  std::sort(names.begin() + 1, names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".", r + "B", r + "a", r + "c"}));
}

TEST(Cli, UsageErrorsHelpAndVersion) {
  TempTree tree;
  const std::string folder = U8(tree.Root());
  const std::vector<std::string> wrong[] = {
      {},
      {folder, folder},
      {"--sort=date", folder},
      {"--sort", folder},  // the folder taken as the sort key, then no folder
      {"--bogus", folder},
      {"-q", folder},
      {"-xz", folder},
      {"--re", folder},  // ambiguous: --reverse
      {"--ignore-errors=yes", folder},
      {"--output=", folder},
      {"--output"},
      {"--threads=0", folder},
      {"--threads=65", folder},
      {"--threads=two", folder},
      {"--threads=", folder},
      {"--threads=-1", folder},
      {"--reverse", folder},
      {"--format=xml", folder},
      {"--depth=2", folder},  // the text report lists one level only
      {"--format=csv", "--depth=-1", folder},
      {"--format=csv", "--depth=4294967296", folder},
      {"--largest=0", folder},
      {"--largest=ten", folder},
      {"--largest", "5", "--types", folder},
      {"--types", "--files", folder},
      {"--format=ncdu", "--files", folder},
      {"--format=ncdu", "--depth=2", folder},
      {"--lang=" + folder + "/none.txt", folder},
      {""},
  };
  for (const auto& arguments : wrong) {
    const Outcome run = RunCli(arguments);
    const std::string shown = arguments.empty() ? "(none)" : arguments[0];
    EXPECT_EQ(run.status, 2) << shown;
    EXPECT_EQ(run.out, "") << shown;
    EXPECT_EQ(run.err.rfind("tallyra-cli: ", 0), 0u) << shown;
    EXPECT_NE(run.err.find("Try 'tallyra-cli --help' for more information."), std::string::npos) << shown;
  }
  // Short options combine as getopt takes them.
  const Outcome blamed = RunCli({"-xy", folder});
  EXPECT_EQ(blamed.err.rfind("tallyra-cli: invalid option -- 'y'\n", 0), 0u) << blamed.err;
  for (const char* combined : {"-xx", "-x"}) {
    const Outcome run = RunCli({combined, folder});
    EXPECT_EQ(run.status, 0) << combined << ": " << run.err;
  }
  const Outcome help = RunCli({"--bogus", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: tallyra-cli [OPTION]... FOLDER\n", 0), 0u);
  EXPECT_EQ(help.err, "");
  const Outcome version = RunCli({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("tallyra-cli (Tallyra) ", 0), 0u);
  // "--" ends the options: a folder whose name begins with a dash.
  tree.File(u"-d/f", 3);
  const Outcome dashed = RunCli({"--", "-d"}, {"env", "-C", folder});
  EXPECT_EQ(dashed.status, 0) << dashed.err;
  EXPECT_NE(dashed.out.find(Row("Total:", " 3")), std::string::npos);
}

// The folder that stopped the scan and the reason, then the interface's text.
TEST(Cli, AbortedScanNamesTheFolderAndTheReason) {
  TempTree tree;
  const std::string missing = U8(tree.Path(u"missing"));
  const std::string told = "tallyra-cli: cannot read " + missing + ": No such file or directory\n";
  const Outcome run = RunCli({"--sort=name", missing});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, told + StoppedLine(missing));
  // With --ignore-errors on, the way past it is no advice.
  const Outcome ignoring = RunCli({"--ignore-errors", missing});
  EXPECT_EQ(ignoring.status, 1);
  EXPECT_EQ(ignoring.out, "");
  EXPECT_EQ(ignoring.err, told + "tallyra-cli: the scan stopped: " + missing + " could not be read\n");
}

// A folder the user may not read, as an unprivileged user sees it.
TEST(Cli, UnreadableSubfolderAsAnUnprivilegedUser) {
  if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "needs root and setpriv";
  TempTree tree;
  tree.File(u"open/f", 7);
  tree.File(u"closed/g", 9);
  chmod(U8(tree.Root()).c_str(), 0755);
  chmod(U8(tree.Path(u"closed")).c_str(), 0);
  const std::vector<std::string> nobody = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  const std::string told = "tallyra-cli: cannot read " + U8(tree.Path(u"closed")) + ": Permission denied\n";
  const Outcome aborted = RunCli({U8(tree.Root())}, nobody);
  EXPECT_EQ(aborted.status, 1) << aborted.err;
  EXPECT_EQ(aborted.out, "");
  EXPECT_EQ(aborted.err.rfind(told, 0), 0u) << aborted.err;
  const Outcome ignored = RunCli({"--ignore-errors", "--sort=size", U8(tree.Root())}, nobody);
  EXPECT_EQ(ignored.status, 3) << ignored.err;
  EXPECT_EQ(ignored.err, told);
  EXPECT_NE(ignored.out.find(Row(U8(tree.Path(u"closed")), "0") + "\n"), std::string::npos) << ignored.out;
  EXPECT_NE(ignored.out.find(Row("Total:", " 7") + "\n"), std::string::npos);
}

// A folder whose names can be listed but not searched (mode 444): the sizes of
// its files cannot be read, which is a read failure, not a folder of 0 bytes.
TEST(Cli, FolderListableButNotSearchableFailsTheScan) {
  if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "needs root and setpriv";
  TempTree tree;
  tree.File(u"open/f", 7);
  tree.File(u"names/a", 16000);
  chmod(U8(tree.Root()).c_str(), 0755);
  chmod(U8(tree.Path(u"open")).c_str(), 0755);
  chmod(U8(tree.Path(u"names")).c_str(), 0444);
  const std::vector<std::string> nobody = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  const std::string told = "tallyra-cli: cannot read " + U8(tree.Path(u"names/a")) + ": Permission denied\n";
  const Outcome aborted = RunCli({U8(tree.Root())}, nobody);
  EXPECT_EQ(aborted.status, 1) << aborted.err;
  EXPECT_EQ(aborted.out, "");
  EXPECT_EQ(aborted.err.rfind(told, 0), 0u) << aborted.err;
  const Outcome ignored = RunCli({"--ignore-errors", U8(tree.Root())}, nobody);
  EXPECT_EQ(ignored.status, 3) << ignored.err;
  EXPECT_EQ(ignored.err, told);
  EXPECT_NE(ignored.out.find(Row(U8(tree.Path(u"names")), "0") + "\n"), std::string::npos) << ignored.out;
  EXPECT_NE(ignored.out.find(Row("Total:", " 7") + "\n"), std::string::npos);
}

// The saved report is byte for byte the report's lines as UTF-16LE with a
// byte-order mark and CR LF line ends.
TEST(Cli, OutputFileHoldsTheSavedReportsBytes) {
  TempTree tree;
  tree.File(u"caf\u00e9/f", 2048);
  tree.File(u"own", 1);
  const std::string file = U8(tree.Path(u"report.txt"));
  const Outcome run = RunCli({"--output=" + file, "--sort=name", U8(tree.Root())});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  const std::vector<ListRow> rows = {{u".", u"1"}, {tree.Path(u"caf\u00e9"), u"2,048"}};
  std::string golden = "\xff\xfe";
  for (const std::u16string& line : report::BuildReportLines(u"Directory:", tree.Root(), rows, u"Total:", 2049)) {
    for (char16_t unit : line + u"\r\n") {
      golden += static_cast<char>(unit & 0xFF);
      golden += static_cast<char>(unit >> 8);
    }
  }
  EXPECT_EQ(ReadAll(file), golden);

  const Outcome failed = RunCli({"--output=" + U8(tree.Path(u"no/such/folder/r.txt")), U8(tree.Root())});
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.err.find("cannot write"), std::string::npos);
}

// A report saved over an old one on a disk that is full: the old report
// survives whole and no temporary file is left. A small tmpfs, mounted in a
// mount namespace of the test's own, is the full disk.
TEST(Cli, OutputOnAFullDiskKeepsTheOldReport) {
  if (geteuid() != 0 || access("/usr/bin/unshare", X_OK) != 0) GTEST_SKIP() << "needs root and unshare";
  TempTree tree;
  tree.File(u"scanned/f", 10);
  tree.Folder(u"disk");
  const std::string script =
      "mount -t tmpfs -o size=64k tmpfs \"$1\" || exit 77\n"
      "printf 'the old report' > \"$1/r.txt\"\n"
      "cat /dev/zero > \"$1/fill\" 2>/dev/null\n"
      "\"$2\" --output=\"$1/r.txt\" \"$3\"\n"
      "echo \"status $?\"\n"
      "cat \"$1/r.txt\"; echo; ls -A \"$1\"\n";
  const Outcome run = RunCommand({"unshare", "-m", "sh", "-c", script, "sh", U8(tree.Path(u"disk")), TALLYRA_CLI,
                                U8(tree.Path(u"scanned"))});
  if (run.status == 77) GTEST_SKIP() << "no tmpfs mount here: " << run.err;
  EXPECT_EQ(run.out, "status 1\nthe old report\nfill\nr.txt\n");
  EXPECT_EQ(run.err, "tallyra-cli: cannot write '" + U8(tree.Path(u"disk")) + "/r.txt': No space left on device\n");
}

// An old report is replaced only when it is the writer's own, keeping its
// mode; another user's report is written where it is when the writer may
// write it, else refused with the reason, as a shell's ">" would do.
TEST(Cli, OutputOverAnotherUsersReport) {
  if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "needs root and setpriv";
  TempTree tree;
  tree.File(u"scanned/f", 10);
  chmod(U8(tree.Root()).c_str(), 0755);
  chmod(U8(tree.Path(u"scanned")).c_str(), 0755);
  const auto as = [](uid_t uid) {
    return std::vector<std::string>{"setpriv", "--reuid=" + std::to_string(uid), "--regid=" + std::to_string(uid),
                                    "--clear-groups"};
  };
  const struct Case {
    const char* what;
    mode_t folderMode;
    uid_t owner;
    mode_t fileMode;
    uid_t writer;
    int status;
    std::string err;
    bool replaced;  // a new file took the old one's name, else the old one was written or left alone
  } cases[] = {
      {"another user's 0666 report in a sticky folder", 01777, 65534, 0666, 65533, 0, "", false},
      {"root's 0644 report in a 777 folder", 0777, 0, 0644, 65534, 1, "Permission denied", false},
      {"the writer's own report", 0777, 65534, 0640, 65534, 0, "", true},
      {"the writer's own report in a sticky folder", 01777, 65534, 0604, 65534, 0, "", true},
      {"a user's report written by root", 0755, 65534, 0600, 0, 0, "", false},
  };
  int number = 0;
  for (const Case& c : cases) {
    const std::string folder = U8(tree.Root()) + "/out" + std::to_string(++number);
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);
    const std::string report = folder + "/r.txt";
    WriteText(report, "the old report");
    ASSERT_EQ(chown(report.c_str(), c.owner, c.owner), 0);
    ASSERT_EQ(chmod(report.c_str(), c.fileMode), 0);
    struct stat before {};
    ASSERT_EQ(stat(report.c_str(), &before), 0);

    const Outcome run = RunCli({"--output=" + report, U8(tree.Path(u"scanned"))}, as(c.writer));
    EXPECT_EQ(run.status, c.status) << c.what << ": " << run.err;
    EXPECT_EQ(run.err, c.err.empty() ? "" : "tallyra-cli: cannot write '" + report + "': " + c.err + "\n") << c.what;
    struct stat after {};
    ASSERT_EQ(stat(report.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, c.owner) << c.what;
    EXPECT_EQ(after.st_mode & 07777, c.fileMode) << c.what;
    EXPECT_EQ(after.st_ino != before.st_ino, c.replaced) << c.what;
    EXPECT_EQ(ReadAll(report).rfind(c.status == 0 ? "\xff\xfe" : "the old report", 0), 0u) << c.what;
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"r.txt"}) << c.what;
  }
}

// A folder of 5,000 subfolders with long CJK names: a report that takes long
// enough to be caught while it is written.
class CliManyFolders : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_tree = new TempTree;
    const std::string scanned = U8(s_tree->Path(u"scanned"));
    ASSERT_EQ(mkdir(scanned.c_str(), 0755), 0);
    const std::string wide = "\u6f22\u5b57\u306e\u9577\u3044\u30d5\u30a9\u30eb\u30c0\u540d\u524d\u3067\u3059";
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(mkdir((scanned + "/" + wide + wide + std::to_string(i)).c_str(), 0755), 0);
  }
  static void TearDownTestSuite() {
    delete s_tree;
    s_tree = nullptr;
  }
  static TempTree* s_tree;
};
TempTree* CliManyFolders::s_tree = nullptr;

// SIGINT, SIGTERM or SIGHUP while the report is being written: the temporary
// file goes, the old report stays as it was, and the program ends by the
// signal. The writer is stopped while its temporary file is there, then sent
// the signal, so that it is caught in the middle of writing.
TEST_F(CliManyFolders, SignalWhileWritingTheReportLeavesNothingBehind) {
  const std::string scanned = U8(s_tree->Path(u"scanned"));
  const std::string folder = U8(s_tree->Path(u"out"));
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const std::string report = folder + "/r.txt";
  const auto entries = [&folder] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    return names;
  };
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    WriteText(report, "the old report");
    bool caught = false;
    for (int attempt = 0; attempt < 20 && !caught; ++attempt) {
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        for (int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, SIG_DFL);  // as an interactive shell starts it
        execl(TALLYRA_CLI, TALLYRA_CLI, ("--output=" + report).c_str(), scanned.c_str(), static_cast<char*>(nullptr));
        _exit(127);
      }
      int status = 0;
      bool ended = false;
      while (!caught && !ended) {
        if (entries().size() > 1) {
          kill(child, SIGSTOP);
          ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
          if (WIFSTOPPED(status) && entries().size() > 1) {
            caught = true;
            kill(child, signal);
          }
          kill(child, SIGCONT);
        }
        ended = !caught && waitpid(child, &status, WNOHANG) == child;
      }
      if (!caught) continue;  // the report was whole before the writer could be stopped: again
      ASSERT_EQ(waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << strsignal(signal) << ": status " << status;
    }
    ASSERT_TRUE(caught) << strsignal(signal) << ": the writer was never caught writing";
    EXPECT_EQ(entries(), std::vector<std::string>{"r.txt"}) << strsignal(signal);
    EXPECT_EQ(ReadAll(report), "the old report") << strsignal(signal);
  }
}

// Targets that are no regular file are written where they are: devices,
// pipes, standard output, with the real error when the write fails.
TEST(Cli, OutputToDevicesAndPipes) {
  TempTree tree;
  tree.File(u"scanned/f", 10);
  const std::string scanned = U8(tree.Path(u"scanned"));
  const std::vector<ListRow> rows = {{u".", u"10"}};
  std::string report = "\xff\xfe";
  for (const std::u16string& line : report::BuildReportLines(u"Directory:", tree.Path(u"scanned"), rows, u"Total:", 10)) {
    for (char16_t unit : line + u"\r\n") {
      report += static_cast<char>(unit & 0xFF);
      report += static_cast<char>(unit >> 8);
    }
  }

  const Outcome null = RunCli({"--output=/dev/null", scanned});
  EXPECT_EQ(null.status, 0) << null.err;
  EXPECT_EQ(null.err, "");

  const Outcome full = RunCli({"--output=/dev/full", scanned});
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "tallyra-cli: cannot write '/dev/full': No space left on device\n");

  // Standard output that is a file: the report goes into that very file.
  const Outcome stdoutFile = RunCli({"--output=/dev/stdout", scanned});
  EXPECT_EQ(stdoutFile.status, 0) << stdoutFile.err;
  EXPECT_EQ(stdoutFile.out, report);

  // Standard output that is a pipe, and a named pipe.
  const std::string piped = U8(tree.Path(u"piped"));
  const Outcome pipe = RunCommand({"sh", "-c", "{ \"$0\" --output=/dev/stdout \"$1\"; echo \"status $?\" >&2; } | cat > \"$2\"",
                                   TALLYRA_CLI, scanned, piped});
  EXPECT_EQ(pipe.err, "status 0\n");
  EXPECT_EQ(ReadAll(piped), report);
  const std::string fifo = U8(tree.Path(u"fifo"));
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const Outcome named = RunCommand({"sh", "-c", "cat \"$2\" > \"$3\" & \"$0\" --output=\"$2\" \"$1\"; s=$?; wait; echo \"status $s\"",
                                    TALLYRA_CLI, scanned, fifo, piped});
  EXPECT_EQ(named.out, "status 0\n") << named.err;
  EXPECT_EQ(ReadAll(piped), report);
}

// -x and --one-file-system: a file system mounted inside the tree (a tmpfs,
// in a mount namespace of the test's own) is listed with size 0 and not entered.
TEST(Cli, OneFileSystemStaysOnTheScannedFolders) {
  if (geteuid() != 0 || access("/usr/bin/unshare", X_OK) != 0) GTEST_SKIP() << "needs root and unshare";
  TempTree tree;
  tree.File(u"own", 5);
  tree.File(u"same/f", 20);
  tree.Folder(u"mnt");
  const std::string script =
      "mount -t tmpfs tmpfs \"$1/mnt\" || exit 77\n"
      "mkdir \"$1/mnt/inside\" && head -c 3000 /dev/zero > \"$1/mnt/inside/big\"\n"
      "for options in -x --one-file-system --sort=name; do\n"
      "  \"$0\" --sort=name $options \"$1\"; echo \"status $?\"\n"
      "done\n";
  const Outcome run = RunCommand({"unshare", "-m", "sh", "-c", script, TALLYRA_CLI, U8(tree.Root())});
  if (run.status == 77) GTEST_SKIP() << "no tmpfs mount here: " << run.err;
  const std::string root = U8(tree.Root());
  const auto report = [&root](const std::string& mnt, const std::string& total) {
    return "Directory: " + root + "\n\n" + Row(".", "5") + "\n" + Row(root + "/mnt", mnt) + "\n" +
           Row(root + "/same", "20") + "\n\n" + Row("Total:", total) + "\nstatus 0\n";
  };
  EXPECT_EQ(run.out, report("0", " 25") + report("0", " 25") + report("3,000", " 3,025"));
  EXPECT_EQ(run.err, "");
}

TEST(Cli, LanguageFileGivesTheTexts) {
  TempTree tree;
  tree.File(u"scanned/f", 1000);
  const std::string lang = U8(tree.Path(u"Deutsch.txt"));
  WriteText(lang, "IDS_DIRECTORY\tVerzeichnis:\r\nIDS_TOTAL Summe:\r\nIDS_ERRMES Abgebrochen.\r\n");
  // The texts reach the terminal as names do: their controls escaped.
  const std::string hostile = U8(tree.Path(u"hostile.txt"));
  std::string wide = "\xff\xfe";
  for (const char16_t unit : std::u16string(u"IDS_DIRECTORY \x1b[2JDir:\u202E\r\nIDS_TOTAL \u009B31mSum:\r\n")) {
    wide += static_cast<char>(unit & 0xFF);
    wide += static_cast<char>(unit >> 8);
  }
  WriteText(hostile, wide);
  const Outcome escaped = RunCli({"--lang", hostile, U8(tree.Path(u"scanned"))});
  EXPECT_EQ(escaped.status, 0) << escaped.err;
  EXPECT_EQ(escaped.out.rfind("\\x1B[2JDir:\\u202E " + U8(tree.Path(u"scanned")) + "\n", 0), 0u) << escaped.out;
  EXPECT_NE(escaped.out.find("\n\\u009B31mSum:   "), std::string::npos) << escaped.out;
  const Outcome run = RunCli({"--lang", lang, U8(tree.Path(u"scanned"))});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind("Verzeichnis: " + U8(tree.Path(u"scanned")) + "\n", 0), 0u);
  std::string totalsLine = "\n";
  totalsLine += Row("Summe:", " 1,000") + "\n";
  EXPECT_NE(run.out.find(totalsLine), std::string::npos);
  const Outcome aborted = RunCli({"--lang=" + lang, U8(tree.Path(u"missing"))});
  // The window's error text speaks of its check box and its red rows: the command line has words of its own.
  EXPECT_EQ(aborted.err, "tallyra-cli: cannot read " + U8(tree.Path(u"missing")) + ": No such file or directory\n" +
                             StoppedLine(U8(tree.Path(u"missing"))));
}

// The language file read once: from standard input that is a pipe, from a
// named pipe; one that breaks off while being read is refused as one that
// cannot be opened.
TEST(Cli, LanguageFileFromPipesAndReadErrors) {
  TempTree tree;
  tree.File(u"scanned/f", 10);
  const std::string scanned = U8(tree.Path(u"scanned"));
  // Appended, not concatenated: GCC 12 takes `"\n" + std::string` for an overlapping copy in Release.
  std::string summe = "\n";
  summe += Row("Summe:", " 10");
  summe += "\n";
  const Outcome piped =
      RunCommand({"sh", "-c", "printf 'IDS_TOTAL Summe:\\n' | \"$0\" --lang=/dev/stdin \"$1\"", TALLYRA_CLI, scanned});
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_NE(piped.out.find(summe), std::string::npos) << piped.out;

  const std::string fifo = U8(tree.Path(u"lang.fifo"));
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const Outcome named = RunCommand(
      {"sh", "-c", "printf '\\377\\376I\\0D\\0S\\0_\\0T\\0O\\0T\\0A\\0L\\0 \\0S\\0u\\0m\\0m\\0e\\0:\\0' > \"$2\" & "
                   "\"$0\" --lang=\"$2\" \"$1\"",
       TALLYRA_CLI, scanned, fifo});
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_NE(named.out.find(summe), std::string::npos) << named.out;

  const Outcome broken = RunCli({"--lang=/proc/self/mem", scanned});
  EXPECT_EQ(broken.status, 2);
  EXPECT_EQ(broken.out, "");
  EXPECT_EQ(broken.err.rfind("tallyra-cli: cannot read language file '/proc/self/mem': Input/output error\n", 0), 0u)
      << broken.err;
}

// Whatever the language file holds as the window's error text, or without
// one, a scan that gave up ends with the command line's own words; a file
// that fails is named as a file (the window's text says "a folder").
TEST(Cli, AbortedScanEndsWithItsOwnWords) {
  TempTree tree;
  const std::string missing = U8(tree.Path(u"missing"));
  for (const char* content : {"IDS_TOTAL Summe:\n", "IDS_ERRMES\nIDS_TOTAL Summe:\n", "IDS_ERRMES Abgebrochen.\n"}) {
    const std::string lang = U8(tree.Path(u"Deutsch.txt"));
    WriteText(lang, content);
    const Outcome run = RunCli({"--lang=" + lang, missing});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "tallyra-cli: cannot read " + missing + ": No such file or directory\n" + StoppedLine(missing))
        << content;
  }
}

TEST(Cli, AbortedScanAtAFileNamesTheFile) {
  if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "needs root and setpriv";
  TempTree tree;
  tree.File(u"names/a", 16000);
  chmod(U8(tree.Root()).c_str(), 0755);
  chmod(U8(tree.Path(u"names")).c_str(), 0444);  // listed, but the file's size cannot be read
  const Outcome run =
      RunCli({U8(tree.Root())}, {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  const std::string file = U8(tree.Path(u"names/a"));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "tallyra-cli: cannot read " + file + ": Permission denied\n" + StoppedLine(file));
}

// File names are bytes: ones that are not UTF-8 come out as they are.
TEST(Cli, NamesThatAreNotUtf8ComeOutAsTheirBytes) {
  TempTree tree;
  const std::string odd = U8(tree.Root()) + "/bad\xff\xfe name";
  ASSERT_EQ(mkdir(odd.c_str(), 0755), 0);
  WriteText(odd + "/\x80", "12345");
  const Outcome run = RunCli({U8(tree.Root())});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find(Row(odd, "5") + "\n"), std::string::npos);
}

// CSV and JSON read back with Python's own parsers: every folder down to the
// depth, each name byte for byte (commas, quotes, line breaks, bytes that are
// not UTF-8), sizes and marks as the scan found them.
TEST(Cli, CsvAndJsonParseWithStandardParsersAndKeepEveryName) {
  TempTree tree;
  const std::string root = U8(tree.Root());
  const std::string names[] = {"/a,b", "/a,b/q\"u\"ote", "/a,b/q\"u\"ote/deeper", "/line\nbreak", "/bad\xff\xfe"};
  for (const std::string& name : names) ASSERT_EQ(mkdir((root + name).c_str(), 0755), 0) << name;
  WriteText(root + "/a,b/q\"u\"ote/f", "1234");
  WriteText(root + "/bad\xff\xfe/g", "12");
  // Prints "depth size error hex(path)" per folder, for either format.
  const std::string reader =
      "import csv, json, os, sys\n"
      "kind, path = sys.argv[1], sys.argv[2]\n"
      "rows = []\n"
      "if kind == 'csv':\n"
      "    with open(path, newline='', encoding='utf-8', errors='surrogateescape') as f:\n"
      "        for r in csv.DictReader(f):\n"
      "            rows.append((int(r['depth']), int(r['size']), r['error'] == '1', r['path']))\n"
      "else:\n"
      "    with open(path, encoding='utf-8') as f:\n"
      "        todo = [(json.load(f), 0)]\n"
      "    while todo:\n"
      "        node, depth = todo.pop(0)\n"
      "        rows.append((depth, node['size'], node['error'], node['path']))\n"
      "        todo += [(c, depth + 1) for c in node.get('children', [])]\n"
      "for depth, size, error, p in sorted(rows, key=lambda r: os.fsencode(r[3])):\n"
      "    print(depth, size, int(error), os.fsencode(p).hex())\n";
  const auto hex = [](const std::string& bytes) {
    std::string out;
    char pair[3];
    for (const unsigned char c : bytes) {
      std::snprintf(pair, sizeof pair, "%02x", c);
      out += pair;
    }
    return out;
  };
  std::string expected = "0 6 0 " + hex(root) + "\n";
  const std::pair<std::string, int> listed[] = {{"/a,b", 4}, {"/a,b/q\"u\"ote", 4}, {"/bad\xff\xfe", 2}, {"/line\nbreak", 0}};
  for (const auto& [name, size] : listed) {
    expected += std::to_string(std::count(name.begin(), name.end(), '/')) + " " + std::to_string(size) + " 0 " +
                hex(root + name) + "\n";
  }
  for (const char* format : {"csv", "json"}) {
    SCOPED_TRACE(format);
    const Outcome run = RunCli({std::string("--format=") + format, "--depth=2", root});
    ASSERT_EQ(run.status, 0) << run.err;
    // Printed, and saved with --output: the same bytes.
    const std::string file = root + "." + format;
    ASSERT_EQ(RunCli({std::string("--format=") + format, "--depth=2", "--output=" + file, root}).status, 0);
    EXPECT_EQ(ReadAll(file), run.out);
    const Outcome read = RunCommand({"python3", "-c", reader, format, file});
    unlink(file.c_str());
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out, expected);
  }
}

// --disk counts what du counts by default: the blocks of files and folders, a
// file with several hard links once, a sparse file by its blocks. Which folder
// counts a linked file does not depend on the threads.
TEST(Cli, DiskSizesMatchDuAndCountHardLinksOnce) {
  TempTree tree;
  const std::string root = U8(tree.Root());
  for (const char* folder : {"/a", "/a/b", "/c"}) ASSERT_EQ(mkdir((root + folder).c_str(), 0755), 0);
  WriteText(root + "/a/f", std::string(100000, 'x'));
  ASSERT_EQ(link((root + "/a/f").c_str(), (root + "/c/f2").c_str()), 0);
  ASSERT_EQ(link((root + "/a/f").c_str(), (root + "/a/b/f3").c_str()), 0);
  WriteText(root + "/a/b/g", std::string(5000, 'y'));
  WriteText(root + "/c/sparse", "");
  ASSERT_EQ(truncate((root + "/c/sparse").c_str(), 1LL << 30), 0);
  ASSERT_EQ(symlink("/usr", (root + "/link").c_str()), 0);

  const Outcome du = RunCommand({"du", "-s", "-B1", root});
  ASSERT_EQ(du.status, 0) << du.err;
  const std::string duBytes = du.out.substr(0, du.out.find('\t'));
  const Outcome disk = RunCli({"--disk", "--format=csv", "--depth=0", root});
  ASSERT_EQ(disk.status, 0) << disk.err;
  const std::string record = disk.out.substr(disk.out.find("\r\n") + 2);
  EXPECT_EQ(record.substr(0, record.find(',', record.find(',', record.find(',') + 1) + 1)),
            root + ",0," + std::to_string(100000 * 3 + 5000 + (1LL << 30) + 4))  // the link: its own 4 bytes
      << "the apparent size still counts every link";
  EXPECT_NE(record.find("," + duBytes + ","), std::string::npos) << record << " against du's " << duBytes;

  // The text report's sizes are on disk too, its total du's.
  const Outcome text = RunCli({"--disk", root});
  EXPECT_NE(text.out.find(U8(report::TotalFigure(std::stoull(duBytes))) + "\n"), std::string::npos) << text.out;
  const Outcome one = RunCli({"--disk", "--format=csv", "--depth=9", "--threads=1", root});
  const Outcome eight = RunCli({"--disk", "--format=csv", "--depth=9", "--threads=8", root});
  EXPECT_EQ(one.out, eight.out);
  // Without --disk nothing changes.
  EXPECT_EQ(RunCli({"--format=csv", root}).out.find("size_on_disk"), std::string::npos);
}

// Control characters in names reach neither the terminal nor the report's
// layout: each has a visible escape, "\" is doubled so that no escape is
// ambiguous, and every printed line is a line of the report.
TEST(Cli, ControlCharactersInNamesAreShownVisibly) {
  TempTree tree;
  struct Case {
    std::string name;  // bytes on the disk
    std::string shown;
  } const cases[] = {
      {"\x1b]0;pwned\a\x1b[2J", "\\x1B]0;pwned\\x07\\x1B[2J"},
      {"two\nTotal: 999", "two\\nTotal: 999"},
      {"tab\tcr\r", "tab\\tcr\\r"},
      {"back\\nslash", "back\\\\nslash"},
      {"del\x7f", "del\\x7F"},
      {"c1\xc2\x9b" "x", "c1\\u009Bx"},
      {"raw\x9b" "x\xff", "raw\\x9Bx\xff"},  // a lone byte: C1 to an 8-bit terminal; 0xFF is no control
      {"caf\xc3\xa9", "caf\xc3\xa9"},
      // The bidirectional controls, which would draw the columns in another order.
      {"rlo\xe2\x80\xae" "txt.exe", "rlo\\u202Etxt.exe"},
      {"marks\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c", "marks\\u200E\\u200F\\u061C"},
      {"embed\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad", "embed\\u202A\\u202B\\u202C\\u202D"},
      {"isolate\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9", "isolate\\u2066\\u2067\\u2068\\u2069"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(mkdir((U8(tree.Root()) + "/" + c.name).c_str(), 0755), 0);
    WriteText(U8(tree.Root()) + "/" + c.name + "/f", "123");
  }
  const Outcome run = RunCli({"--sort=name", "."}, {"env", "-C", U8(tree.Root())});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const Case& c : cases) EXPECT_NE(run.out.find("\n./" + c.shown + "   "), std::string::npos) << c.shown;
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 2 + 1 + std::size(cases) + 2) << run.out;
  for (size_t i = 0; i < run.out.size(); ++i) {
    const auto byte = static_cast<unsigned char>(run.out[i]);
    EXPECT_TRUE((byte >= 0x20 && byte != 0x7F) || byte == '\n') << "byte " << int(byte) << " at " << i;
    if (byte == 0xC2 && i + 1 < run.out.size()) {
      EXPECT_GE(static_cast<unsigned char>(run.out[i + 1]), 0xA0) << "a C1 character at " << i;
    }
  }

  // Standard error: the place that could not be read.
  const Outcome missing = RunCli({"gone\x1b[2J"}, {"env", "-C", U8(tree.Root())});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "tallyra-cli: cannot read gone\\x1B[2J: No such file or directory\n" +
                             StoppedLine("gone\\x1B[2J"));

  // The saved report is the program's own format: names as they are, the
  // bytes that are not UTF-8 as U+DC80..U+DCFF, which give them back.
  const std::string file = U8(tree.Root()) + "-report.txt";
  ASSERT_EQ(RunCli({"--sort=name", "--output=" + file, "."}, {"env", "-C", U8(tree.Root())}).status, 0);
  const std::string saved = ReadAll(file);
  unlink(file.c_str());
  ASSERT_GE(saved.size(), 2u);
  std::u16string units;
  for (size_t i = 2; i + 1 < saved.size(); i += 2)
    units += static_cast<char16_t>(static_cast<unsigned char>(saved[i]) | static_cast<unsigned char>(saved[i + 1]) << 8);
  EXPECT_NE(units.find(u"./raw\xDC9Bx\xDCFF"), std::u16string::npos);
  const std::string decoded = U8(units);
  for (const Case& c : cases) {
    if (c.name.find('\n') != std::string::npos) continue;  // its row is two lines in the saved report too
    EXPECT_NE(decoded.find("\r\n./" + c.name + "   "), std::string::npos) << c.shown;
  }
  EXPECT_NE(decoded.find("\r\n./two\nTotal: 999"), std::string::npos);
}

// The report's file is named as the system sees it: a folder that does not
// exist is no folder.
TEST(Cli, OutputIntoAFolderNamesTheRealReason) {
  TempTree tree;
  tree.File(u"scanned/f", 1);
  tree.Folder(u"existing");
  const struct {
    std::string output;
    std::string reason;
  } cases[] = {
      {U8(tree.Path(u"missing/")), "No such file or directory"},
      {U8(tree.Path(u"missing/r.txt")), "No such file or directory"},
      {U8(tree.Path(u"existing/")), "Is a directory"},
      {U8(tree.Path(u"existing")), "Is a directory"},
      {U8(tree.Path(u"scanned/f/")), "Not a directory"},
  };
  for (const auto& c : cases) {
    const Outcome run = RunCli({"--output=" + c.output, U8(tree.Path(u"scanned"))});
    EXPECT_EQ(run.status, 1) << c.output;
    EXPECT_EQ(run.err, "tallyra-cli: cannot write '" + c.output + "': " + c.reason + "\n");
  }
}

// However many threads list the folders, the report is the same, byte for
// byte: printed (sorted both ways) and saved.
TEST(Cli, ThreadsGiveTheSameReport) {
  TempTree tree;
  for (int i = 0; i < 6; ++i) {
    std::u16string top = u"d";
    top += text::Decimal(i);
    tree.File(top + u"/f", 100 * i + 1);
    for (int j = 0; j < 5; ++j) {
      tree.File(top + u"/s" + text::Decimal(j) + u"/g", 7 * j + i);
      tree.File(top + u"/s" + text::Decimal(j) + u"/t/h", 3);
    }
  }
  tree.File(u"own", 11);
  const std::string folder = U8(tree.Root());
  for (const char* sort : {"--sort=name", "--sort=size"}) {
    const Outcome one = RunCli({"--threads=1", sort, folder});
    ASSERT_EQ(one.status, 0) << one.err;
    for (const char* threads : {"--threads=2", "--threads=8"}) {
      const Outcome many = RunCli({threads, sort, folder});
      EXPECT_EQ(many.status, 0) << many.err;
      EXPECT_EQ(many.out, one.out) << threads << " " << sort;
    }
    EXPECT_EQ(RunCli({sort, folder}).out, one.out) << sort;
  }
  const std::string saved = U8(tree.Root()) + "-one.txt";
  const std::string savedDefault = U8(tree.Root()) + "-default.txt";
  ASSERT_EQ(RunCli({"--threads=1", "--sort=size", "--output=" + saved, folder}).status, 0);
  ASSERT_EQ(RunCli({"--sort=size", "--output=" + savedDefault, folder}).status, 0);
  EXPECT_EQ(ReadAll(saved), ReadAll(savedDefault));
  EXPECT_FALSE(ReadAll(saved).empty());
  unlink(saved.c_str());
  unlink(savedDefault.c_str());
}

// On a terminal, standard error shows the scan's progress and erases it at
// the end: what is left on the screen is the report alone.
TEST(Cli, ProgressLineOnATerminalOnly) {
  TempTree tree;
  tree.File(u"a/f", 5);
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string terminal = ptsname(master);
  // A terminal the scan can outlast: a folder big enough for a few redraws.
  for (int i = 0; i < 400; ++i) {
    std::u16string file = u"many/d";  // appended: GCC 12 warns falsely on "x" + string
    file += text::Decimal(i);
    file += u"/f";
    tree.File(file, 1);
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int slave = open(terminal.c_str(), O_RDWR);
    const int null = open("/dev/null", O_WRONLY);
    if (slave < 0 || null < 0) _exit(126);
    dup2(null, 1);
    dup2(slave, 2);
    execl(TALLYRA_CLI, TALLYRA_CLI, "--threads=1", U8(tree.Root()).c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::string shown;
  char buffer[4096];
  fcntl(master, F_SETFL, O_NONBLOCK);
  for (ssize_t got; (got = read(master, buffer, sizeof buffer)) > 0;) shown.append(buffer, static_cast<size_t>(got));
  close(master);
  // Nothing, when the scan ended before the first redraw; else lines each erased.
  if (!shown.empty()) {
    EXPECT_NE(shown.find(" folders, "), std::string::npos) << shown;
    EXPECT_EQ(shown.substr(shown.size() - 4), "\r\033[K") << shown;
  }
}


// By default a symbolic link counts as a file of its own size and no link to a
// folder is entered; --follow-links enters it (a link up the tree is not
// entered twice) and counts a link to a file as the file; --help says so.
TEST(Cli, LinksAreFollowedOnlyWhenAsked) {
  TempTree tree;
  tree.File(u"a/big", 100000);
  ASSERT_EQ(symlink("a", U8(tree.Path(u"b")).c_str()), 0);
  ASSERT_EQ(symlink("..", U8(tree.Path(u"a/up")).c_str()), 0);
  const std::string root = U8(tree.Root());
  const Outcome plain = RunCli({"--sort=name", root});
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(RowNames(plain.out), (std::vector<std::string>{".", root + "/a"}));
  EXPECT_NE(plain.out.find(Row("Total:", " 100,003")), std::string::npos) << plain.out;  // b: 1 byte, a/up: 2
  const Outcome followed = RunCli({"--follow-links", "--sort=name", root});
  EXPECT_EQ(followed.status, 3) << followed.err;  // a/up leads back up: the top is marked
  EXPECT_EQ(RowNames(followed.out), (std::vector<std::string>{".", root + "/a", root + "/b"}));
  EXPECT_NE(followed.out.find(Row("Total:", " 200,000")), std::string::npos) << followed.out;
  EXPECT_NE(followed.err.find("not entering " + root + "/a/up: it is a folder above itself"), std::string::npos)
      << followed.err;
  EXPECT_NE(RunCli({"--help"}).out.find("--follow-links"), std::string::npos);
}

// --disk --sort=size orders by the sizes on disk in every format: a sparse
// file is large by length and takes almost nothing on the disk.
TEST(Cli, DiskSizeOrderIsTheSameInEveryFormat) {
  TempTree tree;
  const std::string root = U8(tree.Root());
  for (const char* folder : {"/sparse", "/real"}) ASSERT_EQ(mkdir((root + folder).c_str(), 0755), 0);
  WriteText(root + "/sparse/f", "");
  ASSERT_EQ(truncate((root + "/sparse/f").c_str(), 100 << 20), 0);
  WriteText(root + "/real/f", std::string(1 << 20, 'x'));
  const struct {
    std::vector<std::string> options;
    bool realFirst;
  } cases[] = {
      {{"--disk", "--sort=size"}, true},
      {{"--disk", "--sort=size", "--reverse"}, false},
      {{"--sort=size"}, false},
  };
  for (const auto& c : cases) {
    for (const char* format : {"--format=text", "--format=csv", "--format=json"}) {
      std::vector<std::string> arguments = c.options;
      arguments.push_back(format);
      arguments.push_back(root);
      const Outcome run = RunCli(arguments);
      SCOPED_TRACE(format + (" " + c.options.back()) + (c.options[0] == "--disk" ? " --disk" : ""));
      ASSERT_EQ(run.status, 0) << run.err;
      const size_t real = run.out.find(root + "/real");
      const size_t sparse = run.out.find(root + "/sparse");
      ASSERT_NE(real, std::string::npos);
      ASSERT_NE(sparse, std::string::npos);
      EXPECT_EQ(real < sparse, c.realFirst) << run.out;
    }
  }
}

// The separators typed at the end of the folder are not doubled in the paths
// below it; "/" stays the root.
TEST(Cli, FolderEndingInSeparators) {
  TempTree tree;
  tree.File(u"h/a/f", 4);
  for (const char* typed : {"./h//", "./h/", "./h"}) {
    const Outcome run = RunCli({typed}, {"env", "-C", U8(tree.Root())});
    ASSERT_EQ(run.status, 0) << typed << ": " << run.err;
    EXPECT_EQ(run.out.rfind("Directory: ./h\n", 0), 0u) << typed << ": " << run.out;
    // Appended, not added to a temporary: GCC 12 at -O3 warns falsely of overlap there.
    std::string row = "\n";
    row += Row("./h/a", "4");
    row += "\n";
    EXPECT_NE(run.out.find(row), std::string::npos) << typed << ": " << run.out;
    const Outcome csv = RunCli({"--format=csv", typed}, {"env", "-C", U8(tree.Root())});
    EXPECT_NE(csv.out.find("\r\n./h/a,1,"), std::string::npos) << typed << ": " << csv.out;
  }
  for (const char* root : {"/", "//", "///"}) {
    const cli::ParseResult parsed = cli::ParseArguments({root});
    EXPECT_EQ(parsed.options.folder, "/") << root;
  }
}

// A language file is a file or a pipe of at most 1 MiB: a device is refused
// at once, and a pipe that never ends is read only so far.
TEST(Cli, LanguageFileThatIsADeviceOrNeverEnds) {
  TempTree tree;
  tree.File(u"scanned/f", 10);
  const std::string scanned = U8(tree.Path(u"scanned"));
  const Outcome zero = RunCli({"--lang=/dev/zero", scanned});
  EXPECT_EQ(zero.status, 2);
  EXPECT_EQ(zero.err.rfind("tallyra-cli: cannot open language file '/dev/zero': it is a device, not a file or a pipe\n", 0),
            0u)
      << zero.err;
  for (const char* endless : {"yes 'IDS_TOTAL Summe:'", "{ printf '\\377\\376'; cat /dev/zero; }"}) {
    const Outcome run = RunCommand({"sh", "-c", std::string(endless) + " | \"$0\" --lang=/dev/stdin \"$1\"", TALLYRA_CLI, scanned});
    EXPECT_EQ(run.status, 2) << endless;
    EXPECT_EQ(run.out, "") << endless;
    EXPECT_EQ(run.err.rfind("tallyra-cli: cannot read language file '/dev/stdin': it holds more than 1024 KiB\n", 0), 0u)
        << endless << ": " << run.err;
  }
}

// A folder that leads back up the tree (a bind mount, in a mount namespace of
// the test's own) is marked in CSV and JSON, and the exit status says so too.
TEST(Cli, FolderLeadingBackUpMarksTheExitStatusAsTheExport) {
  if (geteuid() != 0 || access("/usr/bin/unshare", X_OK) != 0) GTEST_SKIP() << "needs root and unshare";
  TempTree tree;
  tree.File(u"a/f", 5);
  tree.Folder(u"a/up");
  const std::string root = U8(tree.Root());
  const std::string script =
      "mount --bind \"$1\" \"$1/a/up\" || exit 77\n"
      "for format in text csv json; do\n"
      "  \"$0\" --format=$format \"$1\" > \"$1.$format\"; echo \"status $?\"\n"
      "done\n";
  const Outcome run = RunCommand({"unshare", "-m", "sh", "-c", script, TALLYRA_CLI, root});
  if (run.status == 77) GTEST_SKIP() << "no bind mount here: " << run.err;
  EXPECT_EQ(run.out, "status 3\nstatus 3\nstatus 3\n");
  const std::string told = "tallyra-cli: not entering " + root + "/a/up: it is a folder above itself\n";
  EXPECT_EQ(run.err, told + told + told);
  const std::string csv = ReadAll(root + ".csv");
  const std::string json = ReadAll(root + ".json");
  for (const char* format : {"text", "csv", "json"}) unlink((root + "." + format).c_str());
  EXPECT_NE(csv.find("\r\n" + root + ",0,5,0,2,1,1\r\n"), std::string::npos) << csv;
  EXPECT_EQ(json.rfind("{\"path\": \"" + root + "\", \"size\": 5, \"own_size\": 0, \"folders\": 2, \"files\": 1, \"error\": true", 0), 0u)
      << json;
}
