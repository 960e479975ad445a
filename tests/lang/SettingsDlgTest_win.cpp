// The language settings dialog for real under Wine, on real files in a scratch
// language folder: listing, choosing, removing, creating, and refused names.
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/Text.h"
#include "core/WideText.h"
#include "lang/LanguageFiles.h"
#include "lang/LanguageTable.h"
#include "lang/SettingsDlg_win.h"
#include "lang/SettingsResource.h"
#include "tests/support/CaptionFit_win.h"
#include "tests/support/DialogDriver_win.h"
#include "tests/support/GuiTest_win.h"
#include "tests/support/LangTestFiles.h"

using langtest::kMark;
using langtest::ReadBytes;
using langtest::Utf16Le;
using langtest::WriteBytes;

namespace {

// Drives a real settings dialog as a user would, by messages to its controls, and then checks the
// list, the dialog's public members and the files on disk. A test first writes its language files
// into the scratch folder, then calls Open, which builds a new dialog over that folder, and then
// picks, types and clicks. Messages are sent, not posted, so a handler has run by the time a
// helper returns. A click that brings up a message box therefore blocks until something answers
// the box, which is why such clicks run under AnswerMessageBox or an Answerer.
class SettingsDlgTest : public testing::Test {
 protected:
  // Each test starts with the shipped English.txt in its folder, so "English (English)" is among
  // the entries unless a test opens another folder.
  void SetUp() override {
    std::filesystem::copy_file(std::filesystem::path(langtest::SourcePath("lang/files/English.txt")),
                               m_dir.File("English.txt"));
  }

  // The backslash at the end is needed: the dialog puts the file name directly behind the folder,
  // as the path recorded by the Edit test shows.
  std::u16string Folder() const { return m_dir.Path().u16string() + u"\\"; }

  // An empty folder argument means the scratch folder. The assertion inside leaves only this
  // helper when it fails; the calling test goes on.
  void Open(const std::u16string& language, const std::u16string& folder = {}) {
    m_dlg = std::make_unique<CSettingsDlg>(m_texts, folder.empty() ? Folder() : folder);
    // The language is set before Create because the entry selected on opening depends on it. The
    // callback records the path, so that Edit starts no editor during the test.
    m_dlg->m_strLanguage = language;
    m_dlg->m_fnOpenFile = [this](const std::u16string& path) { m_opened.push_back(path); };
    ASSERT_TRUE(m_dlg->Create(nullptr));
    ShowWindow(Dlg(), SW_SHOW);  // run modally it is shown; OK and Cancel hide it again
    Pump();
  }

  HWND Dlg() const { return m_dlg->GetSafeHwnd(); }
  HWND List() const { return GetDlgItem(Dlg(), IDC_LANGLIST); }

  std::vector<std::u16string> Entries() const {
    std::vector<std::u16string> entries;
    const int count = static_cast<int>(SendMessageW(List(), CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) entries.push_back(m_dlg->m_languageList.GetLBText(i));
    return entries;
  }
  // This needs a selection: without one CB_GETCURSEL gives -1, which is no index of the list.
  std::u16string Selected() const {
    return m_dlg->m_languageList.GetLBText(static_cast<int>(SendMessageW(List(), CB_GETCURSEL, 0, 0)));
  }
  // Gives the first entry with this text, or -1 if there is none.
  int IndexOf(const std::u16string& entry) const {
    const auto entries = Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
      if (entries[i] == entry) return static_cast<int>(i);
    }
    return -1;
  }

  // The user picks an entry: the list's selection and its notification.
  void Pick(const std::u16string& entry) {
    const int index = IndexOf(entry);
    // An entry that is not found must stop here, since setting the selection to -1 would clear it
    // instead of failing.
    ASSERT_GE(index, 0) << text::ToUtf8(entry);
    SendMessageW(List(), CB_SETCURSEL, index, 0);
    // CB_SETCURSEL changes the selection without telling the parent window. The notification is
    // sent by hand, as the dialog would otherwise not learn of the choice.
    SendMessageW(Dlg(), WM_COMMAND, MAKEWPARAM(IDC_LANGLIST, CBN_SELCHANGE), reinterpret_cast<LPARAM>(List()));
    Pump();
  }
  void Click(int id) {
    SendMessageW(GetDlgItem(Dlg(), id), BM_CLICK, 0, 0);
    Pump();
  }
  void Type(int id, const std::u16string& text) { SetDlgItemTextW(Dlg(), id, W(text)); }
  std::u16string ItemText(int id) const { return U(WindowText(GetDlgItem(Dlg(), id)).c_str()); }
  static std::wstring WindowText(HWND hwnd) {
    // The reported length leaves out the closing NUL, hence one more, and it may be larger than
    // the text. The count that GetWindowTextW returns sets the final size.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
  }
  // For names that are accepted or ignored. A refused name opens a message box, and nobody would
  // answer it here.
  void Create(const std::u16string& english, const std::u16string& own) {
    Type(IDC_NEWNAME, english);
    Type(IDC_NEWNAMEORIG, own);
    Click(IDC_CREATELANG);
  }
  // A directory iterator gives no particular order, so the names are sorted to be comparable.
  // Folders are included.
  std::vector<std::string> FolderNames() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The file name and the English name are separate arguments, so that a test can make them
  // differ, as with Deutsch.txt for German.
  void Language(const char* file, const std::u16string& english, const std::u16string& own) {
    WriteBytes(m_dir.File(file), kMark + Utf16Le(u"IDS_LANG\t" + english + u"\r\nIDS_LANGORIG\t" + own +
                                                 u"\r\nIDS_UP\tup in " + english + u"\r\n"));
  }

  // Members are destroyed in reverse order, so the dialog goes before the texts it was given and
  // before the folder it works in.
  langtest::TempDir m_dir;
  LanguageTable m_texts;
  std::unique_ptr<CSettingsDlg> m_dlg;
  std::vector<std::u16string> m_opened;
};

}  // namespace

// A file counts when it declares both names, whatever its extension, encoding or order of the two
// lines. Sorting goes by the text shown, not by the file name: zh.txt comes first because its
// entry begins with Chinese.
TEST_F(SettingsDlgTest, ListsEachFileWithBothNamesSortedAndSkipsTheRest) {
  Language("German.txt", u"German", u"Deutsch");
  Language("zh.txt", u"Chinese (Simplified)", u"\u4E2D\u6587");
  WriteBytes(m_dir.File("OnlyEnglishName.txt"), "IDS_LANG\tDanish\r\nIDS_UP\tOp\r\n");
  WriteBytes(m_dir.File("OnlyOwnName.txt"), "IDS_LANGORIG\tDansk\r\n");
  WriteBytes(m_dir.File("notes.txt"), "nothing here\r\n");
  WriteBytes(m_dir.File("ansi.lng"), "IDS_LANGORIG\tsvenska\r\nIDS_LANG\tswedish\r\n");  // any file of the folder counts
  std::filesystem::create_directory(m_dir.File("Folder.txt"));
  Open(u"");
  EXPECT_EQ(Entries(), (std::vector<std::u16string>{u"Chinese (Simplified) (\u4E2D\u6587)", u"English (English)",
                                                    u"German (Deutsch)", u"swedish (svenska)"}));
  // The file names run parallel to the entries: the file at an index belongs to the entry at that
  // index. Edit and Remove depend on this pairing.
  EXPECT_EQ(m_dlg->m_languageFiles, (std::vector<std::u16string>{u"zh.txt", u"English.txt", u"German.txt", u"ansi.lng"}));
}

TEST_F(SettingsDlgTest, OpensOnTheLanguageInUseOrTheFirstEntryWithoutChangingTheChoice) {
  Language("German.txt", u"German", u"Deutsch");
  const struct {
    std::u16string language, selected;
  } cases[] = {
      {u"English", u"English (English)"},
      {u"german", u"German (Deutsch)"},  // ignoring case
      {u"Ger", u"German (Deutsch)"},     // a beginning is enough
      {u"", u"English (English)"},
      {u"Klingon", u"English (English)"},
  };
  for (const auto& c : cases) {
    Open(c.language);
    EXPECT_EQ(Selected(), c.selected) << text::ToUtf8(c.language);
    Click(IDOK);
    EXPECT_FALSE(IsWindowVisible(Dlg()));
    // OK hides the window but leaves the object, so its members can still be read. For "Klingon"
    // the list falls back to English, yet the setting stays "Klingon": an entry the dialog
    // selected by itself is not a choice of the user.
    EXPECT_EQ(m_dlg->m_strLanguage, c.language);  // OK at once hands back what came in
  }
}

TEST_F(SettingsDlgTest, PickingAnEntryChoosesItsEnglishNameWithTxt) {
  Language("Deutsch.txt", u"German", u"Deutsch");
  Language("zh.txt", u"Chinese (Simplified)", u"\u4E2D\u6587");
  Open(u"English");
  Pick(u"German (Deutsch)");
  // The choice is already in place after the selection notification, before OK is pressed.
  EXPECT_EQ(m_dlg->m_strLanguage, u"German.txt");  // the English name, not the file's own name
  Pick(u"Chinese (Simplified) (\u4E2D\u6587)");
  EXPECT_EQ(m_dlg->m_strLanguage, u"Chinese.txt");  // cut at the first " ("
  Click(IDCANCEL);
  EXPECT_FALSE(IsWindowVisible(Dlg()));
}

TEST_F(SettingsDlgTest, RemoveDeletesTheFileBehindTheEntryButNeverEnglish) {
  Language("German.txt", u"German", u"Deutsch");
  Language("Afrikaans.txt", u"Afrikaans", u"Afrikaans");
  Open(u"German");
  Pick(u"English (English)");
  Click(IDC_REMOVELANG);
  EXPECT_TRUE(std::filesystem::exists(m_dir.File("English.txt")));
  EXPECT_EQ(Entries().size(), 3u);

  Pick(u"German (Deutsch)");
  Click(IDC_REMOVELANG);
  EXPECT_FALSE(std::filesystem::exists(m_dir.File("German.txt")));
  // Entry and file name have to leave their two lists together. If one stayed, the entries after
  // it would point to the wrong files, and the next Remove would delete one of those.
  EXPECT_EQ(Entries(), (std::vector<std::u16string>{u"Afrikaans (Afrikaans)", u"English (English)"}));
  EXPECT_EQ(m_dlg->m_languageFiles, (std::vector<std::u16string>{u"Afrikaans.txt", u"English.txt"}));
  EXPECT_EQ(Selected(), u"Afrikaans (Afrikaans)");
  EXPECT_EQ(m_dlg->m_strLanguage, u"German.txt");  // the choice stays what it was

  // A file that cannot be deleted keeps its entry.
  Pick(u"Afrikaans (Afrikaans)");
  // The handle shares reading but not deleting, so Windows refuses to delete the file while it is
  // open.
  const HANDLE held = CreateFileW(W(Folder() + u"Afrikaans.txt"), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Click(IDC_REMOVELANG);
  // Closed before the checks, so that the scratch folder can be cleared whatever they find.
  CloseHandle(held);
  EXPECT_TRUE(std::filesystem::exists(m_dir.File("Afrikaans.txt")));
  EXPECT_EQ(Entries().size(), 2u);
}

TEST_F(SettingsDlgTest, CreateCopiesEnglishAsUtf16WithTheNewNamesAndSelectsIt) {
  Open(u"English");
  Create(u"Dutch", u"");  // either field empty: nothing
  Create(u"", u"Nederlands");
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"English.txt"});
  EXPECT_EQ(Entries().size(), 1u);

  Create(u"Dutch", u"Nederlands");
  const std::string english = ReadBytes(m_dir.File("English.txt"));
  std::u16string expected;
  // The expected text is built from English.txt itself, so new texts need no change here. Bytes
  // are widened one by one, which is right as long as that file is plain ASCII. At a last line
  // without CR LF the search gives npos: the rest is taken as the line, and the loop ends after
  // it.
  for (size_t start = 0; start < english.size();) {
    size_t end = english.find("\r\n", start);
    const std::string line = english.substr(start, end - start);
    start = end == std::string::npos ? english.size() : end + 2;
    std::u16string wide(line.begin(), line.end());
    // The tab belongs to the comparison, otherwise IDS_LANGNAME would match as well.
    if (line.starts_with("IDS_LANG\t")) wide = u"IDS_LANG\t\tDutch";
    if (line.starts_with("IDS_LANGORIG\t")) wide = u"IDS_LANGORIG\t\tNederlands";
    expected += wide + u"\r\n";
  }
  const std::string created = ReadBytes(m_dir.File("Dutch.txt"));
  EXPECT_EQ(created, kMark + Utf16Le(expected));
  // The lines whose keys only begin with the name keys keep their texts.
  EXPECT_NE(created.find(Utf16Le(u"IDS_LANGNAME\tLanguage name (in English):\r\n")), std::string::npos);
  EXPECT_NE(created.find(Utf16Le(u"IDS_LANGNAMEORIG\tLanguage name (original):\r\n")), std::string::npos);

  EXPECT_EQ(Entries(), (std::vector<std::u16string>{u"Dutch (Nederlands)", u"English (English)"}));
  EXPECT_EQ(m_dlg->m_languageFiles, (std::vector<std::u16string>{u"Dutch.txt", u"English.txt"}));
  EXPECT_EQ(Selected(), u"Dutch (Nederlands)");
  // Creating a language selects its entry but does not choose it: the language in use changes when
  // the user picks an entry.
  EXPECT_EQ(m_dlg->m_strLanguage, u"English");
  EXPECT_EQ(ItemText(IDC_NEWNAME), u"");
  EXPECT_EQ(ItemText(IDC_NEWNAMEORIG), u"");
  EXPECT_TRUE(m_dlg->m_strNewName.empty());
}

TEST_F(SettingsDlgTest, RecreatingRewritesOnlyTheNameLinesAndListsTheFileTwice) {
  // The last line has no line end; every line gets CR LF.
  WriteBytes(m_dir.File("Dutch.txt"), "IDS_UP\tOmhoog\r\nIDS_LANGORIG\tNederlands\r\nIDS_LANG\tDutch\r\nIDS_EXIT\tAfsluiten");
  Open(u"");
  ASSERT_EQ(Entries().size(), 2u);
  // Dutch.txt is already there, so English is not copied over it. Its own translations, Omhoog and
  // Afsluiten, survive, and only the two name lines change.
  Create(u"Dutch", u"Vlaams");
  EXPECT_EQ(ReadBytes(m_dir.File("Dutch.txt")),
            kMark + Utf16Le(u"IDS_UP\tOmhoog\r\nIDS_LANGORIG\t\tVlaams\r\nIDS_LANG\t\tDutch\r\nIDS_EXIT\tAfsluiten\r\n"));
  EXPECT_EQ(Entries(), (std::vector<std::u16string>{u"Dutch (Nederlands)", u"Dutch (Vlaams)", u"English (English)"}));
  // The new entry is added beside the old one, and both stand for the same file, so the parallel
  // lists keep equal length.
  EXPECT_EQ(m_dlg->m_languageFiles, (std::vector<std::u16string>{u"Dutch.txt", u"Dutch.txt", u"English.txt"}));
  EXPECT_EQ(Selected(), u"Dutch (Vlaams)");
}

TEST_F(SettingsDlgTest, ANameThatIsNoPlainFileNameCreatesNothingAndSaysWhy) {
  // The language folder lies one level inside the scratch folder. A name such as "..\escaped" that
  // got through would then create a file where FolderNames sees it, not somewhere outside the
  // test.
  std::filesystem::create_directory(m_dir.File("Inter"));
  std::filesystem::copy_file(m_dir.File("English.txt"), m_dir.File("Inter") / "English.txt");
  const std::u16string folder = m_dir.Path().u16string() + u"\\Inter\\";
  Open(u"English", folder);
  const struct {
    std::u16string name;
    const wchar_t* why;
  } cases[] = {
      {u"..\\escaped", L"\\ or /"},  {u"../escaped", L"\\ or /"}, {u"..", L"names a folder"},
      {u"CON", L"device"},           {u"lpt1", L"device"},        {u"x:stream", L"cannot hold"},
      {u"what?", L"cannot hold"},    {u"C:\\Windows\\evil", L"\\ or /"},
  };
  for (const auto& c : cases) {
    Type(IDC_NEWNAME, c.name);
    Type(IDC_NEWNAMEORIG, u"own");
    // The box is modal and holds up the click until it is answered, so the click is passed in as
    // the action that brings it up.
    const ShownBox box = AnswerMessageBox([this] { Click(IDC_CREATELANG); });
    ASSERT_TRUE(box.shown) << text::ToUtf8(c.name);
    EXPECT_NE(box.text.find(c.why), std::wstring::npos) << box.text;
    EXPECT_NE(box.text.find(W(c.name)), std::wstring::npos) << box.text;
    // The table of texts is empty in this test, so both the caption and the reasons looked for are
    // the English ones that need no language file.
    EXPECT_EQ(box.caption, L"Localization settings");
    EXPECT_TRUE(box.strays.empty());
    EXPECT_EQ(ItemText(IDC_NEWNAME), c.name);  // kept for correcting
  }
  // Both levels are checked: the outer folder for names that climb out, the inner one for files
  // made under any other name.
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"English.txt", "Inter"}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.File("Inter")), {}), 1);
  EXPECT_EQ(Entries(), std::vector<std::u16string>{u"English (English)"});
}

TEST_F(SettingsDlgTest, EditOpensTheSelectedEntrysFile) {
  Language("Deutsch.txt", u"German", u"Deutsch");
  Open(u"German");
  Click(IDC_EDITLANG);
  // Edit goes by the file behind the entry, Deutsch.txt, whereas picking the same entry would
  // choose German.txt after the English name.
  EXPECT_EQ(m_opened, std::vector<std::u16string>{Folder() + u"Deutsch.txt"});
  EXPECT_TRUE(IsWindowVisible(Dlg()));
  // Takes the selection away. Edit and Remove then have no entry to work on and must do nothing;
  // used as an index, -1 would lie outside the list of files.
  SendMessageW(List(), CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  Click(IDC_EDITLANG);
  Click(IDC_REMOVELANG);
  EXPECT_EQ(m_opened.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(m_dir.File("Deutsch.txt")));
}

TEST_F(SettingsDlgTest, CaptionsComeFromTheLanguageAndTheTemplateKeepsTheRest) {
  Open(u"");
  EXPECT_EQ(WindowText(Dlg()), L"Localization settings");
  EXPECT_EQ(ItemText(IDC_REMOVELANG), u"Remove");
  m_texts.Set(u"IDS_LOCSET", u"Sprachen");
  m_texts.Set(u"IDS_REMOVE", u"Entfernen");
  // An empty text counts as no text: the button keeps "Create" from the template, just as OK does,
  // whose key is not set at all.
  m_texts.Set(u"IDS_CREATE", u"");
  m_texts.Set(u"IDS_CANCEL", u"Abbrechen");
  // Captions are filled in when the dialog is created, so the changed texts need a new dialog to
  // show.
  Open(u"");
  EXPECT_EQ(WindowText(Dlg()), L"Sprachen");
  EXPECT_EQ(ItemText(IDC_REMOVELANG), u"Entfernen");
  EXPECT_EQ(ItemText(IDC_CREATELANG), u"Create");
  EXPECT_EQ(ItemText(IDCANCEL), u"Abbrechen");
  EXPECT_EQ(ItemText(IDOK), u"OK");
}

// A program run without its language files still has English, built in: the
// list shows it, Edit writes its file (and the folder) before opening it, a new
// language starts from it, and Remove leaves it.
TEST_F(SettingsDlgTest, WithoutAnyLanguageFileTheBuiltInEnglishIsListedWrittenAndCopied) {
  const std::u16string folder = Folder() + u"missing\\";
  Open(u"English", folder);
  EXPECT_EQ(Entries(), std::vector<std::u16string>{u"English (English)"});
  Click(IDC_REMOVELANG);
  EXPECT_EQ(Entries(), std::vector<std::u16string>{u"English (English)"});
  Click(IDC_EDITLANG);
  EXPECT_EQ(m_opened, std::vector<std::u16string>{folder + u"English.txt"});
  LanguageTable shipped;
  LoadLanguageFileFromPath(shipped, langtest::SourcePath("lang/files/English.txt"));
  LanguageTable written;
  ASSERT_TRUE(LoadLanguageFileFromPath(written, folder + u"English.txt").opened);
  // The tables are compared, not the bytes, so the written file may differ from the shipped one in
  // encoding or blanks but not in a key or a text.
  EXPECT_EQ(written.Entries(), shipped.Entries());

  // Edit has just written English.txt. With it gone, the new language has to come from the
  // built-in English once more and not from that file.
  std::filesystem::remove(m_dir.File("missing") / "English.txt");
  Create(u"Dutch", u"Nederlands");
  LanguageTable created;
  ASSERT_TRUE(LoadLanguageFileFromPath(created, folder + u"Dutch.txt").opened);
  LanguageTable expected = shipped;
  expected.Set(u"IDS_LANG", u"Dutch");
  expected.Set(u"IDS_LANGORIG", u"Nederlands");
  EXPECT_EQ(created.Entries(), expected.Entries());
  EXPECT_EQ(Entries(), (std::vector<std::u16string>{u"Dutch (Nederlands)", u"English (English)"}));
  Click(IDOK);
  EXPECT_EQ(m_dlg->m_strLanguage, u"English");
}

namespace {

// The dialog's translated captions: the template's controls and their keys.
const struct {
  // A caption is checked for translation and width only if its control is listed here, so a new
  // translated control needs a line in this table.
  int id;
  const char16_t* key;
} kCaptions[] = {
    {IDC_CHOOSELANG, u"IDS_CHOOSELANG"}, {IDC_EDITLANG, u"IDS_EDIT"},
    {IDC_REMOVELANG, u"IDS_REMOVE"},     {IDC_CREATEGROUP, u"IDS_CREATELANG"},
    {IDC_LANGNAMELABEL, u"IDS_LANGNAME"}, {IDC_LANGNAMEORIGLABEL, u"IDS_LANGNAMEORIG"},
    {IDC_CREATELANG, u"IDS_CREATE"},     {IDOK, u"IDS_OK"},
    {IDCANCEL, u"IDS_CANCEL"},           {IDC_SCANSGROUP, u"IDS_SCANSGROUP"},
    {IDC_KEEPSCANS, u"IDS_KEEPSCANS"},   {IDC_FORGETSCANS, u"IDS_FORGETSCANS"},
};

// A file that could not be read gives an empty table and no failure here. Callers that compare
// texts should first make sure there are some.
LanguageTable Shipped(const char* file) {
  LanguageTable table;
  LoadLanguageFileFromPath(table, langtest::SourcePath(std::string("lang/files/") + file));
  return table;
}

}  // namespace

TEST_F(SettingsDlgTest, TheShippedLanguagesAreListedAndEachIsChosenByItsFileName) {
  for (const char* file : {"German.txt", "French.txt"}) {
    std::filesystem::copy_file(std::filesystem::path(langtest::SourcePath(std::string("lang/files/") + file)),
                               m_dir.File(file));
  }
  Open(u"English");
  EXPECT_EQ(Entries(), (std::vector<std::u16string>{u"English (English)", u"French (Fran\u00E7ais)", u"German (Deutsch)"}));
  Pick(u"German (Deutsch)");
  // In the shipped files the English name is also the file name, so the choice made from the entry
  // leads to a file that exists.
  EXPECT_EQ(m_dlg->m_strLanguage, u"German.txt");
  Pick(u"French (Fran\u00E7ais)");
  EXPECT_EQ(m_dlg->m_strLanguage, u"French.txt");
  Click(IDOK);
  EXPECT_EQ(m_dlg->m_strLanguage, u"French.txt");
}

// Opened in each shipped language, the dialog shows that language's texts, no
// English one (but the words both languages share), and every caption whole.
TEST_F(SettingsDlgTest, InEachShippedLanguageTheDialogShowsItsTextsWhole) {
  const LanguageTable english = Shipped("English.txt");
  // Words that are rightly the same in English and a translation. Anything else that equals the
  // English text is reported as untranslated.
  const std::u16string shared[] = {u"OK"};
  for (const char* file : {"English.txt", "German.txt", "French.txt"}) {
    SCOPED_TRACE(file);
    m_texts = Shipped(file);
    // Without this, a file that failed to load could pass unnoticed for English, because the
    // template's own captions are English.
    ASSERT_GT(m_texts.Size(), 0u);
    const bool isEnglish = std::string(file) == "English.txt";
    Open(u"");
    EXPECT_EQ(U(WindowText(Dlg()).c_str()), m_texts.Lookup(u"IDS_LOCSET"));
    if (!isEnglish) {
      EXPECT_NE(U(WindowText(Dlg()).c_str()), english.Lookup(u"IDS_LOCSET"));
    }
    for (const auto& caption : kCaptions) {
      const std::u16string shown = ItemText(caption.id);
      SCOPED_TRACE(text::ToUtf8(shown));
      EXPECT_EQ(shown, m_texts.Lookup(caption.key));
      if (!isEnglish && std::find(std::begin(shared), std::end(shared), shown) == std::end(shared)) {
        EXPECT_NE(shown, english.Lookup(caption.key)) << "still English";
      }
      const HWND control = GetDlgItem(Dlg(), caption.id);
      // The text may be right and still be cut off, as translations are often longer than the
      // English the template was laid out for. The message gives the needed and the available
      // width.
      EXPECT_TRUE(testing_win::CaptionFits(control))
          << testing_win::CaptionWidth(control) << " pixels in " << testing_win::CaptionRoom(control);
    }
    Click(IDCANCEL);
  }
}

// A refused name is told in the interface language, not in English.
TEST_F(SettingsDlgTest, TheRefusalOfANameSpeaksTheInterfaceLanguage) {
  const LanguageTable english = Shipped("English.txt");
  for (const char* file : {"German.txt", "French.txt"}) {
    SCOPED_TRACE(file);
    m_texts = Shipped(file);
    Open(u"");
    Type(IDC_NEWNAME, u"CON");
    Type(IDC_NEWNAMEORIG, u"own");
    const ShownBox box = AnswerMessageBox([this] { Click(IDC_CREATELANG); });
    ASSERT_TRUE(box.shown);
    EXPECT_EQ(U(box.text.c_str()), langfiles::NameProblemText(u"CON", langfiles::NameProblem::ReservedDevice, m_texts));
    // The comparison above would hold even if a translation lacked these keys, because
    // NameProblemText falls back to English and both sides would agree. Looking for the English
    // sentences exposes that: an untranslated reason or hint is found in the box and fails.
    for (const char16_t* key : {u"IDS_BADLANGDEVICE", u"IDS_BADLANGHINT"}) {
      EXPECT_NE(box.text.find(W(m_texts.Lookup(key))), std::wstring::npos) << text::ToUtf8(key);
      EXPECT_EQ(box.text.find(W(english.Lookup(key))), std::wstring::npos) << "still English: " << text::ToUtf8(key);
    }
    EXPECT_EQ(U(box.caption.c_str()), m_texts.Lookup(u"IDS_LOCSET"));
    Click(IDCANCEL);
  }
}

// "Keep each scan" shows the caller's choice and hands back the user's after
// OK; "Forget kept scans" forgets only after Yes, and says when some stayed.
TEST_F(SettingsDlgTest, KeepScansBoxAndForgetAskFirst) {
  for (const int initial : {TRUE, FALSE}) {
    Open(u"");
    m_dlg->m_bKeepScans = initial;
    // The member is set after the dialog was created, so it has to be carried to the check box by
    // hand. OK carries the state back the other way.
    m_dlg->UpdateData(false);
    EXPECT_EQ(SendMessageW(GetDlgItem(Dlg(), IDC_KEEPSCANS), BM_GETCHECK, 0, 0), initial ? BST_CHECKED : BST_UNCHECKED);
    Click(IDC_KEEPSCANS);
    Click(IDOK);
    // One click flips the box, so a dialog opened with TRUE hands back FALSE and the other way
    // round.
    EXPECT_EQ(m_dlg->m_bKeepScans, initial ? FALSE : TRUE);
  }

  Open(u"");
  // Open sets no m_fnForgetKeptScans, and without that callback the button stays disabled.
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(Dlg(), IDC_FORGETSCANS)));  // nothing to forget with
  const struct {
    int answer;
    size_t failures;
    int forgotten;
    const wchar_t* report;  // the second box's text, or none
  } cases[] = {
      {IDNO, 0, 0, nullptr},
      {IDYES, 0, 1, nullptr},
      {IDYES, 2, 1, L"Some kept scans could not be removed."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer == IDYES ? "yes" : "no");
    int forgotten = 0;
    m_dlg.reset();
    // Built here and not by Open, because the callback must be in place before Create, where the
    // button is enabled or not.
    m_dlg = std::make_unique<CSettingsDlg>(m_texts, Folder());
    m_dlg->m_fnForgetKeptScans = [&] {
      ++forgotten;
      // The callback returns how many scans could not be removed. With 0 no second box follows;
      // with 2 the dialog reports that some stayed.
      return c.failures;
    };
    ASSERT_TRUE(m_dlg->Create(nullptr));
    ShowWindow(Dlg(), SW_SHOW);
    Pump();
    ASSERT_TRUE(IsWindowEnabled(GetDlgItem(Dlg(), IDC_FORGETSCANS)));
    std::wstring question, report;
    // The click below does not return while a box is up, so the answers have to be ready
    // beforehand. The steps follow the boxes: read the question, press Yes or No, then read the
    // report if one is expected.
    testing_win::Answerer answerer(
        [&](DWORD thread) {
          const HWND ask = testing_win::WaitForDialog(thread, {Dlg()});
          if (!ask) return;
          question = testing_win::StaticTexts(ask);
          testing_win::PressButton(ask, c.answer);
          // The first box must be gone before the next wait, or that wait could find the question
          // again and take it for the report.
          testing_win::WaitUntilGone(ask);
          if (!c.report) return;
          const HWND told = testing_win::WaitForDialog(thread, {Dlg()});
          if (!told) return;
          report = testing_win::StaticTexts(told);
          testing_win::PressButton(told, IDOK);
          testing_win::WaitUntilGone(told);
        },
        {Dlg()});
    Click(IDC_FORGETSCANS);
    // Finish comes before the other checks, as question and report are filled in by the answerer.
    EXPECT_TRUE(answerer.Finish().empty());
    EXPECT_NE(question.find(L"Forget every kept scan?"), std::wstring::npos) << question;
    // After No the count stays 0, so the callback was not reached. After Yes it is 1, even when
    // some scans could not be removed: the dialog does not try again.
    EXPECT_EQ(forgotten, c.forgotten);
    EXPECT_EQ(report, c.report ? c.report : L"");
  }
}
