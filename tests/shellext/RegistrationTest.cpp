// Self-registration for real: regsvr32 under Wine, the entries read back, the DLL's exports and resources.
#include <gtest/gtest.h>

#include <windows.h>

#include <oleauto.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/shellext/ShellTestSupport.h"

namespace {

using namespace shelltest;

// Checks what registering the extension DLL leaves in the registry and what the DLL file itself
// contains. The Registration tests register through a CRegistrationGuard, compare the entries
// through ExpectRegistered, and go on to register again, unregister or call the DLL's exports
// directly. The ServerFile tests make no registration: they load or open the file and look at its
// imports, exports, version resource and embedded type library. The registry checks work on
// HKEY_CLASSES_ROOT, which all of them share, so each test relies on the one before having cleaned
// up.
const std::wstring kClassKey = std::wstring(L"CLSID\\") + kClsidText;
const std::wstring kHandlerKeys[] = {L"Directory\\ShellEx\\ContextMenuHandlers\\TallyraShlExt",
                                     L"Drive\\ShellEx\\ContextMenuHandlers\\TallyraShlExt"};

// A missing value becomes a text no entry should hold, so a comparison fails with a readable
// message instead of dereferencing an empty optional.
std::wstring Str(const std::optional<std::wstring>& s) { return s ? *s : L"<missing>"; }

// `dll` must be the exact path that was registered, since two entries repeat it. A null value name
// reads the key's default value.
void ExpectRegistered(const std::wstring& dll) {
  const HKEY cr = HKEY_CLASSES_ROOT;
  EXPECT_EQ(Str(ReadString(cr, std::wstring(L"AppID\\") + kAppIdText, nullptr)), L"TallyraExt");
  EXPECT_EQ(Str(ReadString(cr, L"AppID\\TallyraExt.DLL", L"AppID")), kAppIdText);
  EXPECT_EQ(Str(ReadString(cr, kClassKey, nullptr)), L"TallyraShlExt Class");
  EXPECT_EQ(Str(ReadString(cr, kClassKey + L"\\InprocServer32", nullptr)), dll);
  EXPECT_EQ(Str(ReadString(cr, kClassKey + L"\\InprocServer32", L"ThreadingModel")), L"Apartment");
  for (const auto& key : kHandlerKeys) EXPECT_EQ(Str(ReadString(cr, key, nullptr)), kClsidText) << key;
  // The type library and its dual interface, as RegisterTypeLib enters them.
  const std::wstring lib = std::wstring(L"TypeLib\\") + kLibidText + L"\\1.0";
  EXPECT_EQ(Str(ReadString(cr, lib, nullptr)), L"TallyraExt 1.0 Type Library");
  // The type library keys spell the language in hexadecimal without leading zeros: 409 is the
  // 0x409 passed to LoadRegTypeLib below.
  EXPECT_EQ(Str(ReadString(cr, lib + L"\\409\\win64", nullptr)), dll);
  const std::wstring itf = std::wstring(L"Interface\\") + kIidText;
  EXPECT_EQ(Str(ReadString(cr, itf, nullptr)), L"ITallyraShlExt");
  EXPECT_EQ(Str(ReadString(cr, itf + L"\\TypeLib", nullptr)), kLibidText);
  ITypeLib* pLib = nullptr;
  EXPECT_EQ(LoadRegTypeLib(kLibid, 1, 0, 0x409, &pLib), S_OK);
  if (pLib) pLib->Release();
}

TEST(Registration, Regsvr32WritesEveryEntry) {
  CRegistrationGuard registration;
  ASSERT_EQ(registration.Result(), 0u);
  ExpectRegistered(ExtensionDll());
  // Exactly what the class script names, nothing more.
  EXPECT_EQ(SubkeyNames(HKEY_CLASSES_ROOT, kClassKey), std::vector<std::wstring>{L"InprocServer32"});
  EXPECT_EQ(ValueNames(HKEY_CLASSES_ROOT, kClassKey), std::vector<std::wstring>{L""});
}

TEST(Registration, RegisteringTwiceRebuildsTheForceRemoveKeys) {
  CRegistrationGuard registration;
  ASSERT_EQ(registration.Result(), 0u);
  // The leftovers sit below each rebuilt key, and one more value goes into the class key itself; a
  // registration that merely overwrote its own entries would leave them behind.
  const std::wstring stale[] = {kClassKey + L"\\Stale", kClassKey + L"\\InprocServer32\\Stale",
                                kHandlerKeys[0] + L"\\Stale", kHandlerKeys[1] + L"\\Stale"};
  for (const auto& key : stale) ASSERT_TRUE(WriteString(HKEY_CLASSES_ROOT, key, L"Old", L"x")) << key;
  ASSERT_TRUE(WriteString(HKEY_CLASSES_ROOT, kClassKey, L"Old", L"x"));

  // The second argument chooses the direction: false registers, true unregisters. No
  // unregistration comes in between, so the removal has to be done by registering itself.
  ASSERT_EQ(Regsvr32(ExtensionDll(), false), 0u);
  for (const auto& key : stale) EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, key)) << key;
  ExpectRegistered(ExtensionDll());
  EXPECT_EQ(SubkeyNames(HKEY_CLASSES_ROOT, kClassKey), std::vector<std::wstring>{L"InprocServer32"});
  EXPECT_EQ(ValueNames(HKEY_CLASSES_ROOT, kClassKey), std::vector<std::wstring>{L""});
  for (const auto& key : kHandlerKeys) EXPECT_TRUE(SubkeyNames(HKEY_CLASSES_ROOT, key).empty()) << key;
  const auto handlers = SubkeyNames(HKEY_CLASSES_ROOT, L"Directory\\ShellEx\\ContextMenuHandlers");
  EXPECT_EQ(std::count(handlers.begin(), handlers.end(), L"TallyraShlExt"), 1);
}

TEST(Registration, UnregistrationRemovesEntriesAndKeepsTheNoRemoveKeys) {
  CRegistrationGuard registration;
  ASSERT_EQ(registration.Result(), 0u);
  // A neighbour below a NoRemove key must survive.
  const std::wstring neighbour = L"Directory\\ShellEx\\ContextMenuHandlers\\TallyraTestNeighbour";
  ASSERT_TRUE(WriteString(HKEY_CLASSES_ROOT, neighbour, nullptr, L"{00000000-0000-0000-0000-000000000001}"));

  ASSERT_EQ(Regsvr32(ExtensionDll(), true), 0u);
  const std::wstring gone[] = {kClassKey,
                               std::wstring(L"AppID\\") + kAppIdText,
                               L"AppID\\TallyraExt.DLL",
                               kHandlerKeys[0],
                               kHandlerKeys[1],
                               std::wstring(L"TypeLib\\") + kLibidText + L"\\1.0",
                               std::wstring(L"Interface\\") + kIidText};
  for (const auto& key : gone) EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, key)) << key;
  // These keys are shared with other software, so unregistering may remove its own entries below
  // them but not the keys themselves.
  const wchar_t* kept[] = {L"AppID", L"CLSID", L"Directory\\ShellEx\\ContextMenuHandlers",
                           L"Drive\\ShellEx\\ContextMenuHandlers"};
  for (const wchar_t* key : kept) EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, key)) << key;
  EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, neighbour));
  RegDeleteKeyW(HKEY_CLASSES_ROOT, neighbour.c_str());
}

TEST(Registration, ADllPathWithApostrophesIsWrittenUnchanged) {
  // Registrar scripts delimit strings with apostrophes, so single and doubled ones in the path
  // show whether it is escaped on the way in and comes out as it was.
  CScratchFolder folder(L" O'Brien's ''tools''");
  const std::wstring dll = folder.Path() + L"\\TallyraExt.dll";
  ASSERT_TRUE(CopyFileW(ExtensionDll().c_str(), dll.c_str(), FALSE));
  {
    // The inner scope ends the registration while the copied DLL still exists, since the folder is
    // declared outside and outlives the guard. Only after that can the removal be checked.
    CRegistrationGuard registration(dll);
    ASSERT_EQ(registration.Result(), 0u);
    ExpectRegistered(dll);
  }
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kClassKey));
}

TEST(Registration, DirectCallsRestoreTheThreadLocale) {
  CRegistrationGuard registration;  // cleans up after the direct calls below
  ASSERT_EQ(registration.Result(), 0u);
  HMODULE h = LoadLibraryW(ExtensionDll().c_str());
  ASSERT_NE(h, nullptr);
  using EntryFn = HRESULT(STDAPICALLTYPE*)();
  auto reg = reinterpret_cast<EntryFn>(reinterpret_cast<void*>(GetProcAddress(h, "DllRegisterServer")));
  auto unreg = reinterpret_cast<EntryFn>(reinterpret_cast<void*>(GetProcAddress(h, "DllUnregisterServer")));
  ASSERT_TRUE(reg && unreg);
  const LCID saved = GetThreadLocale();
  // German differs from the type library's 0x409, so a locale left switched by either call would
  // show.
  const LCID german = MAKELCID(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), SORT_DEFAULT);
  ASSERT_TRUE(SetThreadLocale(german));
  EXPECT_EQ(reg(), S_OK);
  EXPECT_EQ(GetThreadLocale(), german);
  ExpectRegistered(ExtensionDll());
  EXPECT_EQ(unreg(), S_OK);
  EXPECT_EQ(GetThreadLocale(), german);
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kClassKey));
  // The locale belongs to the thread, which goes on to run the later tests.
  SetThreadLocale(saved);
  FreeLibrary(h);
}

// Walks the import directory of the loaded image: only libraries the system ships.
std::vector<std::string> ImportedLibraries(HMODULE h) {
  std::vector<std::string> names;
  auto* base = reinterpret_cast<const BYTE*>(h);
  auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  // Addresses in the headers are offsets from the load base. The array ends at a descriptor whose
  // name is zero, and a directory of size zero yields an empty list without reading any
  // descriptor.
  for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); dir.Size && d->Name;
       ++d) {
    std::string name = reinterpret_cast<const char*>(base + d->Name);
    // Lower case makes the names comparable with the list in the test, whatever case the import
    // table uses; the cast to unsigned char keeps tolower from receiving a negative value.
    for (char& c : name) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    names.push_back(name);
  }
  return names;
}

TEST(ServerFile, ImportsOnlyLibrariesTheSystemShips) {
  HMODULE h = LoadLibraryW(ExtensionDll().c_str());
  ASSERT_NE(h, nullptr);
  const std::vector<std::string> system = {"advapi32.dll", "kernel32.dll", "msvcrt.dll", "ole32.dll",
                                           "oleaut32.dll", "shell32.dll",  "user32.dll"};
  const auto imports = ImportedLibraries(h);
  // Without this an empty list would pass the loop below with nothing checked.
  EXPECT_FALSE(imports.empty());
  for (const auto& name : imports) {
    EXPECT_NE(std::find(system.begin(), system.end(), name), system.end()) << name;  // the runtime is linked in
  }
  FreeLibrary(h);
}

TEST(ServerFile, ExportsByNameWithOrdinalsOneToFour) {
  HMODULE h = LoadLibraryW(ExtensionDll().c_str());
  ASSERT_NE(h, nullptr);
  const char* names[] = {"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer", "DllUnregisterServer"};
  for (WORD ordinal = 1; ordinal <= 4; ++ordinal) {
    // Ordinal 1 is names[0], and so on up to 4. Both lookups must give the same address, which
    // ties each name to its number; ordinal 5 must find nothing, so the numbering ends there.
    FARPROC byName = GetProcAddress(h, names[ordinal - 1]);
    EXPECT_NE(byName, nullptr) << names[ordinal - 1];
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(h, MAKEINTRESOURCEA(ordinal))), reinterpret_cast<void*>(byName));
  }
  EXPECT_EQ(GetProcAddress(h, MAKEINTRESOURCEA(5)), nullptr);
  FreeLibrary(h);
}

TEST(ServerFile, VersionResource) {
  const std::wstring dll = ExtensionDll();
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(dll.c_str(), &handle);
  ASSERT_GT(size, 0u);
  // VerQueryValueW returns pointers into this buffer, so it must outlive the texts compared below,
  // and they are not freed separately.
  std::vector<BYTE> data(size);
  ASSERT_TRUE(GetFileVersionInfoW(dll.c_str(), 0, size, data.data()));
  // Its version numbers are the project's (tests/e2e/VersionTest.cpp).
  UINT length = 0;
  for (const wchar_t* field : {L"InternalName", L"OriginalFilename"}) {
    wchar_t* text = nullptr;
    // 040904B0 is the string table's language and code page in hexadecimal: 0409 for US English,
    // 04B0 (1200) for Unicode.
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + field;
    ASSERT_TRUE(VerQueryValueW(data.data(), query.c_str(), reinterpret_cast<void**>(&text), &length)) << field;
    EXPECT_STREQ(text, L"TallyraExt.dll") << field;
  }
}

std::wstring Doc(ITypeLib* lib, int index) {
  BSTR help = nullptr;
  if (FAILED(lib->GetDocumentation(index, nullptr, &help, nullptr, nullptr))) return L"<none>";
  std::wstring text = help ? help : L"";
  SysFreeString(help);
  return text;
}

// MEMBERID_NIL selects the type's own help text, not a member's.
std::wstring Doc(ITypeInfo* info) {
  BSTR help = nullptr;
  if (FAILED(info->GetDocumentation(MEMBERID_NIL, nullptr, &help, nullptr, nullptr))) return L"<none>";
  std::wstring text = help ? help : L"";
  SysFreeString(help);
  return text;
}

TEST(ServerFile, EmbeddedTypeLibrary) {
  ITypeLib* lib = nullptr;
  ASSERT_EQ(LoadTypeLibEx(ExtensionDll().c_str(), REGKIND_NONE, &lib), S_OK);
  TLIBATTR* attr = nullptr;
  ASSERT_EQ(lib->GetLibAttr(&attr), S_OK);
  EXPECT_TRUE(IsEqualGUID(attr->guid, kLibid));
  EXPECT_EQ(attr->wMajorVerNum, 1);
  EXPECT_EQ(attr->wMinorVerNum, 0);
  EXPECT_EQ(attr->lcid, 0x0409u);
  EXPECT_EQ(attr->syskind, SYS_WIN64);
  lib->ReleaseTLibAttr(attr);
  EXPECT_EQ(Doc(lib, -1), L"TallyraExt 1.0 Type Library");

  // The dual interface: dispatch side served to IDispatch, no members of its own.
  ITypeInfo* disp = nullptr;
  // For a dual interface the lookup by id gives the dispatch half; the vtable half is reached from
  // it further down.
  ASSERT_EQ(lib->GetTypeInfoOfGuid(kIid, &disp), S_OK);
  TYPEATTR* ta = nullptr;
  ASSERT_EQ(disp->GetTypeAttr(&ta), S_OK);
  EXPECT_EQ(ta->typekind, TKIND_DISPATCH);
  const WORD wanted = TYPEFLAG_FDUAL | TYPEFLAG_FNONEXTENSIBLE | TYPEFLAG_FDISPATCHABLE;
  // Masking lets further flags be set without failing the test.
  EXPECT_EQ(ta->wTypeFlags & wanted, wanted);
  disp->ReleaseTypeAttr(ta);
  EXPECT_EQ(Doc(disp), L"ITallyraShlExt Interface");
  HREFTYPE vtblRef = 0;
  // Index -1 is the special request for the other half of a dual interface, not a position in the
  // list of implemented types.
  ASSERT_EQ(disp->GetRefTypeOfImplType(static_cast<UINT>(-1), &vtblRef), S_OK);
  ITypeInfo* vtbl = nullptr;
  ASSERT_EQ(disp->GetRefTypeInfo(vtblRef, &vtbl), S_OK);
  // `ta` is reused for one type after another, so each attribute block goes back to the type info
  // that handed it out before the next is fetched.
  ASSERT_EQ(vtbl->GetTypeAttr(&ta), S_OK);
  EXPECT_EQ(ta->typekind, TKIND_INTERFACE);
  const WORD vtblWanted = TYPEFLAG_FDUAL | TYPEFLAG_FNONEXTENSIBLE | TYPEFLAG_FOLEAUTOMATION;
  EXPECT_EQ(ta->wTypeFlags & vtblWanted, vtblWanted);
  EXPECT_EQ(ta->cFuncs, 0);
  EXPECT_EQ(ta->cImplTypes, 1);  // IDispatch
  vtbl->ReleaseTypeAttr(ta);
  vtbl->Release();
  disp->Release();

  // The creatable class with ITallyraShlExt as its default interface.
  ITypeInfo* cls = nullptr;
  ASSERT_EQ(lib->GetTypeInfoOfGuid(kClsid, &cls), S_OK);
  ASSERT_EQ(cls->GetTypeAttr(&ta), S_OK);
  EXPECT_EQ(ta->typekind, TKIND_COCLASS);
  EXPECT_TRUE(ta->wTypeFlags & TYPEFLAG_FCANCREATE);
  EXPECT_EQ(ta->cImplTypes, 1);
  cls->ReleaseTypeAttr(ta);
  EXPECT_EQ(Doc(cls), L"TallyraShlExt Class");
  INT implFlags = 0;
  EXPECT_EQ(cls->GetImplTypeFlags(0, &implFlags), S_OK);
  EXPECT_TRUE(implFlags & IMPLTYPEFLAG_FDEFAULT);
  HREFTYPE itfRef = 0;
  ASSERT_EQ(cls->GetRefTypeOfImplType(0, &itfRef), S_OK);
  ITypeInfo* itf = nullptr;
  ASSERT_EQ(cls->GetRefTypeInfo(itfRef, &itf), S_OK);
  ASSERT_EQ(itf->GetTypeAttr(&ta), S_OK);
  EXPECT_TRUE(IsEqualGUID(ta->guid, kIid));
  itf->ReleaseTypeAttr(ta);
  itf->Release();
  cls->Release();
  // A dual interface counts as one type here, so it and the class make two.
  EXPECT_EQ(lib->GetTypeInfoCount(), 2u);
  lib->Release();
}

}  // namespace
