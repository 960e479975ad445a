// The language settings dialog on the files of the language folder.
#include "lang/SettingsDlg_win.h"

#include <shellapi.h>

#include <algorithm>

#include "core/WideText.h"
#include "lang/LanguageFiles.h"
#include "lang/SettingsResource.h"
#include "win/Handles.h"
#include "win/WindowText.h"

namespace {

// This name is matched exactly, case included. The entry bound to it cannot be removed, has its
// file written before editing, and is the source a new language is copied from.
constexpr char16_t kEnglishFile[] = u"English.txt";
const langfiles::LanguageNames kBuiltInEnglishNames{u"English", u"English"};

void OpenWithShell(const std::u16string& path) {
  ShellExecuteW(GetDesktopWindow(), L"open", W(path), nullptr, nullptr, SW_SHOWNORMAL);
}

// Only the first prefix.size() characters of the text take part, compared by code unit and not by
// locale rules: "german" matches "German (Deutsch)" on six characters. An empty prefix matches any
// text.
bool BeginsWithNoCase(const std::u16string& text, const std::u16string& prefix) {
  if (prefix.size() > text.size()) return false;
  if (prefix.empty()) return true;
  return CompareStringOrdinal(W(text), static_cast<int>(prefix.size()), W(prefix), static_cast<int>(prefix.size()),
                              TRUE) == CSTR_EQUAL;
}

// Whether a file of that name exists and can be read, whoever else has it open.
bool CanOpenForReading(const std::u16string& path) {
  const CScopedHandle file(CreateFileW(W(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return static_cast<bool>(file);
}

}  // namespace

// The table is kept by reference and must outlive the dialog. The folder is joined to file names
// by plain concatenation.
CSettingsDlg::CSettingsDlg(const LanguageTable& texts, std::u16string languageFolder)
    : CDialog(IDD_SETTINGS), m_fnOpenFile(OpenWithShell), m_texts(texts), m_strFolder(std::move(languageFolder)) {
  BindControl(IDC_LANGLIST, m_languageList);
}

CSettingsDlg::~CSettingsDlg() = default;

// The exchange runs both ways: UpdateData(true) in OnCreate fills these members from the controls,
// UpdateData(false) writes them back.
void CSettingsDlg::DoDataExchange() {
  DdxText(IDC_NEWNAME, m_strNewName);
  DdxText(IDC_NEWNAMEORIG, m_strNewNameOrig);
  DdxCheck(IDC_KEEPSCANS, m_bKeepScans);
}

BOOL CSettingsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  ApplyCaptions();
  // The list has to be filled before SelectInitialEntry can find an entry in it.
  FillList();
  SelectInitialEntry();
  // The button's state is decided once, here, so the caller must set m_fnForgetKeptScans before
  // the dialog opens.
  EnableWindow(GetDlgItem(IDC_FORGETSCANS), m_fnForgetKeptScans != nullptr);
  return TRUE;
}

void CSettingsDlg::ApplyCaptions() {
  static constexpr struct {
    const char16_t* key;
    int id;
  } kCaptions[] = {
      {u"IDS_CHOOSELANG", IDC_CHOOSELANG}, {u"IDS_EDIT", IDC_EDITLANG},           {u"IDS_REMOVE", IDC_REMOVELANG},
      {u"IDS_CREATELANG", IDC_CREATEGROUP}, {u"IDS_LANGNAME", IDC_LANGNAMELABEL}, {u"IDS_LANGNAMEORIG", IDC_LANGNAMEORIGLABEL},
      {u"IDS_CREATE", IDC_CREATELANG},      {u"IDS_OK", IDOK},                    {u"IDS_CANCEL", IDCANCEL},
      {u"IDS_SCANSGROUP", IDC_SCANSGROUP},  {u"IDS_KEEPSCANS", IDC_KEEPSCANS},    {u"IDS_FORGETSCANS", IDC_FORGETSCANS},
  };
  for (const auto& caption : kCaptions) {
    const std::u16string& text = m_texts.Lookup(caption.key);
    // A key without a text leaves the caption of the dialog template standing.
    if (!text.empty()) SetDlgItemTextW(m_hWnd, caption.id, W(text));
  }
  const std::u16string& title = m_texts.Lookup(u"IDS_LOCSET");
  if (!title.empty()) SetWindowTextW(m_hWnd, W(title));
}

int CSettingsDlg::AddEntry(const std::u16string& text, const std::u16string& fileName) {
  const int index = m_languageList.AddString(text);
  // When the list refuses the string, no file is recorded either, so both sequences keep the same
  // length.
  if (index < 0) return -1;
  // The file goes in at the index the list chose, which keeps m_languageFiles[i] the file of entry
  // i. If "Danish (Dansk)" lands at 0 before an existing English entry, Danish.txt is inserted at
  // 0 and English.txt moves to 1. The clamp keeps the insertion point inside the vector.
  m_languageFiles.insert(m_languageFiles.begin() + std::min<size_t>(static_cast<size_t>(index), m_languageFiles.size()),
                         fileName);
  return index;
}

void CSettingsDlg::FillList() {
  // Both sequences are emptied together, since OnEdit and OnRemove use a list index directly on
  // the vector.
  m_languageFiles.clear();
  m_languageList.ResetContent();
  WIN32_FIND_DATAW found{};
  const CScopedFind search(FindFirstFileW(W(m_strFolder + u"*.*"), &found));
  if (search) {
    do {
      const std::u16string name = U(found.cFileName);
      if (name == u"." || name == u"..") continue;
      // The search pattern lets every name through; only a file that yields language names becomes
      // an entry.
      if (const auto names = langfiles::ReadLanguageNames(m_strFolder + name)) AddEntry(langfiles::EntryText(*names), name);
    } while (FindNextFileW(search.Get(), &found));
  }
  // Without its file English is still there, built in: listed, written out when edited, copied by a new language.
  if (std::find(m_languageFiles.begin(), m_languageFiles.end(), kEnglishFile) == m_languageFiles.end()) {
    AddEntry(langfiles::EntryText(kBuiltInEnglishNames), kEnglishFile);
  }
}

// An English file that can be opened is left as it is, so the user's edits survive. The folder may
// be missing too, hence its creation before the write; if it is already there, that call fails
// without consequence.
void CSettingsDlg::WriteEnglishIfMissing() {
  const std::u16string path = m_strFolder + kEnglishFile;
  if (CanOpenForReading(path)) return;
  CreateDirectoryW(W(m_strFolder), nullptr);
  langfiles::WriteBuiltInEnglish(path, kBuiltInEnglishNames);
}

void CSettingsDlg::SelectInitialEntry() {
  const int count = m_languageList.GetCount();
  for (int i = 0; i < count; ++i) {
    if (BeginsWithNoCase(m_languageList.GetLBText(i), m_strLanguage)) {
      m_languageList.SetCurSel(i);
      return;
    }
  }
  // Selecting from code sends no CBN_SELCHANGE, so m_strLanguage keeps the caller's value until
  // the user picks an entry.
  if (count > 0) m_languageList.SetCurSel(0);
}

win::Answer CSettingsDlg::OnWindowMessage(const win::Message& message) {
  switch (message.id) {
    case WM_COMMAND: return win::Crack<WM_COMMAND>(message, this, &CSettingsDlg::OnDialogCommand);
    default: return win::Answer::NotMine();
  }
}

win::Answer CSettingsDlg::OnDialogCommand(int id, UINT code, HWND control) {
  // Commands from menus and accelerators carry no control window and are left to the base dialog.
  if (!control) return win::Answer::NotMine();
  if (id == IDC_LANGLIST) {
    if (code != CBN_SELCHANGE) return win::Answer::NotMine();
    OnSelChange();
    return win::Answer::Handled();
  }
  // Notifications of other kinds, such as text changes in the two name boxes, end here.
  if (code != BN_CLICKED) return win::Answer::NotMine();
  switch (id) {
    case IDC_EDITLANG: OnEdit(); break;
    case IDC_REMOVELANG: OnRemove(); break;
    case IDC_CREATELANG: OnCreate(); break;
    case IDC_FORGETSCANS: OnForgetScans(); break;
    default: return win::Answer::NotMine();  // IDOK and IDCANCEL: the dialog's OnOK and OnCancel
  }
  return win::Answer::Handled();
}

void CSettingsDlg::OnSelChange() {
  const int selected = m_languageList.GetCurSel();
  if (selected < 0) return;
  m_strLanguage = langfiles::ChoiceOfEntry(m_languageList.GetLBText(selected));
}

void CSettingsDlg::OnEdit() {
  const int selected = m_languageList.GetCurSel();
  if (selected < 0 || static_cast<size_t>(selected) >= m_languageFiles.size()) return;
  const std::u16string& file = m_languageFiles[static_cast<size_t>(selected)];
  // The English entry may be listed without a file behind it, and the editor needs one to open.
  if (file == kEnglishFile) WriteEnglishIfMissing();
  if (m_fnOpenFile) m_fnOpenFile(m_strFolder + file);
}

void CSettingsDlg::OnRemove() {
  const int selected = m_languageList.GetCurSel();
  if (selected < 0 || static_cast<size_t>(selected) >= m_languageFiles.size()) return;
  const auto at = m_languageFiles.begin() + selected;
  if (*at == kEnglishFile) return;
  // The file goes first: if it cannot be deleted, the entry stays listed and still matches the
  // folder.
  if (!DeleteFileW(W(m_strFolder + *at))) return;
  m_languageList.DeleteString(selected);
  // The iterator is still valid here because DeleteString touches only the list, not the vector.
  m_languageFiles.erase(at);
  m_languageList.SetCurSel(0);
}

void CSettingsDlg::OnCreate() {
  // The typed names are still only in the controls; this brings them into the members tested next.
  UpdateData(true);
  if (m_strNewName.empty() || m_strNewNameOrig.empty()) return;
  // The typed name becomes a file name of the language folder: anything but a
  // plain file name could write elsewhere or to a device, so it is refused.
  const langfiles::NameProblem problem = langfiles::CheckNewLanguageName(m_strNewName);
  if (problem != langfiles::NameProblem::None) {
    MessageBoxW(m_hWnd, W(langfiles::NameProblemText(m_strNewName, problem, m_texts)), W(win::WindowText(m_hWnd)),
                MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  const std::u16string fileName = m_strNewName + u".txt";
  const std::u16string path = m_strFolder + fileName;
  // A file of that name that opens is not copied over. The final TRUE also makes CopyFileW fail
  // rather than overwrite an existing target.
  if (!CanOpenForReading(path) && !CopyFileW(W(m_strFolder + kEnglishFile), W(path), TRUE)) {
    // No English file to copy: the built-in English is the copy.
    CreateDirectoryW(W(m_strFolder), nullptr);
    langfiles::WriteBuiltInEnglish(path, {m_strNewName, m_strNewNameOrig});
  }
  // A failed copy or rewrite still lists the language, as a failed load leaves the table empty.
  langfiles::RewriteNames(path, {m_strNewName, m_strNewNameOrig});
  // The entry is built from the typed names, not read back from the file: "German" and "Deutsch"
  // give "German (Deutsch)", bound to German.txt.
  const int added = AddEntry(m_strNewName + u" (" + m_strNewNameOrig + u")", fileName);
  // Clearing the members and exchanging them back empties the boxes. A refused name returns
  // earlier and so stays in its box for correction.
  m_strNewName.clear();
  m_strNewNameOrig.clear();
  UpdateData(false);
  if (added >= 0) m_languageList.SetCurSel(added);
}

void CSettingsDlg::OnForgetScans() {
  if (!m_fnForgetKeptScans) return;
  const std::u16string caption = win::WindowText(m_hWnd);
  const std::u16string ask =
      m_texts.LookupOr(u"IDS_FORGETSCANSASK", u"Forget every kept scan? Later scans are then compared with none.");
  // The second button, No, is the default, so pressing Enter at once forgets nothing.
  if (MessageBoxW(m_hWnd, W(ask), W(caption), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return;
  // The callback returns how many scans could not be removed; zero is full success and needs no
  // message.
  if (m_fnForgetKeptScans() == 0) return;
  // A kept scan open elsewhere, or a folder the user may not change: say so, the rest went.
  const std::u16string failed = m_texts.LookupOr(u"IDS_FORGETSCANSFAILED", u"Some kept scans could not be removed.");
  MessageBoxW(m_hWnd, W(failed), W(caption), MB_OK | MB_ICONEXCLAMATION);
}
