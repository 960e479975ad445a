// The registrar against an in-memory registry: the server's own scripts, ForceRemove and NoRemove, parse errors.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "com/Registrar.h"
#include "core/Text.h"
#include "tests/com/MemoryRegistry.h"

namespace {

using com::RegRoot;

// Runs registrar scripts against CMemoryRegistry and compares the dumped text or the returned
// status. The ServerScripts tests read the two .rgs files from the source tree, fill in APPID and
// MODULE, and register the application script before the class script; Unregister goes the other
// way round. The RegistryScript tests feed literal scripts to the parser and to RunScript, to pin
// the grammar, its errors and the nesting limit.
std::u16string ReadScript(const char* name) {
  std::ifstream in(std::string(TALLYRA_SOURCE_DIR) + "/shellext/" + name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return text::FromUtf8(bytes.str());
}

// Passed in as a replacement, and repeated in the expected dump below; the two have to agree.
const char16_t kAppId[] = u"{0426057C-84BF-4A94-80FC-E916BC6B4334}";
// Params has no replacement for this id, so it must match the one the class script itself
// contains.
const char16_t kClsidKey[] = u"CLSID\\{C99D5638-2D7D-48CD-8740-F403451C919D}";

// GoogleTest builds a new fixture object for each test, so m_reg starts empty and no test sees
// another's keys.
class ServerScripts : public ::testing::Test {
 protected:
  com::Replacements Params(const std::u16string& module = u"C:\\Program Files\\Tallyra\\TallyraExt.dll") {
    // The module path ends up inside a quoted string of the script, where a bare apostrophe would
    // end the string early; QuoteForScript prepares it for that.
    return {{u"APPID", kAppId}, {u"MODULE", com::QuoteForScript(module)}};
  }
  com::RegStatus Register(const com::Replacements& params) {
    com::RegStatus s = com::RunScript(m_app, params, true, m_reg);
    // A failure in the first script is returned at once and the second is not run.
    return s != com::kRegOk ? s : com::RunScript(m_class, params, true, m_reg);
  }
  com::RegStatus Unregister() {
    // The class script is undone first, the reverse of Register, and the application script only
    // if that succeeded.
    com::RegStatus s = com::RunScript(m_class, Params(), false, m_reg);
    return s != com::kRegOk ? s : com::RunScript(m_app, Params(), false, m_reg);
  }

  std::u16string m_app = ReadScript("TallyraExt.rgs");
  std::u16string m_class = ReadScript("TallyraShlExt.rgs");
  testreg::CMemoryRegistry m_reg;
};

// Written in Dump's order: a key, its values, then its subkeys, sorted by upper-case name. That is
// why TallyraExt.DLL stands before the id in braces: 'T' is 0x54 and '{' is 0x7B. A change to
// either script has to be repeated here.
const char kRegistered[] =
    "HKCR\n"
    "HKCR\\AppID\n"
    "HKCR\\AppID\\TallyraExt.DLL\n"
    "  AppID = s '{0426057C-84BF-4A94-80FC-E916BC6B4334}'\n"
    "HKCR\\AppID\\{0426057C-84BF-4A94-80FC-E916BC6B4334}\n"
    "  @ = s 'TallyraExt'\n"
    "HKCR\\CLSID\n"
    "HKCR\\CLSID\\{C99D5638-2D7D-48CD-8740-F403451C919D}\n"
    "  @ = s 'TallyraShlExt Class'\n"
    "HKCR\\CLSID\\{C99D5638-2D7D-48CD-8740-F403451C919D}\\InprocServer32\n"
    "  @ = s 'C:\\Program Files\\Tallyra\\TallyraExt.dll'\n"
    "  ThreadingModel = s 'Apartment'\n"
    "HKCR\\Directory\n"
    "HKCR\\Directory\\ShellEx\n"
    "HKCR\\Directory\\ShellEx\\ContextMenuHandlers\n"
    "HKCR\\Directory\\ShellEx\\ContextMenuHandlers\\TallyraShlExt\n"
    "  @ = s '{C99D5638-2D7D-48CD-8740-F403451C919D}'\n"
    "HKCR\\Drive\n"
    "HKCR\\Drive\\ShellEx\n"
    "HKCR\\Drive\\ShellEx\\ContextMenuHandlers\n"
    "HKCR\\Drive\\ShellEx\\ContextMenuHandlers\\TallyraShlExt\n"
    "  @ = s '{C99D5638-2D7D-48CD-8740-F403451C919D}'\n";

TEST_F(ServerScripts, RegistrationWritesTheTreesOfBothScripts) {
  ASSERT_EQ(Register(Params()), com::kRegOk);
  // Comparing the whole dump catches an extra key or value as well as a missing one.
  EXPECT_EQ(m_reg.Dump(), kRegistered);
}

TEST_F(ServerScripts, RegisteringAgainRebuildsForceRemoveKeysAndKeepsOthers) {
  ASSERT_EQ(Register(Params()), com::kRegOk);
  // Stale entries below the ForceRemove keys, and a neighbour below a NoRemove key.
  const std::u16string stale[] = {std::u16string(kClsidKey) + u"\\Stale",
                                  std::u16string(kClsidKey) + u"\\InprocServer32\\Stale",
                                  u"Directory\\ShellEx\\ContextMenuHandlers\\TallyraShlExt\\Stale",
                                  u"Drive\\ShellEx\\ContextMenuHandlers\\TallyraShlExt\\Stale"};
  for (const auto& path : stale) ASSERT_EQ(m_reg.CreateKey(RegRoot::ClassesRoot, path), com::kRegOk);
  com::RegValue old{u"Old", com::RegType::String, u"x", 0, {}};
  // A stale value on the class key itself, because ForceRemove has to clear the key's own values
  // and not just its subkeys.
  ASSERT_EQ(m_reg.SetValue(RegRoot::ClassesRoot, kClsidKey, old), com::kRegOk);
  ASSERT_EQ(m_reg.CreateKey(RegRoot::ClassesRoot, u"Directory\\ShellEx\\ContextMenuHandlers\\Other"), com::kRegOk);

  ASSERT_EQ(Register(Params()), com::kRegOk);
  std::string expected = kRegistered;
  const std::string other = "HKCR\\Directory\\ShellEx\\ContextMenuHandlers\\Other\n";
  // "Other" sorts before "TallyraShlExt", so its line goes directly in front of that key's line.
  // The search text includes Directory, so the handler of the same name under Drive is not
  // matched.
  expected.insert(expected.find("HKCR\\Directory\\ShellEx\\ContextMenuHandlers\\TallyraShlExt"), other);
  EXPECT_EQ(m_reg.Dump(), expected);
}

TEST_F(ServerScripts, UnregistrationLeavesOnlyNoRemoveKeysAndForeignEntries) {
  // Stands for another program's class, present before registration, so both runs have to leave it
  // alone.
  ASSERT_EQ(m_reg.CreateKey(RegRoot::ClassesRoot, u"CLSID\\{11111111-0000-0000-0000-000000000000}"), com::kRegOk);
  ASSERT_EQ(Register(Params()), com::kRegOk);
  ASSERT_EQ(Unregister(), com::kRegOk);
  EXPECT_EQ(m_reg.Dump(),
            "HKCR\n"
            "HKCR\\AppID\n"
            "HKCR\\CLSID\n"
            "HKCR\\CLSID\\{11111111-0000-0000-0000-000000000000}\n"
            "HKCR\\Directory\n"
            "HKCR\\Directory\\ShellEx\n"
            "HKCR\\Directory\\ShellEx\\ContextMenuHandlers\n"
            "HKCR\\Drive\n"
            "HKCR\\Drive\\ShellEx\n"
            "HKCR\\Drive\\ShellEx\\ContextMenuHandlers\n");
  // A second run finds nothing to do and creates nothing.
  const std::string once = m_reg.Dump();
  ASSERT_EQ(Unregister(), com::kRegOk);
  EXPECT_EQ(m_reg.Dump(), once);
}

TEST_F(ServerScripts, UnregistrationKeepsAKeyThatStillHasAForeignSubkey) {
  ASSERT_EQ(Register(Params()), com::kRegOk);
  // Put below InprocServer32, two levels under the ForceRemove key, so that both of those keys
  // have a reason to stay.
  ASSERT_EQ(m_reg.CreateKey(RegRoot::ClassesRoot, std::u16string(kClsidKey) + u"\\InprocServer32\\Foreign"),
            com::kRegOk);
  ASSERT_EQ(Unregister(), com::kRegOk);
  // The named values are gone, the keys on the way to the foreign one stay.
  const std::string dump = m_reg.Dump();
  // Dump prints a key's values between the key and its subkeys, so three key lines in direct
  // succession prove that no value is left on the first two.
  EXPECT_NE(dump.find("HKCR\\CLSID\\{C99D5638-2D7D-48CD-8740-F403451C919D}\n"
                      "HKCR\\CLSID\\{C99D5638-2D7D-48CD-8740-F403451C919D}\\InprocServer32\n"
                      "HKCR\\CLSID\\{C99D5638-2D7D-48CD-8740-F403451C919D}\\InprocServer32\\Foreign\n"),
            std::string::npos)
      << dump;
  EXPECT_EQ(dump.find("Apartment"), std::string::npos) << dump;
  // Covers both handler keys and also the class key's default text, which contains the same word.
  EXPECT_EQ(dump.find("TallyraShlExt"), std::string::npos) << dump;
}

TEST_F(ServerScripts, ModulePathIsWrittenUnchanged) {
  // The paths use characters that mean something in a script: single and doubled apostrophes, a
  // lone percent sign, braces and an equals sign.
  const std::u16string paths[] = {u"C:\\Bob's Tools\\TallyraExt.dll", u"C:\\''\\a'b'\\x.dll", u"C:\\100%\\x.dll",
                                  u"C:\\{braces} = s\\x.dll"};
  for (const auto& path : paths) {
    // A fresh registry per path, so that one path's result cannot satisfy the check for the next.
    testreg::CMemoryRegistry reg;
    ASSERT_EQ(com::RunScript(m_class, Params(path), true, reg), com::kRegOk);
    const std::string dump = reg.Dump();
    // The default value is printed first and ThreadingModel follows it, so including the start of
    // that next line proves that nothing was added after the path.
    EXPECT_NE(dump.find("  @ = s '" + text::ToUtf8(path) + "'\n  ThreadingModel"), std::string::npos) << dump;
  }
}

TEST_F(ServerScripts, RegistrationStopsAtTheFirstKeyThatCannotBeWritten) {
  // The key is refused when the script asks for this exact path; its parent, Directory, can still
  // be created.
  m_reg.m_failCreate.insert(u"Directory\\ShellEx");
  // The 5 from CreateKey comes back through RunScript unchanged. Nothing is rolled back, as the
  // next check shows.
  EXPECT_EQ(com::RunScript(m_class, Params(), true, m_reg), 5);
  const std::string dump = m_reg.Dump();
  EXPECT_NE(dump.find("InprocServer32"), std::string::npos);  // written before the failure
  EXPECT_EQ(dump.find("Drive"), std::string::npos);           // never reached
}

// Scripts of our own for the grammar's corners.
TEST(RegistryScript, ValueTypesNamesAndKeywords) {
  // Covers long and short root names, keywords in either case, doubled apostrophes, quoted and
  // bare data, and a key path of two levels. "val 'val'" is a value named val, and the quoted
  // 'NoRemove' is a plain key.
  const char16_t script[] =
      u"HKEY_CURRENT_USER {\n"
      u"  noremove Software { FORCEREMOVE 'Tally''s Test' = s 'it''s' {\n"
      u"    val Count = d '42'  val Mask = d 0xFFFFFFFF  val Path = e '%%SystemRoot%%\\x'\n"
      u"    val Blob = b '00ff10'  val 'val' = s ''\n"
      u"    'NoRemove' { }  Sub\\Deeper = s 'two levels'\n"
      u"  } }\n"
      u"}\n"
      u"HKLM { Software }\n";
  testreg::CMemoryRegistry reg;
  ASSERT_EQ(com::RunScript(script, {}, true, reg), com::kRegOk);
  // 0xFFFFFFFF is printed as 4294967295, the largest number a DWord holds. For Sub\Deeper the text
  // goes to Deeper, and Sub is created without a value.
  EXPECT_EQ(reg.Dump(),
            "HKCU\n"
            "HKCU\\Software\n"
            "HKCU\\Software\\Tally's Test\n"
            "  @ = s 'it's'\n"
            "  Blob = b 00FF10\n"
            "  Count = d 42\n"
            "  Mask = d 4294967295\n"
            "  Path = e '%SystemRoot%\\x'\n"
            "  val = s ''\n"
            "HKCU\\Software\\Tally's Test\\NoRemove\n"
            "HKCU\\Software\\Tally's Test\\Sub\n"
            "HKCU\\Software\\Tally's Test\\Sub\\Deeper\n"
            "  @ = s 'two levels'\n"
            "HKLM\n"
            "HKLM\\Software\n");

  // A first registration leaves no trace of the marks in the dump, so they are checked in the
  // parsed tree.
  const auto parsed = com::ParseRegistryScript(script, {});
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->roots[0].keys[0].mark, com::KeyMark::NoRemove);
  EXPECT_EQ(parsed->roots[0].keys[0].subkeys[0].mark, com::KeyMark::ForceRemove);
  EXPECT_EQ(parsed->roots[0].keys[0].subkeys[0].subkeys[0].mark, com::KeyMark::None);  // quoted: a name
}

TEST(RegistryScript, MalformedScriptsAreRejectedAndTouchNothing) {
  // Each script has one fault, and `why` names it when a check fails. 4294967296 is one more than
  // 32 bits can hold, and 'abc' leaves a digit without a partner.
  const struct {
    const char16_t* text;
    const char* why;
  } cases[] = {
      {u"HKXX { A }", "unknown root"},
      {u"HKCR { A ", "missing closing brace"},
      {u"HKCR A }", "missing opening brace"},
      {u"HKCR { A = s 'open }", "unterminated quote"},
      {u"HKCR { A = q 'x' }", "unknown type"},
      {u"HKCR { A = d 12x }", "bad number"},
      {u"HKCR { A = d 4294967296 }", "number too large"},
      {u"HKCR { A = b 'abc' }", "odd hex digits"},
      {u"HKCR { A { val = s 'x' } }", "value without a name"},
      {u"HKCR { A = s '%NOPE%' }", "unknown replacement"},
      {u"HKCR { A = s '50%' }", "unpaired percent"},
      {u"HKCR { NoRemove }", "marker without a name"},
      {u"HKCR { = s 'x' }", "value without a key"},
      {u"HKCR { A = s }", "value without data"},
  };
  for (const auto& c : cases) {
    // Declared inside the loop, so a message left by an earlier case cannot pass for this one's.
    com::ScriptError error;
    EXPECT_FALSE(com::ParseRegistryScript(c.text, {{u"MODULE", u"m"}}, &error)) << c.why;
    EXPECT_FALSE(error.message.empty()) << c.why;
    testreg::CMemoryRegistry reg;
    EXPECT_EQ(com::RunScript(c.text, {{u"MODULE", u"m"}}, true, reg), com::kRegBadScript) << c.why;
    // An empty dump means that not even the root was created: the whole script has to parse before
    // the first write.
    EXPECT_EQ(reg.Dump(), "") << c.why;
  }
}

TEST(RegistryScript, KeysNestedDeeperThanTheRegistryAreRejected) {
  // Builds one root block with `depth` keys inside one another; nested(2) is "HKCR { K { K { } }
  // }".
  auto nested = [](size_t depth) {
    std::u16string text = u"HKCR {";
    for (size_t i = 0; i < depth; ++i) text += u" K {";
    for (size_t i = 0; i < depth; ++i) text += u" }";
    return text + u" }";
  };
  // The two depths pin the limit from both sides: 512 levels are accepted, 513 are refused with a
  // message.
  EXPECT_TRUE(com::ParseRegistryScript(nested(512), {}));
  com::ScriptError error;
  EXPECT_FALSE(com::ParseRegistryScript(nested(513), {}, &error));
  EXPECT_FALSE(error.message.empty());
  // Deep enough to run the stack out if the parser followed it.
  testreg::CMemoryRegistry reg;
  EXPECT_EQ(com::RunScript(nested(200000), {}, true, reg), com::kRegBadScript);
  EXPECT_EQ(reg.Dump(), "");
}

}  // namespace
