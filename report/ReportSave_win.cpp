// The save dialog for reports, "lastdir", and telling the user when a report fails.
#include "report/ReportSave_win.h"

#include <cderr.h>
#include <commdlg.h>

#include <string>
#include <utility>

#include "report/ReportFileName.h"
#include "report/ReportWriter.h"
#include "win/DialogPlacement.h"
#include "win/ErrorText.h"
#include "win/Profile.h"
#include "core/Text.h"
#include "win/WindowText.h"
#include "core/WideText.h"

namespace report {
namespace {

constexpr DWORD kFileNameChars = 260;

#ifndef _WIN64
static_assert(sizeof(OPENFILENAMEW) == 88, "the save dialog takes the larger structure");
#endif

// The save dialog's type numbers (1 is the first).
constexpr DWORD kTextType = 2;
constexpr DWORD kCsvType = 3;

// "All (*.*)", "*.*", the report type, "*.txt", [the CSV type, "*.csv",] each
// ending in NUL, then the list's final NUL.
std::u16string FileTypeList(const SaveDialogTexts& texts) {
  std::u16string list = u"All (*.*)";
  list += u'\0';
  list += u"*.*";
  list += u'\0';
  list += ReportFileTypeText(texts.txtFileText);
  list += u'\0';
  list += u"*.txt";
  list += u'\0';
  if (!texts.csvFileText.empty()) {
    list += CsvFileTypeText(texts.csvFileText);
    list += u'\0';
    list += u"*.csv";
    list += u'\0';
  }
  list += u'\0';
  return list;
}

// The dialog asked about overwriting the name as typed; when the program adds
// an ending to it, an existing file of that name would otherwise be replaced unasked.
bool MayReplace(HWND owner, const SaveDialogTexts& texts, const std::u16string& path) {
  if (GetFileAttributesW(W(path)) == INVALID_FILE_ATTRIBUTES) return true;
  const std::u16string question = text::FillPlaceholders(texts.replaceQuestion, {path});
  const std::u16string title = SaveDialogTitle(texts.buttonCaption);
  return MessageBoxW(owner, W(question), W(title), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

// The file's name (when known) and the system's reason, in a message box modal
// to the main window and captioned like it.
void TellFailure(HWND owner, const std::u16string& file, DWORD error) {
  std::u16string message = file;
  if (!message.empty()) message += u"\n\n";
  message += SystemErrorText(error);
  const std::u16string caption = win::WindowText(owner);
  MessageBoxW(owner, W(message), caption.empty() ? nullptr : W(caption), MB_OK | MB_ICONERROR);
}

}  // namespace

SaveChoice AskSaveFileName(HWND owner, const SaveDialogTexts& texts) {
  const std::u16string lastDir = profile::GetString(u"lastdir");
  const std::u16string types = FileTypeList(texts);
  const std::u16string title = SaveDialogTitle(texts.buttonCaption);
  wchar_t fileName[kFileNameChars] = {};
  // A folder's name is at most 255 units: it fits, and a longer name is not offered.
  if (texts.offeredName.size() < kFileNameChars) {
    texts.offeredName.copy(reinterpret_cast<char16_t*>(fileName), texts.offeredName.size());
  }

  OPENFILENAMEW ofn = {};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = W(types);
  ofn.nFilterIndex = kTextType;
  ofn.lpstrFile = fileName;
  ofn.nMaxFile = kFileNameChars;
  ofn.lpstrInitialDir = lastDir.empty() ? nullptr : W(lastDir);
  ofn.lpstrTitle = W(title);
  // OFN_NOCHANGEDIR: the dialog would otherwise leave the process's current
  // folder where the report went, and that folder could not be removed while
  // the program runs.
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  const win::CCenterNextOwnedWindow centering(owner);
  if (!GetSaveFileNameW(&ofn)) {
    // Cancel is silent; a name too long for the buffer must not pass for one.
    if (CommDlgExtendedError() == FNERR_BUFFERTOOSMALL) TellFailure(owner, u"", ERROR_FILENAME_EXCED_RANGE);
    return {};
  }

  const std::u16string chosen = U(fileName);
  const size_t nameOffset = ofn.nFileOffset <= chosen.size() ? ofn.nFileOffset : chosen.size();
  profile::WriteString(u"lastdir", FolderPart(chosen, nameOffset));
  const SaveType type =
      !texts.csvFileText.empty() && ofn.nFilterIndex == kCsvType ? SaveType::kCsv : SaveType::kTextReport;
  const std::u16string_view ending = type == SaveType::kCsv ? u".csv" : u".txt";
  // The offered name, taken as offered, gets its ending even with a dot of its own (my.docs: my.docs.txt).
  const bool offeredAsIs =
      !texts.offeredName.empty() && std::u16string_view(chosen).substr(nameOffset) == texts.offeredName;
  std::u16string path = offeredAsIs ? chosen + std::u16string(ending) : WithReportEnding(chosen, nameOffset, ending);
  if (path != chosen && !MayReplace(owner, texts, path)) return {};
  return {std::move(path), type};
}

bool WriteReportOrTell(HWND owner, const std::u16string& file, const std::vector<std::u16string>& lines) {
  const WriteResult result = WriteReportFile(file, lines);
  if (result.ok) return true;
  TellFailure(owner, file, static_cast<DWORD>(result.osError));
  return false;
}

bool WriteBytesOrTell(HWND owner, const std::u16string& file, std::string_view bytes) {
  const WriteResult result = linesfile::WriteBytes(file, bytes);
  if (result.ok) return true;
  TellFailure(owner, file, static_cast<DWORD>(result.osError));
  return false;
}

}  // namespace report
