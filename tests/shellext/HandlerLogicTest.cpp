// The context-menu handler's decisions, table-tested with a fake selection, menu, settings store and shell.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "shellext/HandlerLogic.h"

namespace {

using namespace shellext;

class FakeSelection final : public ISelection {
 public:
  FakeSelection(bool available, std::vector<std::u16string> paths)
      : m_available(available), m_paths(std::move(paths)) {}
  bool Available() const override { return m_available; }
  uint32_t Count() const override { return static_cast<uint32_t>(m_paths.size()); }
  // An index past the end gives empty text, the same as an item without a path.
  std::u16string Path(uint32_t index) const override { return index < m_paths.size() ? m_paths[index] : u""; }

 private:
  bool m_available;
  std::vector<std::u16string> m_paths;
};

TEST(HandlerInitialize, TakesTheWholeFirstPathOrRefuses) {
  // 3 + 300 + 1 + 40 = 344 characters, well over the 260 of MAX_PATH.
  const std::u16string longPath = u"C:\\" + std::u16string(300, u'x') + u"\\" + std::u16string(40, u'y');
  const struct {
    bool available;
    std::vector<std::u16string> paths;
    HResult hr;
    std::u16string taken;
  } cases[] = {
      {false, {}, kInvalidArg, u""},                         // no CF_HDROP, or the lock failed
      {true, {}, kInvalidArg, u""},                          // an empty drop list
      {true, {u""}, kInvalidArg, u""},                       // item 0 yields no path
      {true, {u"D:\\Photos"}, kOk, u"D:\\Photos"},           //
      {true, {u"D:\\A", u"D:\\B", u"E:\\"}, kOk, u"D:\\A"},  // only the first of several
      {true, {u"E:\\"}, kOk, u"E:\\"},                       // a drive root
      {true, {longPath}, kOk, longPath},                     // longer than MAX_PATH: kept whole
  };
  for (const auto& c : cases) {
    // Filled beforehand so that the refused cases prove the old path is cleared and not left for a
    // later command.
    std::u16string path = u"left over from an earlier selection";
    EXPECT_EQ(TakeFirstItem(FakeSelection(c.available, c.paths), path), c.hr);
    EXPECT_EQ(path, c.taken);
  }
  EXPECT_GT(longPath.size(), 260u);
}

class FakeMenu final : public IMenu {
 public:
  // Only records the request; the position is the one asked for, not a place in the vector.
  void InsertItem(uint32_t position, uint32_t commandId, const std::u16string& text) override {
    items.push_back({position, commandId, text});
  }
  struct Item {
    uint32_t position, id;
    std::u16string text;
  };
  std::vector<Item> items;
};

TEST(HandlerQueryContextMenu, DefaultOnlyAddsNothingEverythingElseAddsOneItem) {
  const struct {
    uint32_t flags;
    HResult used;
  } cases[] = {
      {0x0, 1},         // CMF_NORMAL
      {0x1, 0},         // CMF_DEFAULTONLY
      {0x4, 1},         // CMF_EXPLORE
      {0x2, 1},         // CMF_VERBSONLY
      {0x100, 1},       // CMF_EXTENDEDVERBS
      {0x1 | 0x4, 0},   // CMF_DEFAULTONLY with CMF_EXPLORE
      {0xFFFFFFFE, 1},  // every other flag at once
  };
  for (const auto& c : cases) {
    FakeMenu menu;
    // The result is also the number of ids used, so the next line can compare it with the number
    // of items.
    EXPECT_EQ(AddMenuItem(menu, 3, 1000, c.flags), c.used) << c.flags;
    ASSERT_EQ(menu.items.size(), static_cast<size_t>(c.used)) << c.flags;
    if (c.used) {
      EXPECT_EQ(menu.items[0].position, 3u);
      EXPECT_EQ(menu.items[0].id, 1000u);
      EXPECT_EQ(menu.items[0].text, u"Scan with Tallyra");
    }
  }
}

TEST(HandlerGetCommandString, OnlyTheHelpTextOfCommandZero) {
  const struct {
    uintptr_t idCmd;
    uint32_t uType;
    HResult hr;
    HelpForm form;
  } cases[] = {
      {0, 5, kOk, HelpForm::Wide},          // GCS_HELPTEXTW
      {0, 1, kOk, HelpForm::Narrow},        // GCS_HELPTEXTA
      {0, 4, kInvalidArg, HelpForm::None},  // GCS_VERBW: no language-independent verb
      {0, 0, kInvalidArg, HelpForm::None},  // GCS_VERBA
      {0, 6, kInvalidArg, HelpForm::None},  // GCS_VALIDATEW
      {0, 2, kInvalidArg, HelpForm::None},  // GCS_VALIDATEA
      {1, 5, kInvalidArg, HelpForm::None},  // another command
      {1, 1, kInvalidArg, HelpForm::None},
  };
  for (const auto& c : cases) {
    // Starts as Wide so that a refused request has to set None itself to pass.
    HelpForm form = HelpForm::Wide;
    EXPECT_EQ(CommandHelpText(c.idCmd, c.uType, form), c.hr) << c.idCmd << "/" << c.uType;
    EXPECT_EQ(form, c.form) << c.idCmd << "/" << c.uType;
  }
}

TEST(HandlerGetCommandString, TextIsCutToTheBufferWithRoomForTheTerminator) {
  const std::u16string help = kHelpText;
  EXPECT_EQ(help, u"Show folder information");
  // One place goes to the terminator: a buffer of 5 keeps 4 letters.
  EXPECT_EQ(CutToBuffer(help, 5), u"Show");
  EXPECT_EQ(CutToBuffer(help, 1), u"");
  // A buffer of 0 has no room even for the terminator; taking one from the size unchecked would
  // wrap round to a huge length.
  EXPECT_EQ(CutToBuffer(help, 0), u"");
  // The text has 23 characters, so a buffer of 23 loses the last letter and one of 24 is the first
  // to hold it all.
  EXPECT_EQ(CutToBuffer(help, help.size()), help.substr(0, help.size() - 1));
  EXPECT_EQ(CutToBuffer(help, help.size() + 1), help);
  EXPECT_EQ(CutToBuffer(help, 1024), help);
  EXPECT_EQ(CutToBuffer(std::string("Show folder information"), 5), "Show");
}

// Two hives of settings keys with values as raw registry bytes. Each key grants
// some access, as its security would on Windows: an open asking for more than
// that is refused, and so is a create (which asks for full access).
class FakeStore final : public ISettingsStore {
 public:
  enum class Granted { Nothing, Read, Full };
  struct HiveState {
    // While this is false an open fails whatever the access granted; a successful create sets it.
    bool exists = false;
    Granted granted = Granted::Full;
    bool creatable = true;  // false: the key cannot be created (the parent refuses)
    std::map<std::u16string, std::vector<uint8_t>> values;
  };
  HiveState hklm, hkcu;
  // Creates are not listed here; they show only through the values they lead to in `writes`.
  std::vector<std::string> opens;   // "HKLM read" or "HKCU full" for every open asked for
  std::vector<std::string> writes;  // "HKLM path=..." for every stored value

  // Two bytes a character, low byte first, as the registry holds wide text: "X" becomes 58 00 and
  // then 00 00 for the terminator. Without the terminator it builds the badly stored values that
  // the reader must also cope with.
  static std::vector<uint8_t> Bytes(const std::u16string& s, bool terminator = true) {
    std::vector<uint8_t> b;
    for (char16_t c : s) b.push_back(static_cast<uint8_t>(c & 0xFF)), b.push_back(static_cast<uint8_t>(c >> 8));
    if (terminator) b.push_back(0), b.push_back(0);
    return b;
  }
  // Sets the state directly, past both records, so that they hold only what the code under test
  // did.
  void Put(HiveState& hive, const std::u16string& text) {
    hive.exists = true;
    hive.values[kPathValue] = Bytes(text);
  }

  std::unique_ptr<ISettingsKey> Open(Hive hive, const std::u16string& subKey, Access access) override {
    // Recorded before the checks, so a refused open is listed too; the case with neither key
    // relies on this.
    opens.push_back(std::string(HiveName(hive)) + (access == Access::Read ? " read" : " full"));
    HiveState& h = State(hive);
    if (subKey != kSettingsKey || !h.exists || !Grants(h, access)) return nullptr;
    return std::make_unique<Key>(*this, hive, access);
  }
  std::unique_ptr<ISettingsKey> Create(Hive hive, const std::u16string& subKey) override {
    HiveState& h = State(hive);
    // An existing key has to grant full access, while for a missing one only `creatable` counts. A
    // key that grants reading only therefore refuses here, which is what sends a write on to the
    // current user.
    if (subKey != kSettingsKey || !h.creatable || (h.exists && !Grants(h, Access::Full))) return nullptr;
    h.exists = true;
    return std::make_unique<Key>(*this, hive, Access::Full);
  }

 private:
  HiveState& State(Hive hive) { return hive == Hive::LocalMachine ? hklm : hkcu; }
  static const char* HiveName(Hive hive) { return hive == Hive::LocalMachine ? "HKLM" : "HKCU"; }
  static bool Grants(const HiveState& h, Access access) {
    return h.granted == Granted::Full || (h.granted == Granted::Read && access == Access::Read);
  }

  // Holds a reference to the store and looks its hive up on each call, so it must not outlive the
  // store.
  class Key final : public ISettingsKey {
   public:
    Key(FakeStore& store, Hive hive, Access access) : m_store(store), m_hive(hive), m_access(access) {}
    std::optional<std::vector<uint8_t>> Query(const std::u16string& name, size_t maxBytes) override {
      const auto& values = m_store.State(m_hive).values;
      auto it = values.find(name);
      // A missing value and one that is too long look the same to the caller. The limit is
      // inclusive: exactly maxBytes still fits.
      if (it == values.end() || it->second.size() > maxBytes) return std::nullopt;
      return it->second;
    }
    bool SetString(const std::u16string& name, const std::u16string& text) override {
      // A key opened for reading refuses to store, so the logic has to open or create one with
      // full access before it writes.
      if (m_access != Access::Full) return false;
      m_store.State(m_hive).values[name] = Bytes(text);
      // Keeps one byte of each character, enough for the ASCII paths used here.
      std::string narrow(text.begin(), text.end());
      m_store.writes.push_back(HiveName(m_hive) + std::string(" path=") + narrow);
      return true;
    }

   private:
    FakeStore& m_store;
    Hive m_hive;
    Access m_access;
  };
};

using Granted = FakeStore::Granted;

TEST(HandlerSettings, LocalMachineFirstThenCurrentUserWithTheCopy) {
  const std::vector<std::string> machineOnly = {"HKLM read"};
  // The second open happens only when the local machine gave no value, and it asks for full access
  // at once.
  const std::vector<std::string> machineThenUser = {"HKLM read", "HKCU full"};
  const struct {
    const char* name;
    void (*arrange)(FakeStore&);
    bool found;
    // A failed lookup leaves one of two traces: the text stays "unchanged" when the user's key
    // could not be opened, and is emptied when that key opened but held no readable value.
    std::u16string out;
    // A value found under the current user is stored again, in the local machine if that can be
    // written and otherwise back in the current user; one found in the local machine is not.
    std::vector<std::string> writes;
    std::vector<std::string> opens;
  } cases[] = {
      {"local machine only", [](FakeStore& s) { s.Put(s.hklm, u"C:\\Apps\\Tallyra"); }, true, u"C:\\Apps\\Tallyra", {},
       machineOnly},
      {"both: the local machine wins, nothing written",
       [](FakeStore& s) {
         s.Put(s.hklm, u"C:\\Machine");
         s.Put(s.hkcu, u"C:\\User");
       },
       true,
       u"C:\\Machine",
       {},
       machineOnly},
      {"current user only: copied to the local machine",
       [](FakeStore& s) { s.Put(s.hkcu, u"C:\\User"); },
       true,
       u"C:\\User",
       {"HKLM path=C:\\User"},
       machineThenUser},
      {"local machine key without the value",
       [](FakeStore& s) {
         s.hklm.exists = true;
         s.Put(s.hkcu, u"C:\\User");
       },
       true,
       u"C:\\User",
       {"HKLM path=C:\\User"},
       machineThenUser},
      {"local machine key grants reading only (a standard user): its value is used",
       [](FakeStore& s) {
         s.Put(s.hklm, u"C:\\Machine");
         s.hklm.granted = Granted::Read;
         s.Put(s.hkcu, u"C:\\User");
       },
       true,
       u"C:\\Machine",
       {},
       machineOnly},
      {"read-only local machine key without the value: the user's value, written back to the user",
       [](FakeStore& s) {
         s.hklm.exists = true;
         // The open for reading succeeds but finds no value, and the create that follows wants
         // full access and is refused, so the copy lands in the current user's key.
         s.hklm.granted = Granted::Read;
         s.Put(s.hkcu, u"C:\\User");
       },
       true,
       u"C:\\User",
       {"HKCU path=C:\\User"},
       machineThenUser},
      {"local machine key refuses every access: the user's value, written back to the user",
       [](FakeStore& s) {
         s.Put(s.hklm, u"C:\\Machine");
         // The machine's value is there but out of reach, so it must not turn up in the result.
         s.hklm.granted = Granted::Nothing;
         s.Put(s.hkcu, u"C:\\User");
       },
       true,
       u"C:\\User",
       {"HKCU path=C:\\User"},
       machineThenUser},
      {"neither key", [](FakeStore&) {}, false, u"unchanged", {}, machineThenUser},
      {"local machine key without the value, no user key",
       [](FakeStore& s) { s.hklm.exists = true; },
       false,
       u"unchanged",
       {},
       machineThenUser},
      {"both keys without the value",
       [](FakeStore& s) {
         s.hklm.exists = true;
         s.hkcu.exists = true;
       },
       false,
       u"",
       {},
       machineThenUser},
      {"value of 1024 bytes fits",
       [](FakeStore& s) {
         s.hklm.exists = true;
         // 511 characters and the terminator take 512 * 2 = 1024 bytes, exactly the limit.
         s.hklm.values[kPathValue] = FakeStore::Bytes(std::u16string(511, u'a'));
       },
       true,
       std::u16string(511, u'a'),
       {},
       machineOnly},
      {"value over 1024 bytes cannot be read",
       [](FakeStore& s) {
         s.hklm.exists = true;
         // One character more makes 513 * 2 = 1026 bytes, which the query refuses; the lookup then
         // goes on as if there were no value.
         s.hklm.values[kPathValue] = FakeStore::Bytes(std::u16string(512, u'a'));
       },
       false,
       u"unchanged",
       {},  // and no user key to try
       machineThenUser},
      {"value over 1024 bytes in both hives",
       [](FakeStore& s) {
         s.hklm.exists = true;
         s.hklm.values[kPathValue] = FakeStore::Bytes(std::u16string(512, u'a'));
         s.hkcu.exists = true;
         s.hkcu.values[kPathValue] = FakeStore::Bytes(std::u16string(600, u'b'));
       },
       false,
       u"",
       {},
       machineThenUser},
      {"text ends at the first NUL",
       [](FakeStore& s) {
         // The length 9 is given because a string built from the pointer alone would stop at the
         // embedded NUL and lose "junk".
         s.hklm.exists = true;
         s.hklm.values[kPathValue] = FakeStore::Bytes(std::u16string(u"C:\\A\0junk", 9));
       },
       true,
       u"C:\\A",
       {},
       machineOnly},
      {"text without a terminator ends with the data, an odd byte is dropped",
       [](FakeStore& s) {
         s.hklm.exists = true;
         auto b = FakeStore::Bytes(u"C:\\B", false);
         // 4 characters make 8 bytes and this one a ninth, which is half a character and cannot be
         // part of the text.
         b.push_back('x');
         s.hklm.values[kPathValue] = b;
       },
       true,
       u"C:\\B",
       {},
       machineOnly},
  };
  for (const auto& c : cases) {
    FakeStore store;
    c.arrange(store);
    std::u16string out = u"unchanged";
    EXPECT_EQ(ReadRegString(store, kSettingsKey, kPathValue, out), c.found) << c.name;
    EXPECT_EQ(out, c.out) << c.name;
    EXPECT_EQ(store.writes, c.writes) << c.name;
    EXPECT_EQ(store.opens, c.opens) << c.name;
  }
}

TEST(HandlerSettings, WriteFallsBackToTheCurrentUserAndReportsFailure) {
  FakeStore store;
  EXPECT_TRUE(WriteRegString(store, kSettingsKey, kPathValue, u"X"));
  EXPECT_EQ(store.writes, std::vector<std::string>{"HKLM path=X"});
  // Cleared so that the next comparison sees only the next write.
  store.writes.clear();
  // The first write left this key existing with full access, but `creatable` is checked as well,
  // so the create is now refused.
  store.hklm.creatable = false;
  EXPECT_TRUE(WriteRegString(store, kSettingsKey, kPathValue, u"Y"));
  EXPECT_EQ(store.writes, std::vector<std::string>{"HKCU path=Y"});
  // With both hives refusing there is nowhere left to store the value, and the result has to say
  // so.
  store.hkcu.creatable = false;
  EXPECT_FALSE(WriteRegString(store, kSettingsKey, kPathValue, u"Z"));
}

class FakeShell final : public IShellActions {
 public:
  void Start(const std::u16string& file, const std::u16string& parameters) override {
    // File and parameters are joined into one text, so a single comparison checks both.
    starts.push_back(file + u" | " + parameters);
  }
  void ShowMessage(const std::u16string& text, const std::u16string& caption) override {
    messages.push_back(caption + u": " + text);
  }
  std::vector<std::u16string> starts, messages;
};

TEST(HandlerInvokeCommand, StartsTheProgramOnTheQuotedFolder) {
  // 283 characters, so the selected path passes MAX_PATH here as well.
  const std::u16string longPath = u"D:\\" + std::u16string(280, u'z');
  const struct {
    std::u16string folder;
    std::u16string selected;
    std::u16string start;
  } cases[] = {
      {u"C:\\Apps\\Tallyra", u"D:\\Photos", u"C:\\Apps\\Tallyra\\Tallyra.exe | \"D:\\Photos\""},
      {u"C:\\Apps\\Tallyra\\", u"D:\\Photos", u"C:\\Apps\\Tallyra\\\\Tallyra.exe | \"D:\\Photos\""},  // doubled
      {u"C:\\Apps", u"E:\\", u"C:\\Apps\\Tallyra.exe | \"E:\\\""},
      {u"C:\\Apps", u"D:\\My Photos\\2024", u"C:\\Apps\\Tallyra.exe | \"D:\\My Photos\\2024\""},
      {u"C:\\Apps", longPath, u"C:\\Apps\\Tallyra.exe | \"" + longPath + u"\""},
  };
  for (const auto& c : cases) {
    FakeStore store;
    store.Put(store.hklm, c.folder);
    FakeShell shell;
    // The verb {true, 0} is the one that runs; the last test changes each of its two parts in
    // turn.
    EXPECT_EQ(InvokeScan({true, 0}, c.selected, store, shell), kOk);
    EXPECT_EQ(shell.starts, std::vector<std::u16string>{c.start});
    EXPECT_TRUE(shell.messages.empty());
  }
  EXPECT_EQ(ProgramArgument(u"E:\\").size(), 5u);  // quote, E, colon, backslash, quote
}

// What an installer writes for every user is found by a user who may only read it.
TEST(HandlerInvokeCommand, StartsFromAReadOnlyLocalMachineKey) {
  FakeStore store;
  store.Put(store.hklm, u"C:\\Apps\\Tallyra");
  store.hklm.granted = Granted::Read;
  // Neither hive can be created, so the start must work from reading alone, without any attempt to
  // copy the value.
  store.hklm.creatable = false;
  store.hkcu.creatable = false;
  FakeShell shell;
  EXPECT_EQ(InvokeScan({true, 0}, u"D:\\Photos", store, shell), kOk);
  EXPECT_EQ(shell.starts, std::vector<std::u16string>{u"C:\\Apps\\Tallyra\\Tallyra.exe | \"D:\\Photos\""});
  EXPECT_TRUE(shell.messages.empty());
  EXPECT_TRUE(store.writes.empty());
}

TEST(HandlerInvokeCommand, WithoutAPathTellsTheUserAndStillSucceeds) {
  FakeStore store;
  FakeShell shell;
  // The call counts as handled even though nothing starts; the message is how the user learns of
  // it.
  EXPECT_EQ(InvokeScan({true, 0}, u"D:\\Photos", store, shell), kOk);
  EXPECT_TRUE(shell.starts.empty());
  EXPECT_EQ(shell.messages, std::vector<std::u16string>{u"TallyraShlExt: Can't find Tallyra path"});
}

TEST(HandlerInvokeCommand, OtherVerbsAreRefusedAndDoNothing) {
  const InvokeVerb verbs[] = {{false, 0}, {true, 1}, {true, 0xFFFF}};
  for (const InvokeVerb& verb : verbs) {
    FakeStore store;
    // Put under the current user on purpose: a lookup would find it there and copy it to the local
    // machine, so an empty `writes` proves that the verb was refused first. A value in the local
    // machine would leave no such trace.
    store.Put(store.hkcu, u"C:\\User");
    FakeShell shell;
    EXPECT_EQ(InvokeScan(verb, u"D:\\Photos", store, shell), kInvalidArg);
    EXPECT_TRUE(shell.starts.empty());
    EXPECT_TRUE(shell.messages.empty());
    EXPECT_TRUE(store.writes.empty());  // not even the lookup ran
  }
}

}  // namespace
