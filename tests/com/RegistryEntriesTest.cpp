// registry-entries run as a program: its lines, replayed into a registry, equal what the registrar writes; errors.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "com/Registrar.h"
#include "core/Text.h"
#include "tests/com/MemoryRegistry.h"
#include "tests/support/RunCommand_posix.h"
#include "tests/support/TempTree.h"

namespace {

using com::RegRoot;

// Runs the registry-entries tool as a separate process and checks its output, exit status and
// error text. The tool prints tab-separated lines, "key ROOT PATH MARK" and "value ROOT PATH NAME
// TYPE DATA", with awkward characters written as %XX. Replay takes these lines apart with Fields,
// Unescape and ValueOf and writes them into a CMemoryRegistry; Registered runs the same scripts
// through com::RunScript. Equal dumps mean that an installer taking the lines gets the same keys
// and values as the registrar writes.
const std::string kSource = TALLYRA_SOURCE_DIR;
const char kAppId[] = "{0426057C-84BF-4A94-80FC-E916BC6B4334}";
// An apostrophe in the module's folder: the value stands in quotes, so it goes in doubled.
const char kModule[] = "C:\\Bob's Tools\\TallyraExt.dll";

// The list is taken by value because the program's path is put in front of the arguments.
CommandOutcome RunTool(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), TALLYRA_REGISTRY_ENTRIES);
  return RunCommand(arguments);
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  std::string field;
  while (std::getline(in, field, '\t')) fields.push_back(field);
  // getline yields no field after a final tab, so a string value with empty data would come out
  // one field short. "s" and a tab has to give two fields, the second empty.
  if (!line.empty() && line.back() == '\t') fields.emplace_back();
  return fields;
}

std::u16string Unescape(const std::string& field) {
  std::string bytes;
  for (size_t i = 0; i < field.size(); ++i) {
    // A percent sign with fewer than two characters after it is copied as it stands.
    if (field[i] == '%' && i + 2 < field.size()) {
      // "%09" becomes a tab; the loop's own step then passes the second digit's place.
      bytes += static_cast<char>(std::stoi(field.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      bytes += field[i];
    }
  }
  // Decoded only once the bytes are complete, since a character outside ASCII takes several of
  // them.
  return text::FromUtf8(bytes);
}

RegRoot RootNamed(const std::string& name) {
  if (name == "HKCU") return RegRoot::CurrentUser;
  if (name == "HKLM") return RegRoot::LocalMachine;
  if (name == "HKU") return RegRoot::Users;
  // An unknown name fails the test here, but the function still has to return some root.
  EXPECT_EQ(name, "HKCR");
  return RegRoot::ClassesRoot;
}

// Reads fields 3 to 5, so the caller must have made sure that the line has six.
com::RegValue ValueOf(const std::vector<std::string>& fields) {
  com::RegValue value;
  value.name = Unescape(fields[3]);
  const std::string& data = fields[5];
  if (fields[4] == "s" || fields[4] == "e") {
    value.type = fields[4] == "s" ? com::RegType::String : com::RegType::ExpandString;
    value.text = Unescape(data);
  } else if (fields[4] == "d") {
    value.type = com::RegType::DWord;
    // stoul, because numbers up to 4294967295 do not fit an int.
    value.number = static_cast<uint32_t>(std::stoul(data));
  } else {
    EXPECT_EQ(fields[4], "b");
    value.type = com::RegType::Binary;
    // Two digits make one byte: "00FF7F" gives 00, FF and 7F.
    for (size_t i = 0; i + 1 < data.size(); i += 2)
      value.bytes.push_back(static_cast<uint8_t>(std::stoi(data.substr(i, 2), nullptr, 16)));
  }
  return value;
}

// Writes every printed key and value into a fresh registry, as an installer
// taking the lines would; the key lines' marks go to `marks`, one "PATH MARK" each.
std::string Replay(const std::string& lines, std::vector<std::string>* marks = nullptr) {
  testreg::CMemoryRegistry registry;
  std::istringstream in(lines);
  std::string line;
  while (std::getline(in, line)) {
    const std::vector<std::string> fields = Fields(line);
    if (fields[0] == "key") {
      EXPECT_EQ(fields.size(), 4u) << line;
      EXPECT_EQ(registry.CreateKey(RootNamed(fields[1]), Unescape(fields[2])), com::kRegOk) << line;
      // The path is kept as printed, still escaped.
      if (marks) marks->push_back(fields[2] + " " + fields[3]);
    } else {
      EXPECT_EQ(fields[0], "value") << line;
      EXPECT_EQ(fields.size(), 6u) << line;
      // EXPECT_EQ reports a wrong count but goes on, so the line is skipped before ValueOf can
      // index past its end.
      if (fields.size() != 6u) continue;
      // SetValue fails on a key that does not exist, so this also checks that a key's line comes
      // before the lines of its values.
      EXPECT_EQ(registry.SetValue(RootNamed(fields[1]), Unescape(fields[2]), ValueOf(fields)), com::kRegOk) << line;
    }
  }
  return registry.Dump();
}

// What the registrar itself writes for the scripts, on a fresh registry.
std::string Registered(const std::vector<std::u16string>& scripts, const com::Replacements& replacements) {
  testreg::CMemoryRegistry registry;
  // The scripts share one registry and run in the order given, as the tool takes them.
  for (const std::u16string& script : scripts) {
    EXPECT_EQ(com::RunScript(script, replacements, true, registry), com::kRegOk);
  }
  return registry.Dump();
}

void WriteFile(const std::u16string& path, const std::string& bytes) {
  // Binary mode keeps line ends and byte-order marks as given. The temporary stream closes at the
  // end of the statement, so the file is complete before the tool opens it.
  std::ofstream(text::ToUtf8(path), std::ios::binary) << bytes;
}

}  // namespace

TEST(RegistryEntries, ServerScriptsGiveWhatTheRegistrarWrites) {
  const std::vector<std::string> scripts = {kSource + "/shellext/TallyraExt.rgs",
                                            kSource + "/shellext/TallyraShlExt.rgs"};
  const std::string quotedModule = text::ToUtf8(com::QuoteForScript(text::FromUtf8(kModule)));
  std::vector<std::string> arguments = {"--replace", std::string("APPID=") + kAppId, "--replace",
                                        "MODULE=" + quotedModule};
  // The scripts follow the options, the application script first, as the ServerScripts fixture
  // registers them.
  arguments.insert(arguments.end(), scripts.begin(), scripts.end());
  const CommandOutcome run = RunTool(arguments);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");

  std::vector<std::string> marks;
  const std::string replayed = Replay(run.out, &marks);
  // Uses the text already quoted for the tool, so both sides get the same replacement; quoting it
  // again would double the apostrophe twice.
  const com::Replacements replacements = {{u"APPID", text::FromUtf8(kAppId)}, {u"MODULE", text::FromUtf8(quotedModule)}};
  EXPECT_EQ(replayed, Registered({text::FromUtf8(ReadAll(scripts[0])), text::FromUtf8(ReadAll(scripts[1]))}, replacements));
  // Equal dumps could still share a quoting mistake, so the path is also looked for with its
  // single apostrophe.
  EXPECT_NE(replayed.find(std::string("  @ = s '") + kModule + "'"), std::string::npos) << replayed;

  // The lines keep the order of the scripts, unlike Dump, which sorts: here the id in braces comes
  // before TallyraExt.DLL. A "-" stands for a key without a mark.
  const std::vector<std::string> expectedMarks = {
      "AppID NoRemove",
      std::string("AppID\\") + kAppId + " -",
      "AppID\\TallyraExt.DLL -",
      "CLSID NoRemove",
      "CLSID\\{C99D5638-2D7D-48CD-8740-F403451C919D} ForceRemove",
      "CLSID\\{C99D5638-2D7D-48CD-8740-F403451C919D}\\InprocServer32 -",
      "Directory NoRemove",
      "Directory\\ShellEx NoRemove",
      "Directory\\ShellEx\\ContextMenuHandlers NoRemove",
      "Directory\\ShellEx\\ContextMenuHandlers\\TallyraShlExt ForceRemove",
      "Drive NoRemove",
      "Drive\\ShellEx NoRemove",
      "Drive\\ShellEx\\ContextMenuHandlers NoRemove",
      "Drive\\ShellEx\\ContextMenuHandlers\\TallyraShlExt ForceRemove",
  };
  EXPECT_EQ(marks, expectedMarks);
}

// Every value type, names and text that could break a line, non-ASCII, a
// nested key name, a root other than HKCR; in each encoding the tool reads.
TEST(RegistryEntries, EveryKindOfEntryPrintsExactlyAndReadsBack) {
  const std::string script =
      "HKLM\n{\n"
      "  NoRemove Software\n  {\n"
      "    ForceRemove 'Brimvale Test\\Deep' = s 'tab\there, new\nline, 100%% sure, it''s'\n"
      "    {\n"
      "      val 'Size' = d 0x1F\n"
      "      val Path = e '%%SystemRoot%%\\x'\n"
      "      val Bytes = b 00ff7F\n"
      "      'Caf\xC3\xA9 \xF0\x9F\x98\x80' = s '%NAME%'\n"
      "    }\n"
      "  }\n"
      "}\n";
  // 0x1F is printed as 31. "%%" in the script means one percent sign, which the output writes as
  // %25. The default value has an empty name, hence two tabs in a row, and characters outside
  // ASCII stay plain UTF-8. 'Brimvale Test\Deep' gets a single key line although it is two levels
  // deep.
  const std::string expected =
      "key\tHKLM\tSoftware\tNoRemove\n"
      "key\tHKLM\tSoftware\\Brimvale Test\\Deep\tForceRemove\n"
      "value\tHKLM\tSoftware\\Brimvale Test\\Deep\t\ts\ttab%09here, new%0Aline, 100%25 sure, it's\n"
      "value\tHKLM\tSoftware\\Brimvale Test\\Deep\tSize\td\t31\n"
      "value\tHKLM\tSoftware\\Brimvale Test\\Deep\tPath\te\t%25SystemRoot%25\\x\n"
      "value\tHKLM\tSoftware\\Brimvale Test\\Deep\tBytes\tb\t00FF7F\n"
      "key\tHKLM\tSoftware\\Brimvale Test\\Deep\\Caf\xC3\xA9 \xF0\x9F\x98\x80\t-\n"
      "value\tHKLM\tSoftware\\Brimvale Test\\Deep\\Caf\xC3\xA9 \xF0\x9F\x98\x80\t\ts\tA=B\n";
  const std::u16string utf16 = text::FromUtf8(script);
  std::string utf16le = "\xFF\xFE";
  // Low byte first, so U+00E9 becomes E9 00. The emoji is two char16_t units and is written as two
  // such pairs.
  for (char16_t c : utf16) utf16le += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};

  TempTree tree;
  const struct {
    const char* encoding;
    std::string bytes;
  } cases[] = {{"UTF-8", script}, {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + script}, {"UTF-16LE", utf16le}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.encoding);
    const std::u16string path = tree.Path(u"test.rgs");
    WriteFile(path, c.bytes);
    // The value is everything after the first equals sign, so %NAME% becomes "A=B". The "--" ends
    // the options.
    const CommandOutcome run = RunTool({"--replace", "NAME=A=B", "--", text::ToUtf8(path)});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(Replay(run.out), Registered({utf16}, {{u"NAME", u"A=B"}}));
  }
}

TEST(RegistryEntries, ErrorsPrintNoEntries) {
  TempTree tree;
  const std::string good = text::ToUtf8(tree.Path(u"good.rgs"));
  const std::string bad = text::ToUtf8(tree.Path(u"bad.rgs"));
  const std::string unknown = text::ToUtf8(tree.Path(u"unknown.rgs"));
  WriteFile(tree.Path(u"good.rgs"), "HKCR { Good = s 'x' }");
  WriteFile(tree.Path(u"bad.rgs"), "HKCR { Bad = q 'x' }");
  WriteFile(tree.Path(u"unknown.rgs"), "HKCR { Key = s '%NOPE%' }");
  const std::string missing = text::ToUtf8(tree.Path(u"missing.rgs"));
  // Status 1 is for a script that cannot be read or parsed, 2 for a wrong command line. Positions
  // count from 1: the q in bad.rgs is its 14th character.
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string message;
  } cases[] = {
      {{good, bad}, 1, bad + ": unknown value type 'q' (at character 14 after replacement)"},
      {{unknown}, 1, unknown + ": unknown replacement '%NOPE%'"},
      {{good, missing}, 1, "cannot read " + missing},
      {{}, 2, "no script given"},
      {{"--replace", "NOEQUALS", good}, 2, "--replace needs NAME=VALUE"},
      {{"--replace"}, 2, "--replace needs NAME=VALUE"},
      {{"--force", good}, 2, "unknown option '--force'"},
  };
  for (const auto& c : cases) {
    const CommandOutcome run = RunTool(c.arguments);
    SCOPED_TRACE(c.message);
    EXPECT_EQ(run.status, c.status);
    // Holds for the cases that list good.rgs first, too: the tool may not print its entries before
    // the later script has been read and parsed.
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("registry-entries: " + c.message), std::string::npos) << run.err;
  }
}
