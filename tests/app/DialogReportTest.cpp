// "Save as..." from the main window: the system's save dialog answered by the
// test, the report holding the list in the order it is shown, byte for byte.
#include <windows.h>

#include <string>
#include <vector>

#include "app/Resource.h"
#include "app/TallyraApp.h"
#include "core/WideText.h"
#include "tests/app/DialogFixture.h"
#include "tests/support/DialogDriver_win.h"
#include "tests/support/GoldenFile.h"
#include "tests/support/WinTestEnv_win.h"
#include "win/Profile.h"

namespace {

constexpr int kFileNameBox = 0x47C;

// The scanned folder has a fixed name, so that the whole report is known
// before the test runs (tests/report/golden/dialog-*.txt).
const std::wstring kRoot = L"C:\\TallyraSave";
// 78 units below the root: the report breaks it after 60.
const std::wstring kLongName = L"\u00dcbersicht der Jahresabschl\u00fcsse \u2013 Steuerunterlagen 2019 bis 2024";

void MakeFile(const std::wstring& path, LONGLONG size) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << "cannot create the file";
  LARGE_INTEGER end;
  end.QuadPart = size;
  EXPECT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file));
  CloseHandle(file);
}

class DialogSaveTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    LanguageTable& texts = TheApp().m_languageTable;
    texts.Set(u"IDS_DIRECTORY", u"Folder:");
    texts.Set(u"IDS_SAVE", u"Save report");
    texts.Set(u"IDS_TXTFILE", u"Text file");
    testing_win::RemoveTree(kRoot);
    ASSERT_TRUE(CreateDirectoryW(kRoot.c_str(), nullptr));
  }
  void TearDown() override {
    DialogTest::TearDown();
    testing_win::RemoveTree(kRoot);
  }

  // Presses "Save as...", types `typed` as the file name and presses Save;
  // returns the save dialog's title.
  std::wstring SaveAs(const std::wstring& typed) {
    const HWND main = Main();
    std::wstring title;
    testing_win::Answerer answerer(
        [&](DWORD thread) {
          HWND dialog = testing_win::WaitForDialog(thread, {main});
          if (!dialog) return;
          title = testing_win::TextOf(dialog);
          for (const auto& child : testing_win::Children(dialog)) {
            if (child.id == kFileNameBox && child.className == L"Edit") {
              SendMessageW(child.hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed.c_str()));
            }
          }
          testing_win::PressButton(dialog, IDOK);
          testing_win::WaitUntilGone(dialog);
        },
        {main});
    Click(IDC_SAVE);
    EXPECT_TRUE(answerer.Finish().empty());
    return title;
  }
};

}  // namespace

TEST_F(DialogSaveTest, SaveAsWritesTheRowsInTheOrderShown) {
  MakeFile(kRoot + L"\\own", 5000);
  for (const auto& [folder, size] : {std::pair{L"big", 1000000}, {L"little", 999}, {kLongName.c_str(), 20000}}) {
    ASSERT_TRUE(CreateDirectoryW((kRoot + L"\\" + folder).c_str(), nullptr));
    MakeFile(kRoot + L"\\" + folder + L"\\f", size);
  }
  Open(U(kRoot.c_str()));
  ASSERT_TRUE(CreateDirectoryW((kRoot + L"\\out.d").c_str(), nullptr));  // after the scan: not a row
  ClickColumn(1);
  ClickColumn(1);  // by size, largest first

  wchar_t before[MAX_PATH];
  ASSERT_NE(GetCurrentDirectoryW(MAX_PATH, before), 0u);
  EXPECT_EQ(SaveAs(kRoot + L"\\out.d\\report"), L"Save report");
  // The report's folder is not left busy as the program's current folder.
  wchar_t after[MAX_PATH];
  ASSERT_NE(GetCurrentDirectoryW(MAX_PATH, after), 0u);
  EXPECT_STREQ(after, before);
  // "report" in a folder whose name holds a dot still gets ".txt".
  EXPECT_TRUE(golden::Matches(testing_win::ReadFileBytes(kRoot + L"\\out.d\\report.txt"), "dialog-by-size.txt"));
  EXPECT_EQ(profile::GetString(u"lastdir"), U((kRoot + L"\\out.d\\").c_str()));
}

TEST_F(DialogSaveTest, SaveAsBeforeAnyScanWritesTheHeadingAndAZeroTotal) {
  Open();
  SaveAs(kRoot + L"\\empty.txt");
  EXPECT_TRUE(golden::Matches(testing_win::ReadFileBytes(kRoot + L"\\empty.txt"), "dialog-before-scan.txt"));
}
