// "Save as..." from the main window: the system's save dialog answered by the
// test, the report holding the list in the order it is shown, byte for byte.
#include <windows.h>

#include <string>
#include <vector>

#include "app/Resource.h"
#include "app/TallyraApp.h"
#include "core/Text.h"
#include "core/WideText.h"
#include "tests/app/ShippedLanguage.h"
#include "tests/app/DialogFixture.h"
#include "tests/support/DialogDriver_win.h"
#include "tests/support/GoldenFile.h"
#include "tests/support/WinTestEnv_win.h"
#include "win/ErrorText.h"
#include "win/Profile.h"

namespace {

constexpr int kFileNameBox = 0x47C;
constexpr int kFileTypeBox = 0x470;
constexpr int kCsvType = 2;  // after "All" and the text report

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

  // Presses "Save as...", picks the file type at `typeIndex` (-1: leaves the
  // preselected one), types `typed` as the file name (none: keeps the offered one) and presses Save, then
  // answers the message boxes that follow with `answers` (their texts go to
  // `prompts`); returns the save dialog's title.
  std::wstring SaveAs(const std::wstring& typed, int typeIndex = -1, const std::vector<int>& answers = {},
                      std::vector<std::wstring>* prompts = nullptr) {
    const HWND main = Main();
    std::wstring title;
    testing_win::Answerer answerer(
        [&](DWORD thread) {
          HWND dialog = testing_win::WaitForDialog(thread, {main});
          if (!dialog) return;
          title = testing_win::TextOf(dialog);
          m_fileTypes.clear();
          for (const auto& child : testing_win::Children(dialog)) {
            if (child.id == kFileTypeBox && child.className == L"ComboBox") {
              const int count = static_cast<int>(SendMessageW(child.hwnd, CB_GETCOUNT, 0, 0));
              for (int i = 0; i < count; ++i) {
                wchar_t text[128] = {};
                SendMessageW(child.hwnd, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                m_fileTypes.emplace_back(text);
              }
              m_preselectedType = static_cast<int>(SendMessageW(child.hwnd, CB_GETCURSEL, 0, 0));
              if (typeIndex >= 0) {
                SendMessageW(child.hwnd, CB_SETCURSEL, static_cast<WPARAM>(typeIndex), 0);
                // As a choice from the open list: the selection changes, then the list closes on it.
                for (const WORD code : {CBN_SELCHANGE, CBN_SELENDOK}) {
                  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kFileTypeBox, code), reinterpret_cast<LPARAM>(child.hwnd));
                }
              }
            }
          }
          for (const auto& child : testing_win::Children(dialog)) {
            if (child.id == kFileNameBox && child.className == L"Edit") {
              m_offeredName = child.text;
              if (!typed.empty()) SendMessageW(child.hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed.c_str()));
            }
          }
          testing_win::PressButton(dialog, IDOK);
          std::vector<HWND> seen = {main, dialog};
          for (const int answer : answers) {
            const HWND box = testing_win::WaitForDialog(thread, seen, 15000);
            if (box == nullptr) break;
            seen.push_back(box);
            if (prompts != nullptr) prompts->push_back(testing_win::StaticTexts(box));
            testing_win::PressButton(box, answer);
            testing_win::WaitUntilGone(box);
          }
          testing_win::WaitUntilGone(dialog);
        },
        {main});
    Click(IDC_SAVE);
    EXPECT_TRUE(answerer.Finish().empty());
    return title;
  }

  std::vector<std::wstring> m_fileTypes;  // the save dialog's file types, as last seen
  int m_preselectedType = -1;
  std::wstring m_offeredName;  // the file name the save dialog opened with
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

// The CSV type writes the rows as shown, with the visible columns only: a
// byte-order mark, the headers, plain numbers, a name with a comma quoted, CR LF;
// a name typed without a dot gets ".csv". The text report stays the preselected type.
TEST_F(DialogSaveTest, TheCsvTypeWritesTheVisibleColumnsInTheOrderShown) {
  MakeFile(kRoot + L"\\own", 5000);
  for (const auto& [folder, size] : {std::pair{L"a, b", 1000000}, {L"little", 999}}) {
    ASSERT_TRUE(CreateDirectoryW((kRoot + L"\\" + folder).c_str(), nullptr));
    MakeFile(kRoot + L"\\" + folder + L"\\f", size);
  }
  ASSERT_TRUE(profile::WriteString(u"Columns", u"share:70,files:60"));
  Open(U(kRoot.c_str()));
  ASSERT_TRUE(CreateDirectoryW((kRoot + L"\\out.d").c_str(), nullptr));
  ClickColumn(1);
  ClickColumn(1);  // by size, largest first

  SaveAs(kRoot + L"\\out.d\\rows", kCsvType);
  EXPECT_EQ(m_fileTypes, (std::vector<std::wstring>{L"All (*.*)", L"Text file (*.txt)", L"CSV (comma-separated) (*.csv)"}));
  EXPECT_EQ(m_preselectedType, 1) << "the text report stays the preselected type";
  EXPECT_EQ(testing_win::ReadFileBytes(kRoot + L"\\out.d\\rows.csv"),
            "\xEF\xBB\xBF"
            "Name,Size,% of folder,Files\r\n"
            "\"C:\\TallyraSave\\a, b\",1000000,99.4,1\r\n"
            ".,5000,0.5,1\r\n"
            "C:\\TallyraSave\\little,999,0.1,1\r\n");
  EXPECT_EQ(GetFileAttributesW((kRoot + L"\\out.d\\rows.txt").c_str()), INVALID_FILE_ATTRIBUTES);
}

// A CSV file that cannot be written is told as the report's failure is: the
// file's name and the system's reason; the old file stays.
TEST_F(DialogSaveTest, ACsvFileThatCannotBeWrittenIsToldWithItsNameAndReason) {
  Open(U(kRoot.c_str()));
  const std::wstring file = kRoot + L"\\busy.csv";
  MakeFile(file, 3);
  const HANDLE holder = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  std::vector<std::wstring> prompts;
  SaveAs(file, kCsvType, {IDYES, IDOK}, &prompts);  // replace it? yes; then the failure
  CloseHandle(holder);
  ASSERT_EQ(prompts.size(), 2u);
  EXPECT_NE(prompts[1].find(file), std::wstring::npos) << "the message names the file";
  EXPECT_NE(prompts[1].find(W(SystemErrorText(ERROR_SHARING_VIOLATION))), std::wstring::npos) << "and the reason";
  EXPECT_EQ(testing_win::ReadFileBytes(file), std::string(3, '\0'));
}

// In each shipped language: the title is the button's caption without its "...",
// the types read as the system writes its own, the shown folder's name is offered
// and saved with the type's ending, and the question before an added ending
// replaces a file is asked in the language.
TEST_F(DialogSaveTest, TheDialogSpeaksTheLanguageAndOffersTheFoldersName) {
  ASSERT_TRUE(CreateDirectoryW((kRoot + L"\\out.d").c_str(), nullptr));
  const struct {
    const char* file;
    const wchar_t* title;
    const wchar_t* textType;
    const wchar_t* csvType;
  } cases[] = {
      {"English.txt", L"Save as", L"Text file (*.txt)", L"CSV (comma-separated) (*.csv)"},
      {"German.txt", L"Speichern", L"Textdatei (*.txt)", L"CSV (durch Kommas getrennt) (*.csv)"},
      {"French.txt", L"Enregistrer", L"Fichier texte (*.txt)", L"CSV (s\u00e9par\u00e9 par des virgules) (*.csv)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TheApp().m_languageTable = ShippedLanguage(c.file);
    profile::WriteString(u"lastdir", U((kRoot + L"\\out.d\\").c_str()));
    Open(U(kRoot.c_str()));
    EXPECT_EQ(SaveAs(L""), c.title);
    EXPECT_EQ(m_fileTypes, (std::vector<std::wstring>{L"All (*.*)", c.textType, c.csvType}));
    EXPECT_EQ(m_offeredName, L"TallyraSave");
    const std::wstring saved = kRoot + L"\\out.d\\TallyraSave.txt";
    EXPECT_NE(GetFileAttributesW(saved.c_str()), INVALID_FILE_ATTRIBUTES);

    std::vector<std::wstring> prompts;
    SaveAs(L"", -1, {IDNO}, &prompts);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0], W(text::FillPlaceholders(LangText(u"IDS_REPLACEFILE"), {U(saved.c_str())})));
    ASSERT_TRUE(DeleteFileW(saved.c_str()));
    m_dlg.reset();
  }
}
