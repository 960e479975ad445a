// The built help file read back through the system's compiled-help storage,
// and the system's viewer opening it at its contents.
#include <windows.h>
#include <objbase.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "controls/Help.h"
#include "tests/support/GuiTest_win.h"
#include "tests/support/WinTestEnv_win.h"
#include "win/Handles.h"

// The storage interface of compiled help files, as the system's itss.dll
// implements it (only the method used here is called; the order is the ABI).
// Outside the unnamed namespace: there the compiler, seeing no class that
// implements it, would take every call for unreachable.
// COM objects are never deleted through an interface, so IUnknown's plain destructor is right.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
// COM objects are never deleted through an interface, so IUnknown's plain destructor is right.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
const CLSID kClsidItStorage = {0x5d02926a, 0x212e, 0x11d0, {0x9d, 0xf9, 0x00, 0xa0, 0xc9, 0x22, 0xe6, 0xec}};
const IID kIidItStorage = {0x88cc31de, 0x27ab, 0x11d0, {0x9d, 0xf9, 0x00, 0xa0, 0xc9, 0x22, 0xe6, 0xec}};

struct IITStorage : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE StgCreateDocfile(const WCHAR*, DWORD, DWORD, IStorage**) = 0;
  virtual HRESULT STDMETHODCALLTYPE StgCreateDocfileOnILockBytes(ILockBytes*, DWORD, DWORD, IStorage**) = 0;
  virtual HRESULT STDMETHODCALLTYPE StgIsStorageFile(const WCHAR*) = 0;
  virtual HRESULT STDMETHODCALLTYPE StgIsStorageILockBytes(ILockBytes*) = 0;
  virtual HRESULT STDMETHODCALLTYPE StgOpenStorage(const WCHAR* name, IStorage* priority, DWORD mode, SNB exclude,
                                                   DWORD reserved, IStorage** storage) = 0;
};
#pragma GCC diagnostic pop

namespace {

#pragma GCC diagnostic pop

std::string SourceFile(const std::string& relative) {
  std::ifstream in(std::string(TALLYRA_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The pages the project file names (its [FILES] section, .htm lines).
std::set<std::string> ProjectPages() {
  std::istringstream project(SourceFile("help/Tallyra.hhp"));
  std::set<std::string> pages;
  bool inFiles = false;
  for (std::string line; std::getline(project, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!line.empty() && line[0] == '[') inFiles = line == "[FILES]";
    if (inFiles && line.size() > 4 && line.substr(line.size() - 4) == ".htm") pages.insert(line);
  }
  return pages;
}

// The .htm files of the help folder, whether the project names them or not.
std::set<std::string> PagesInFolder() {
  std::set<std::string> pages;
  const std::wstring pattern = testing_win::WindowsPath(std::string(TALLYRA_SOURCE_DIR) + "/help") + L"\\*.htm";
  WIN32_FIND_DATAW found{};
  CScopedFind find(FindFirstFileW(pattern.c_str(), &found));
  if (!find) return pages;
  do {
    const std::wstring name = found.cFileName;
    pages.insert(std::string(name.begin(), name.end()));
  } while (FindNextFileW(find.Get(), &found));
  return pages;
}

std::wstring HelpFilePath() { return testing_win::WindowsPath(TALLYRA_HELP_FILE); }

class HelpFileTest : public testing::Test {
 protected:
  void SetUp() override {
    CComPtr<IITStorage> its;
    ASSERT_HRESULT_SUCCEEDED(CoCreateInstance(kClsidItStorage, nullptr, CLSCTX_INPROC_SERVER, kIidItStorage,
                                              reinterpret_cast<void**>(its.AddressOf())));
    const std::wstring path = HelpFilePath();
    const HRESULT opened =
        its->StgOpenStorage(path.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, m_storage.AddressOf());
    ASSERT_HRESULT_SUCCEEDED(opened) << "cannot open " << TALLYRA_HELP_FILE;
  }

  std::set<std::string> Names() {
    std::set<std::string> names;
    CComPtr<IEnumSTATSTG> elements;
    if (FAILED(m_storage->EnumElements(0, nullptr, 0, elements.AddressOf()))) return names;
    STATSTG stat{};
    ULONG fetched = 0;  // the system's enumerator writes it even when it could be left out
    while (elements->Next(1, &stat, &fetched) == S_OK && fetched == 1) {
      const CCoTaskMem<WCHAR> name(stat.pwcsName);
      const std::wstring wide = name.Get();
      names.insert(std::string(wide.begin(), wide.end()));
    }
    return names;
  }

  std::string Read(const wchar_t* name) {
    CComPtr<IStream> stream;
    if (FAILED(m_storage->OpenStream(name, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, stream.AddressOf()))) {
      return {};
    }
    std::string bytes;
    char buffer[4096];
    ULONG read = 0;
    while (SUCCEEDED(stream->Read(buffer, sizeof(buffer), &read)) && read > 0) bytes.append(buffer, read);
    return bytes;
  }

  CComPtr<IStorage> m_storage;
};

// Every page of the help folder is in the project, every page of the project
// is in the compiled file, and the contents and the index link each of them.
TEST_F(HelpFileTest, HoldsEveryPageAndContentsAndIndexLinkingThem) {
  const std::set<std::string> pages = ProjectPages();
  EXPECT_EQ(pages, PagesInFolder()) << "a page of help/ is missing from Tallyra.hhp, or the other way round";
  ASSERT_GE(pages.size(), 10u);

  const std::set<std::string> names = Names();
  for (const std::string& page : pages) EXPECT_TRUE(names.count(page)) << page << " is not in Tallyra.chm";

  const std::string contents = Read(L"Tallyra.hhc");
  const std::string index = Read(L"Tallyra.hhk");
  ASSERT_FALSE(contents.empty()) << "no table of contents in Tallyra.chm";
  ASSERT_FALSE(index.empty()) << "no index in Tallyra.chm";
  for (const std::string& page : pages) {
    EXPECT_NE(contents.find("\"" + page + "\""), std::string::npos) << page << " is not in the contents";
    EXPECT_NE(index.find("\"" + page + "\""), std::string::npos) << page << " is not in the index";
  }
  // The pages are the ones of the source tree, not empty stand-ins.
  const std::string page = Read(L"troubleshooting.htm");
  EXPECT_NE(page.find("Links that loop"), std::string::npos);
  EXPECT_NE(page.find("Long paths"), std::string::npos);
  EXPECT_NE(page.find("Access denied"), std::string::npos);
}

// The system's viewer opens the built file at its contents in a window of
// its own (owned by the desktop, not by a window of the program).
TEST(HelpViewer, OpensTheHelpWindowAtItsContents) {
  const std::wstring path = HelpFilePath();
  const std::wstring folder = path.substr(0, path.find_last_of(L'\\') + 1);
  help::OpenHelpContents(std::u16string(folder.begin(), folder.end()));
  HWND viewer = nullptr;
  for (int i = 0; i < 500 && !viewer; ++i) {
    Pump();
    viewer = FindWindowW(nullptr, L"Tallyra Help");
    if (!viewer) Sleep(20);
  }
  ASSERT_NE(viewer, nullptr) << "no help window appeared";
  EXPECT_TRUE(IsWindowVisible(viewer));
  EXPECT_EQ(GetWindow(viewer, GW_OWNER), nullptr);
  SendMessageW(viewer, WM_CLOSE, 0, 0);
  Pump();
}

}  // namespace
