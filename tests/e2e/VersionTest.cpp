// The built Tallyra.exe and TallyraExt.dll carry the build's one version (project(VERSION) in CMake):
// in their version resources, in the program's manifest and in its About box.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/WinTestEnv_win.h"

namespace {

// Compares the version stored in the built files with TALLYRA_VERSION, reading resources only and
// running neither file. The parameterized test takes the program and the extension in turn through
// the version-info API and checks the binary fields first, then the strings. The fixture maps the
// program as data for each of its tests, and its raw resource bytes are searched for the
// manifest's identity and for the About text.
struct FileCase {
  const char* name;
  const char* unixPath;
};

std::string CaseName(const testing::TestParamInfo<FileCase>& param) { return param.param.name; }

// Widens byte by byte, which is right for ASCII only; a version of digits and dots meets that.
std::wstring Widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// "1.0.2" as the resources' four 16-bit fields, the fourth 0.
void VersionFields(DWORD* ms, DWORD* ls) {
  unsigned major = 0, minor = 0, patch = 0;
  // MAKELONG takes the low word first, so "1.0.2" gives ms 0x00010000 (major high, minor low) and
  // ls 0x00020000 (patch high, 0 low).
  ASSERT_EQ(std::sscanf(TALLYRA_VERSION, "%u.%u.%u", &major, &minor, &patch), 3) << TALLYRA_VERSION;
  *ms = MAKELONG(minor, major);
  *ls = MAKELONG(0, patch);
}

class VersionResource : public testing::TestWithParam<FileCase> {};

TEST_P(VersionResource, EqualsTheBuildVersion) {
  const std::wstring file = testing_win::WindowsPath(GetParam().unixPath);
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &handle);
  ASSERT_GT(size, 0u) << "no version resource";
  std::vector<BYTE> data(size);
  ASSERT_TRUE(GetFileVersionInfoW(file.c_str(), 0, size, data.data()));

  DWORD ms = 0, ls = 0;
  VersionFields(&ms, &ls);
  // VerQueryValueW hands out pointers into `data` and copies nothing, so `data` has to outlive
  // `fixed`, `translation` and `text`.
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS, ms);
  EXPECT_EQ(fixed->dwFileVersionLS, ls);
  EXPECT_EQ(fixed->dwProductVersionMS, ms);
  EXPECT_EQ(fixed->dwProductVersionLS, ls);

  // The string values of the language the resource names as its translation.
  WORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                             &length));
  // Here the length counts bytes: one translation is two WORDs, language then code page.
  ASSERT_GE(length, 4u);
  wchar_t block[40];
  // Language 0x0409 with code page 0x04b0 gives "\StringFileInfo\040904b0\"; the zero padding
  // matters, as the block's name has eight hex digits.
  swprintf(block, 40, L"\\StringFileInfo\\%04x%04x\\", translation[0], translation[1]);
  for (const wchar_t* field : {L"FileVersion", L"ProductVersion"}) {
    wchar_t* text = nullptr;
    ASSERT_TRUE(VerQueryValueW(data.data(), (std::wstring(block) + field).c_str(), reinterpret_cast<void**>(&text),
                               &length))
        << field;
    EXPECT_EQ(std::wstring(text), Widen(TALLYRA_VERSION)) << field;
  }
}

INSTANTIATE_TEST_SUITE_P(BuiltFiles, VersionResource,
                         testing::Values(FileCase{"Program", TALLYRA_EXE}, FileCase{"Extension", TALLYRAEXT_DLL}),
                         CaseName);

// The program's resources, read from its file without running it.
class ProgramResources : public testing::Test {
 protected:
  void SetUp() override {
    // Mapped as data, the file's code does not run and its imports are not loaded.
    m_module = LoadLibraryExW(testing_win::WindowsPath(TALLYRA_EXE).c_str(), nullptr,
                              LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(m_module, nullptr);
  }
  void TearDown() override {
    // TearDown runs even after the assertion in SetUp failed, when the module is null.
    if (m_module) FreeLibrary(m_module);
  }

  // Copies the resource out, so the result does not depend on the module staying loaded; empty
  // when the resource is not found.
  std::string Bytes(const wchar_t* type, const wchar_t* name) const {
    HRSRC found = FindResourceW(m_module, name, type);
    if (!found) return {};
    HGLOBAL loaded = LoadResource(m_module, found);
    const char* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    return bytes ? std::string(bytes, SizeofResource(m_module, found)) : std::string();
  }

  HMODULE m_module = nullptr;
};

TEST_F(ProgramResources, ManifestNamesTheBuildVersion) {
  const std::string manifest = Bytes(RT_MANIFEST, MAKEINTRESOURCEW(1));
  const size_t name = manifest.find("name=\"Brimvale.Tallyra\"");
  ASSERT_NE(name, std::string::npos) << manifest;
  // A manifest can hold several assemblyIdentity elements, such as one for a dependency. Searching
  // back from the name and then on to "/>" keeps the version check inside the program's own
  // element.
  const size_t start = manifest.rfind("<assemblyIdentity", name);
  const size_t end = manifest.find("/>", name);
  ASSERT_NE(start, std::string::npos);
  const std::string identity = manifest.substr(start, end - start);
  EXPECT_NE(identity.find(std::string("version=\"") + TALLYRA_VERSION + ".0\""), std::string::npos) << identity;
}

BOOL CALLBACK CollectDialog(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR names) {
  // A numeric name is a number held in the pointer itself, so it stays usable after the callback;
  // a string name would need copying.
  reinterpret_cast<std::vector<LPWSTR>*>(names)->push_back(name);  // the program's dialogs have numeric names
  return TRUE;
}

TEST_F(ProgramResources, AboutBoxNamesTheBuildVersion) {
  std::vector<LPWSTR> dialogs;
  EnumResourceNamesW(m_module, RT_DIALOG, CollectDialog, reinterpret_cast<LONG_PTR>(&dialogs));
  ASSERT_FALSE(dialogs.empty());
  const std::wstring wanted = L"Tallyra " + Widen(TALLYRA_VERSION);
  // The terminating null is part of the search, so "Tallyra 1.0.2" does not match inside "Tallyra
  // 1.0.20".
  const std::string wantedBytes(reinterpret_cast<const char*>(wanted.c_str()), (wanted.size() + 1) * sizeof(wchar_t));
  int found = 0;
  for (LPWSTR dialog : dialogs) {
    if (Bytes(RT_DIALOG, dialog).find(wantedBytes) != std::string::npos) ++found;
  }
  EXPECT_EQ(found, 1) << "no dialog text reads \"Tallyra " << TALLYRA_VERSION << "\"";
}

}  // namespace
