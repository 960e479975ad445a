// The registrar on the real registry under Wine: every value type, ForceRemove rebuilding, NoRemove keeping.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "com/Registrar.h"
#include "com/RegistryTreeWin.h"

namespace {

// A scratch key of its own below HKEY_CURRENT_USER\Software, removed after each test.
class WinRegistrar : public ::testing::Test {
 protected:
  // GoogleTest calls this after a failed assertion as well. The result is ignored because a test
  // may already have removed the key.
  void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, m_key.c_str()); }

  com::RegStatus Run(const std::u16string& script, bool bRegister) {
    // A new tree object for each run, so whatever a later run finds comes from the registry
    // itself.
    com::CWinRegistryTree registry;
    return com::RunScript(script, {{u"NAME", m_name}}, bRegister, registry);
  }

  struct Value {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
  };
  // A missing key or value leaves the type at REG_NONE, which the tests use as the sign of
  // absence. A null name reads the default value.
  Value Read(const std::wstring& subKey, const wchar_t* name) {
    Value v;
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subKey.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return v;
    DWORD size = 0;
    // The first call passes no buffer and only learns the size, the second fetches the data.
    if (RegQueryValueExW(h, name, nullptr, &v.type, nullptr, &size) == ERROR_SUCCESS) {
      v.data.resize(size);
      RegQueryValueExW(h, name, nullptr, &v.type, v.data.data(), &size);
    } else {
      // Whatever the failed call left in the type, a missing value has to read as REG_NONE.
      v.type = REG_NONE;
    }
    RegCloseKey(h);
    return v;
  }
  static std::vector<BYTE> Text(const wchar_t* s) {
    auto p = reinterpret_cast<const BYTE*>(s);
    // The terminating zero is part of the stored string: "top" takes four wchar_t, which is 8
    // bytes on Windows.
    return std::vector<BYTE>(p, p + (wcslen(s) + 1) * sizeof(wchar_t));
  }
  bool Exists(const std::wstring& subKey) {
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subKey.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
    RegCloseKey(h);
    return true;
  }

  // The process id keeps test processes running at the same time out of each other's keys.
  std::u16string m_name = u"TallyraRegistrarTest-" + [] {
    std::u16string n;
    for (char c : std::to_string(GetCurrentProcessId())) n.push_back(static_cast<char16_t>(c));
    return n;
  }();
  // Built from m_name, so it has to stay declared after it: members are initialised in the order
  // of declaration.
  std::wstring m_key = L"Software\\" + std::wstring(m_name.begin(), m_name.end());
};

// %NAME% is replaced by m_name, while %%TEMP%% has to reach the registry as %TEMP%, unexpanded.
const char16_t kScript[] =
    u"HKCU\n"
    u"{\n"
    u"  NoRemove Software\n"
    u"  {\n"
    u"    ForceRemove '%NAME%' = s 'top'\n"
    u"    {\n"
    u"      val Number = d 0x2A\n"
    u"      val Blob = b 'DEADBEEF'\n"
    u"      val Expand = e '%%TEMP%%\\x'\n"
    u"      Child = s 'child'\n"
    u"    }\n"
    u"  }\n"
    u"}\n";

TEST_F(WinRegistrar, RegistrationWritesEveryValueTypeAndRebuildsForceRemoveKeys) {
  ASSERT_EQ(Run(kScript, true), com::kRegOk);
  // Used after both registrations, so the rebuilt key must hold the same values as the new one.
  auto check = [&] {
    EXPECT_EQ(Read(m_key, nullptr).data, Text(L"top"));
    const Value number = Read(m_key, L"Number");
    EXPECT_EQ(number.type, static_cast<DWORD>(REG_DWORD));
    // A DWORD is stored low byte first, so 0x2A gives 2A 00 00 00.
    EXPECT_EQ(number.data, (std::vector<BYTE>{0x2A, 0, 0, 0}));
    const Value blob = Read(m_key, L"Blob");
    EXPECT_EQ(blob.type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(blob.data, (std::vector<BYTE>{0xDE, 0xAD, 0xBE, 0xEF}));
    const Value expand = Read(m_key, L"Expand");
    EXPECT_EQ(expand.type, static_cast<DWORD>(REG_EXPAND_SZ));
    EXPECT_EQ(expand.data, Text(L"%TEMP%\\x"));
    EXPECT_EQ(Read(m_key + L"\\Child", nullptr).data, Text(L"child"));
  };
  check();
  HKEY h = nullptr;
  // Child has no mark of its own; Stale has to go because ForceRemove on the key above clears the
  // whole branch.
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (m_key + L"\\Child\\Stale").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &h, nullptr),
            ERROR_SUCCESS);
  // Four bytes: the letter and the terminating zero, two bytes each.
  RegSetValueExW(h, L"Old", 0, REG_SZ, Text(L"x").data(), 4);
  RegCloseKey(h);
  ASSERT_EQ(Run(kScript, true), com::kRegOk);
  check();
  EXPECT_FALSE(Exists(m_key + L"\\Child\\Stale"));
}

TEST_F(WinRegistrar, UnregistrationDeletesNamedValuesAndOnlyRemovableKeys) {
  ASSERT_EQ(Run(kScript, true), com::kRegOk);
  ASSERT_EQ(Run(kScript, false), com::kRegOk);
  EXPECT_FALSE(Exists(m_key));
  EXPECT_TRUE(Exists(L"Software"));

  // A NoRemove key loses the values the script names and keeps everything else.
  const std::u16string keep = u"HKCU { NoRemove Software { NoRemove '%NAME%' = s 'd' { val Named = s 'n' Sub } } }";
  ASSERT_EQ(Run(keep, true), com::kRegOk);
  HKEY h = nullptr;
  // Opens without creating, so it also proves that the run above made the key.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, m_key.c_str(), 0, KEY_SET_VALUE, &h), ERROR_SUCCESS);
  RegSetValueExW(h, L"Foreign", 0, REG_SZ, Text(L"f").data(), 4);
  RegCloseKey(h);
  ASSERT_EQ(Run(keep, false), com::kRegOk);
  EXPECT_TRUE(Exists(m_key));
  // Sub has no mark, so it is removed although the key above it stays.
  EXPECT_FALSE(Exists(m_key + L"\\Sub"));
  EXPECT_EQ(Read(m_key, L"Named").type, static_cast<DWORD>(REG_NONE));
  // The default value 'd' is named by the script just as Named is, so it goes too.
  EXPECT_EQ(Read(m_key, nullptr).type, static_cast<DWORD>(REG_NONE));
  EXPECT_EQ(Read(m_key, L"Foreign").data, Text(L"f"));
  // Nothing left to remove is no failure.
  EXPECT_EQ(Run(u"HKCU { NoRemove Software { 'TallyraRegistrarTest-absent' { Deeper } } }", false), com::kRegOk);
}

}  // namespace
