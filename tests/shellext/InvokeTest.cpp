// InvokeCommand for real: the "path" lookup in both hives, the started program's command line, the message box.
#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/shellext/ImportHook.h"
#include "tests/shellext/ShellTestSupport.h"

namespace {

using namespace shelltest;

// Runs the registered context menu handler in-process and checks which program it starts, and with
// which command line, for settings placed in either registry hive. A typical test writes the
// "path" value, passes a selection through Select, calls InvokeVerb and compares the starts
// reported by a CProgramFolder. The fixture creates the COM object before the test body and lets
// go of it afterwards. A derived fixture redirects the DLL's registry and message box imports, so
// the same steps run with writes to the local machine refused.
const wchar_t kSettings[] = L"Software\\Brimvale\\Tallyra";
const DWORD kStartWaitMs = 20000;

// GoogleTest builds a new fixture for each test, so the guards are constructed before SetUp and
// destroyed after TearDown. The COM object is thus released before the registration guard ends.
class Invoke : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    ASSERT_EQ(m_registration.Result(), 0u);
    const auto clsidText =
        ReadString(HKEY_CLASSES_ROOT, L"Directory\\ShellEx\\ContextMenuHandlers\\TallyraShlExt", nullptr);
    ASSERT_TRUE(clsidText);
    CLSID clsid = {};
    ASSERT_EQ(CLSIDFromString(clsidText->c_str(), &clsid), S_OK);
    ASSERT_EQ(
        CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IContextMenu, reinterpret_cast<void**>(&m_pMenu)),
        S_OK);
  }
  void TearDown() override {
    // The pointer is still null when SetUp stops before creating the object. The release must come
    // before the unload call, which with a delay of zero lets COM drop at once a DLL that reports
    // no remaining objects.
    if (m_pMenu) m_pMenu->Release();
    m_pMenu = nullptr;
    CoFreeUnusedLibrariesEx(0, 0);
    CoUninitialize();
  }

  // Initialize with a selection as Explorer hands it over, then the menu as Explorer builds it.
  void Select(IDataObject* pDataObject) {
    ASSERT_NE(pDataObject, nullptr);
    IShellExtInit* pInit = nullptr;
    ASSERT_EQ(m_pMenu->QueryInterface(IID_IShellExtInit, reinterpret_cast<void**>(&pInit)), S_OK);
    EXPECT_EQ(pInit->Initialize(nullptr, pDataObject, nullptr), S_OK);
    pInit->Release();
    // Select consumes the caller's reference to the data object before the menu is built and
    // invoked, so the handler has to work from what it took in Initialize.
    pDataObject->Release();
    HMENU hMenu = CreatePopupMenu();
    // Success carries the largest command offset used plus one in its code: 1 means a single item
    // at offset 0. The call offers ids from 1 to 0x7FFF, so that item gets id 1.
    EXPECT_EQ(m_pMenu->QueryContextMenu(hMenu, 0, 1, 0x7FFF, CMF_NORMAL), MAKE_HRESULT(SEVERITY_SUCCESS, 0, 1));
    DestroyMenu(hMenu);
  }

  // The verb is either a string or a command offset packed by MAKEINTRESOURCEA, which leaves the
  // high part of the pointer zero. Offset 0 is the item that Select saw added.
  HRESULT InvokeVerb(LPCSTR verb, HWND hwnd = nullptr) {
    CMINVOKECOMMANDINFO info = {};
    info.cbSize = sizeof(info);
    info.hwnd = hwnd;
    info.lpVerb = verb;
    info.nShow = SW_SHOWNORMAL;
    return m_pMenu->InvokeCommand(&info);
  }

  // The one start the invocation made: the program in the folder named by the
  // value (as written there), the quoted selection its only argument.
  void ExpectStartedOn(const CProgramFolder& program, const std::wstring& folderValue, const std::wstring& selected) {
    const auto starts = program.Starts(1, kStartWaitMs);
    ASSERT_EQ(starts.size(), 1u);
    // With folder value C:\P and selection D:\x the expected line is "C:\P\Tallyra.exe" "D:\x";
    // the backslash is added whatever the folder value ends in.
    EXPECT_EQ(starts[0], L"\"" + folderValue + L"\\Tallyra.exe\" \"" + selected + L"\"");
  }

  CPathValueGuard m_pathValues;  // before the registration guard: restored after it
  CRegistrationGuard m_registration;
  IContextMenu* m_pMenu = nullptr;
};

TEST_F(Invoke, PathUnderTheLocalMachineStartsTheProgramOnTheQuotedFolder) {
  CProgramFolder program;
  CScratchFolder target(L" with spaces");
  ASSERT_TRUE(WriteString(HKEY_LOCAL_MACHINE, kSettings, L"path", program.Path()));
  Select(NewShellDataObject({target.Path()}));
  EXPECT_EQ(InvokeVerb(MAKEINTRESOURCEA(0)), S_OK);
  ExpectStartedOn(program, program.Path(), target.Path());
  EXPECT_FALSE(ReadString(HKEY_CURRENT_USER, kSettings, L"path"));  // nothing copied the other way
}

TEST_F(Invoke, PathOnlyUnderTheCurrentUserIsCopiedToTheLocalMachine) {
  CProgramFolder program;
  CScratchFolder target;
  ASSERT_TRUE(WriteString(HKEY_CURRENT_USER, kSettings, L"path", program.Path()));
  Select(NewShellDataObject({target.Path()}));
  EXPECT_EQ(InvokeVerb(MAKEINTRESOURCEA(0)), S_OK);
  ExpectStartedOn(program, program.Path(), target.Path());
  EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kSettings, L"path"), program.Path());
  EXPECT_EQ(ReadString(HKEY_CURRENT_USER, kSettings, L"path"), program.Path());
}

TEST_F(Invoke, PathUnderBothHivesUsesTheLocalMachineAndWritesNothing) {
  CProgramFolder machine, user;
  CScratchFolder target;
  ASSERT_TRUE(WriteString(HKEY_LOCAL_MACHINE, kSettings, L"path", machine.Path()));
  ASSERT_TRUE(WriteString(HKEY_CURRENT_USER, kSettings, L"path", user.Path()));
  Select(NewShellDataObject({target.Path()}));
  EXPECT_EQ(InvokeVerb(MAKEINTRESOURCEA(0)), S_OK);
  ExpectStartedOn(machine, machine.Path(), target.Path());
  // Checked after the machine program's start has been seen, so the one invocation has already
  // made its choice.
  EXPECT_TRUE(user.Starts(0, 0).empty());
  EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kSettings, L"path"), machine.Path());
  EXPECT_EQ(ReadString(HKEY_CURRENT_USER, kSettings, L"path"), user.Path());
}

TEST_F(Invoke, NoPathAnywhereShowsTheMessageOwnedByTheInvokingWindowAndSucceeds) {
  HWND hwndOwner =
      CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hwndOwner, nullptr);
  CScratchFolder target;
  Select(NewShellDataObject({target.Path()}));
  // The closer has to exist before the invocation, because a message box keeps InvokeCommand from
  // returning until it is closed.
  CMessageBoxCloser closer(L"TallyraShlExt");
  EXPECT_EQ(InvokeVerb(MAKEINTRESOURCEA(0), hwndOwner), S_OK);
  ASSERT_TRUE(closer.Finish());
  EXPECT_EQ(closer.Text(), L"Can't find Tallyra path");
  EXPECT_EQ(closer.Owner(), hwndOwner);
  DestroyWindow(hwndOwner);
}

TEST_F(Invoke, FolderValueEndingInABackslashStillStartsTheProgram) {
  CProgramFolder program;
  CScratchFolder target;
  ASSERT_TRUE(WriteString(HKEY_LOCAL_MACHINE, kSettings, L"path", program.Path() + L"\\"));
  Select(NewShellDataObject({target.Path()}));
  EXPECT_EQ(InvokeVerb(MAKEINTRESOURCEA(0)), S_OK);
  ExpectStartedOn(program, program.Path() + L"\\", target.Path());  // "...\\Tallyra.exe"
}

TEST_F(Invoke, ADriveRootGivesTheFiveCharacterArgument) {
  CProgramFolder program;
  ASSERT_TRUE(WriteString(HKEY_LOCAL_MACHINE, kSettings, L"path", program.Path()));
  Select(NewShellDataObject({L"C:\\"}));
  EXPECT_EQ(InvokeVerb(MAKEINTRESOURCEA(0)), S_OK);
  ExpectStartedOn(program, program.Path(), L"C:\\");  // the argument "C:\" ends in backslash and quote
}

TEST_F(Invoke, SeveralFoldersStartOneProgramOnTheFirst) {
  CProgramFolder program;
  CScratchFolder first(L" first"), second(L" second");
  ASSERT_TRUE(WriteString(HKEY_LOCAL_MACHINE, kSettings, L"path", program.Path()));
  Select(NewShellDataObject({first.Path(), second.Path()}));
  EXPECT_EQ(InvokeVerb(MAKEINTRESOURCEA(0)), S_OK);
  ExpectStartedOn(program, program.Path(), first.Path());
}

TEST_F(Invoke, APathLongerThanMaxPathReachesTheProgramWhole) {
  CProgramFolder program;
  ASSERT_TRUE(WriteString(HKEY_LOCAL_MACHINE, kSettings, L"path", program.Path()));
  // The beginning is 9 characters and each round adds 29. After ten rounds the length is 299,
  // still not over 300, so an eleventh makes it 328, well past the MAX_PATH of 260.
  std::wstring longPath = L"C:\\Photos";
  while (longPath.size() <= 300) longPath += L"\\a folder name of some length";
  Select(NewHdropDataObject({longPath, L"D:\\Other"}));
  EXPECT_EQ(InvokeVerb(MAKEINTRESOURCEA(0)), S_OK);
  ExpectStartedOn(program, program.Path(), longPath);
}

TEST_F(Invoke, OtherVerbsAreRefusedAndStartNothing) {
  CProgramFolder program;
  CScratchFolder target;
  ASSERT_TRUE(WriteString(HKEY_LOCAL_MACHINE, kSettings, L"path", program.Path()));
  Select(NewShellDataObject({target.Path()}));
  // A string verb, an offset past the single item and a null structure each have to end in the
  // same error.
  EXPECT_EQ(InvokeVerb("open"), E_INVALIDARG);
  EXPECT_EQ(InvokeVerb(MAKEINTRESOURCEA(1)), E_INVALIDARG);
  EXPECT_EQ(m_pMenu->InvokeCommand(nullptr), E_INVALIDARG);
  // A start would have shown up by now: the successful cases see theirs within a fraction of this.
  EXPECT_TRUE(program.Starts(1, 2000).empty());
}

// The registry as a standard user (and Explorer under UAC) meets it: keys of
// the local machine may be read, never opened or created for writing. Wine
// grants every access, so the extension's own registry imports are turned
// through these, which refuse as Windows would and record what was asked.
struct RegistryCall {
  // Tells which function was called, "open" or "create"; the hive itself is the local machine in
  // each record.
  std::wstring hive;
  REGSAM access;
};
// The replacements are plain functions with the signatures Windows prescribes and get no context
// argument, so their records and the way to the original functions are kept in globals.
std::vector<RegistryCall> g_machineOpens;
std::vector<std::wstring> g_messages;
shelltest::CImportHook* g_pOpenHook = nullptr;
shelltest::CImportHook* g_pCreateHook = nullptr;

// Clears the bits that reading needs and the two registry view flags; whatever is left asks for
// more. KEY_READ leaves 0, while KEY_WRITE leaves KEY_SET_VALUE and KEY_CREATE_SUB_KEY, since its
// standard rights bit is shared with KEY_READ.
bool AsksMoreThanReading(REGSAM access) { return (access & ~(KEY_READ | KEY_WOW64_64KEY | KEY_WOW64_32KEY)) != 0; }

// The request is recorded before it is judged, so refused ones show up too. Only the predefined
// local machine handle is matched; other handles, and read requests, go on to the function the
// slot held before.
LSTATUS WINAPI StandardUserOpen(HKEY hKey, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result) {
  if (hKey == HKEY_LOCAL_MACHINE) {
    g_machineOpens.push_back({L"open", access});
    if (AsksMoreThanReading(access)) return ERROR_ACCESS_DENIED;
  }
  return reinterpret_cast<decltype(&RegOpenKeyExW)>(g_pOpenHook->Original())(hKey, subKey, options, access, result);
}

LSTATUS WINAPI StandardUserCreate(HKEY hKey, LPCWSTR subKey, DWORD reserved, LPWSTR className, DWORD options,
                                  REGSAM access, LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition) {
  if (hKey == HKEY_LOCAL_MACHINE) {
    g_machineOpens.push_back({L"create", access});
    if (AsksMoreThanReading(access)) return ERROR_ACCESS_DENIED;
  }
  return reinterpret_cast<decltype(&RegCreateKeyExW)>(g_pCreateHook->Original())(
      hKey, subKey, reserved, className, options, access, security, result, disposition);
}

// Answers at once without showing a box, so the test thread is not blocked and the text can be
// checked afterwards.
int WINAPI RecordedMessageBox(HWND, LPCWSTR text, LPCWSTR, UINT) {
  g_messages.push_back(text ? text : L"");
  return IDOK;
}

class InvokeAsStandardUser : public Invoke {
 protected:
  // The base SetUp comes first because creating the COM object loads the DLL whose import table is
  // changed. The hooks touch that module alone, so registry calls made from the test program
  // itself are not diverted.
  void SetUp() override {
    Invoke::SetUp();
    g_machineOpens.clear();
    g_messages.clear();
    const HMODULE extension = GetModuleHandleW(L"TallyraExt.dll");
    ASSERT_NE(extension, nullptr);
    m_open = std::make_unique<shelltest::CImportHook>(extension, "ADVAPI32.dll", "RegOpenKeyExW",
                                                      reinterpret_cast<void*>(&StandardUserOpen));
    m_create = std::make_unique<shelltest::CImportHook>(extension, "ADVAPI32.dll", "RegCreateKeyExW",
                                                        reinterpret_cast<void*>(&StandardUserCreate));
    m_box = std::make_unique<shelltest::CImportHook>(extension, "USER32.dll", "MessageBoxW",
                                                     reinterpret_cast<void*>(&RecordedMessageBox));
    // The replacements call through these pointers, so they must be set before anything invokes
    // the extension.
    g_pOpenHook = m_open.get();
    g_pCreateHook = m_create.get();
    ASSERT_TRUE(m_open->Installed() && m_create->Installed() && m_box->Installed());
  }
  // The hooks write into the DLL's import table when destroyed, so they go before the base
  // TearDown, which may unload it. The global pointers are cleared only once the hooks are gone.
  void TearDown() override {
    m_box.reset();
    m_create.reset();
    m_open.reset();
    g_pOpenHook = g_pCreateHook = nullptr;
    Invoke::TearDown();
  }

  std::unique_ptr<shelltest::CImportHook> m_open, m_create, m_box;
};

TEST_F(InvokeAsStandardUser, PathUnderTheLocalMachineIsReadWithReadAccessOnly) {
  CProgramFolder program;
  CScratchFolder target;
  ASSERT_TRUE(WriteString(HKEY_LOCAL_MACHINE, kSettings, L"path", program.Path()));
  Select(NewShellDataObject({target.Path()}));
  EXPECT_EQ(InvokeVerb(MAKEINTRESOURCEA(0)), S_OK);
  EXPECT_TRUE(g_messages.empty()) << "the program was not found";
  ExpectStartedOn(program, program.Path(), target.Path());
  ASSERT_EQ(g_machineOpens.size(), 1u);
  EXPECT_EQ(g_machineOpens[0].hive, L"open");
  EXPECT_EQ(g_machineOpens[0].access, static_cast<REGSAM>(KEY_READ));
  EXPECT_FALSE(ReadString(HKEY_CURRENT_USER, kSettings, L"path"));
}

TEST_F(InvokeAsStandardUser, PathOnlyUnderTheCurrentUserStaysThereWhenTheMachineRefusesWriting) {
  CProgramFolder program;
  CScratchFolder target;
  ASSERT_TRUE(WriteString(HKEY_CURRENT_USER, kSettings, L"path", program.Path()));
  Select(NewShellDataObject({target.Path()}));
  EXPECT_EQ(InvokeVerb(MAKEINTRESOURCEA(0)), S_OK);
  EXPECT_TRUE(g_messages.empty());
  ExpectStartedOn(program, program.Path(), target.Path());
  // The refused copy must not turn into a failure: the program has started, and the value is still
  // in the user's hive alone.
  EXPECT_FALSE(ReadString(HKEY_LOCAL_MACHINE, kSettings, L"path"));
  EXPECT_EQ(ReadString(HKEY_CURRENT_USER, kSettings, L"path"), program.Path());
}

}  // namespace
