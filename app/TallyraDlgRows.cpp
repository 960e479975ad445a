// The main dialog's actions on a row: the row menu (open, show in the parent
// folder, copy the path, properties), the clipboard, selection and focus.
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "app/Resource.h"
#include "app/TallyraApp.h"
#include "app/TallyraDlg.h"
#include "controls/FolderShell.h"
#include "core/Text.h"
#include "core/WideText.h"
#include "model/SortCompare.h"
#include "win/Clipboard.h"

using win::Answer;

namespace {

// The numbering starts at 1 because TrackPopupMenu with TPM_RETURNCMD returns 0 when the menu is
// dismissed or fails, so no command may have that value.
enum RowMenuCommand : UINT { kOpen = 1, kShowInParent, kCopyPath, kProperties };

// WM_CONTEXTMENU carries (-1, -1) when it comes from the keyboard. Both coordinates are tested,
// since a monitor left of or above the primary one gives real points with a negative coordinate.
bool IsFromKeyboard(POINT screen) { return screen.x == -1 && screen.y == -1; }

// The path still names a folder (or a file): the rows were read at the scan, and what has
// taken its place since must not be acted on in its name. A link to a folder counts
// as one, as the scan entered it.
bool IsStillThere(const std::u16string& path, bool file) {
  const DWORD attributes = GetFileAttributesW(W(path));
  // For file = true a directory gives true != true, so false: a folder that took a file's place is
  // refused, and so is a file that took a folder's place. A path that can't be read counts as
  // gone.
  return attributes != INVALID_FILE_ATTRIBUTES && ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) != file;
}

}  // namespace

// The row of the folder's own files has no path of its own and stands for the shown folder. Any
// other row's name is its full path, so for a file row the result is the file's path.
std::u16string CTallyraDlg::RowFolder(const ListRow& row) const {
  if (row.IsOwnFiles()) return m_pCurrentNode->Path();
  return row.name;
}

// A click on the list counts as handled even when no menu opens, for example during a scan.
Answer CTallyraDlg::OnContextMenu(HWND window, POINT screen) {
  if (window != m_list.GetSafeHwnd()) return Answer::NotMine();
  OnRowMenu(screen);
  return Answer::Handled();
}

// Returns the row the menu is for, or -1 for none. A mouse point is left as it is; the keyboard's
// (-1, -1) is replaced by a real screen position, which the caller then passes on.
int CTallyraDlg::RowForMenu(POINT& screen) const {
  const HWND list = m_list.GetSafeHwnd();
  if (!IsFromKeyboard(screen)) {
    LVHITTESTINFO hit{};
    hit.pt = screen;
    ScreenToClient(list, &hit.pt);
    return static_cast<int>(SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  }
  int item = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
  if (item < 0) item = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  if (item < 0) return -1;
  // From the keyboard the menu opens below the row's name, as Explorer's does.
  SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(item), FALSE);
  RECT label{};
  // LVM_GETITEMRECT reads from `left` which part of the row is wanted before it overwrites the
  // rectangle with the answer.
  label.left = LVIR_LABEL;
  SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&label));
  screen = {label.left, label.bottom};
  ClientToScreen(list, &screen);
  return item;
}

void CTallyraDlg::OnRowMenu(POINT screen) {
  // A file type is no place on the disk.
  if (IsScanning() || m_view == ListView::kFileTypes) return;
  const int item = RowForMenu(screen);
  if (item >= 0) ShowRowMenu(item, screen);
}

// The map's right click comes here without passing OnRowMenu, so the scan and view checks are
// repeated.
void CTallyraDlg::ShowRowMenu(int item, POINT screen) {
  const ListRow* row = ShownRow(item);
  if (IsScanning() || m_view == ListView::kFileTypes || row == nullptr) return;
  // The path is copied before the menu opens: TrackPopupMenu dispatches messages while it waits,
  // and one of them may replace m_rows and leave `row` dangling.
  const std::u16string folder = RowFolder(*row);
  // A file is shown and looked at, never opened from here.
  const bool isFile = row->IsFile();

  HMENU menu = CreatePopupMenu();
  if (menu == nullptr) return;
  if (!isFile) AppendMenuW(menu, MF_STRING, kOpen, W(LangTextOr(u"IDS_OPEN", u"Open")));
  AppendMenuW(menu, MF_STRING, kShowInParent, W(LangTextOr(u"IDS_SHOWINEXPLORER", u"Show in Explorer")));
  AppendMenuW(menu, MF_STRING, kCopyPath, W(LangTextOr(u"IDS_COPYPATH", u"Copy path")));
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, kProperties, W(LangTextOr(u"IDS_PROPERTIES", u"Properties")));
  if (!isFile) SetMenuDefaultItem(menu, kOpen, FALSE);
  // TPM_RETURNCMD hands the choice back here, and TPM_NONOTIFY keeps the menu from sending its
  // notifications to the dialog.
  const auto chosen = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, screen.x,
                                                       screen.y, 0, m_hWnd, nullptr));
  DestroyMenu(menu);
  switch (chosen) {
    case kOpen: RunShellVerb(folder_shell::Verb::kOpen, folder); break;
    case kShowInParent: RunShellVerb(folder_shell::Verb::kShowInParent, folder, isFile); break;
    case kCopyPath: win::CopyTextToClipboard(m_hWnd, folder); break;
    case kProperties: RunShellVerb(folder_shell::Verb::kProperties, folder, isFile); break;
    default: break;  // dismissed
  }
}

// The check runs when a command is chosen, not when the menu opens, as the path may vanish in
// between.
void CTallyraDlg::RunShellVerb(folder_shell::Verb verb, const std::u16string& folder, bool isFile) {
  if (!IsStillThere(folder, isFile)) {
    const std::u16string message = text::FillPlaceholders(
        isFile ? LangTextOr(u"IDS_NOTAFILE", u"%1 is no longer a file: it was moved, removed or replaced since the scan.")
               : LangTextOr(u"IDS_NOTAFOLDER", u"%1 is no longer a folder: it was moved, removed or replaced since the scan."),
        {folder});
    MessageBoxW(m_hWnd, W(message), L"Tallyra", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  folder_shell::Run(verb, m_hWnd, folder);
}

void CTallyraDlg::OnCopySelectedPaths() {
  if (IsScanning()) return;
  const HWND list = m_list.GetSafeHwnd();
  std::u16string text;
  const auto add = [&](const ListRow& row) {
    if (!text.empty()) text += u"\r\n";
    text += RowFolder(row);
  };
  // Every row selected (Ctrl+A): no message per row.
  if (!m_rows.empty() && static_cast<size_t>(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0)) == m_rows.size()) {
    for (const ListRow& row : m_rows) add(row);
  } else {
    // LVM_GETNEXTITEM searches after the given item, so -1 starts at row 0 and each found row
    // continues the search.
    for (int item = -1;;) {
      item = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(item), LVNI_SELECTED));
      if (item < 0) break;
      if (const ListRow* row = ShownRow(item)) add(*row);
    }
  }
  if (!text.empty()) win::CopyTextToClipboard(m_hWnd, text);
}

// Index -1 addresses all the rows in one message. Only the selected bit is in the mask, so the
// focus stays where it is.
void CTallyraDlg::OnSelectAllRows() {
  LVITEMW state{};
  state.stateMask = LVIS_SELECTED;
  state.state = LVIS_SELECTED;
  SendMessageW(m_list.GetSafeHwnd(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
}

// If no row matches, the selection stays as it was.
void CTallyraDlg::SelectFolderRow(const std::u16string& folder) {
  for (int item = 0; static_cast<size_t>(item) < m_rows.size(); ++item) {
    const ListRow& row = m_rows[static_cast<size_t>(item)];
    if (row.IsOwnFiles() || CompareNamesNoCase(row.name, folder) != 0) continue;
    SelectRow(item);
    return;
  }
}

void CTallyraDlg::SelectRow(int item) {
  const HWND list = m_list.GetSafeHwnd();
  LVITEMW state{};
  // With `state` still 0 this clears the selection of all rows first: with rows 2 and 3 selected,
  // SelectRow(7) leaves only 7.
  state.stateMask = LVIS_SELECTED;
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
  state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&state));
  // The selection mark is where a Shift selection starts; setting item states doesn't move it.
  SendMessageW(list, LVM_SETSELECTIONMARK, 0, item);
  SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(item), FALSE);
}

void CTallyraDlg::FocusFirstRowIfNone() {
  const HWND list = m_list.GetSafeHwnd();
  if (m_list.GetItemCount() == 0) return;
  if (SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED) >= 0) return;
  LVITEMW state{};
  // Row 0 gets the focus without being selected, so the arrow keys have a place to start from.
  state.stateMask = state.state = LVIS_FOCUSED;
  SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
}
