// The main window's keys, wherever the focus is: Backspace and Alt+Up go up,
// F5 scans again, Ctrl+S saves, Ctrl+P prints, Ctrl+Shift+F shows or hides the files, Ctrl+M the map; in the list Ctrl+A selects every
// row, Ctrl+C copies the selected rows' folders, Shift+F10 and the context-menu
// key open the row menu. Enter and Esc stay the dialog manager's, but for Enter
// during a scan with another folder typed: that scan stops and the typed folder's starts.
#include <windows.h>

#include "app/Resource.h"
#include "app/TallyraDlg.h"

namespace {

enum KeyCommand : int { kNone, kUp, kRefresh, kSave, kPrint, kSelectAll, kCopyPaths, kRowMenu, kScanTypedFolder, kShowFiles, kMap };

bool IsDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// The command of a key press; kNone for the keys the controls keep.
KeyCommand CommandOfKey(const MSG& key, HWND list, HWND folderField) {
  const auto vk = static_cast<UINT>(key.wParam);
  const bool alt = (key.lParam & (1 << 29)) != 0;
  const bool ctrl = IsDown(VK_CONTROL);
  const bool shift = IsDown(VK_SHIFT);
  const bool inList = key.hwnd == list;
  if (key.message == WM_SYSKEYDOWN) {
    if (vk == VK_UP && alt && !ctrl && !shift) return kUp;
    if (vk == VK_F10 && shift && !alt && !ctrl && inList) return kRowMenu;
    return kNone;
  }
  if (alt) return kNone;
  if (!ctrl && !shift) {
    // Backspace edits the folder field's text there.
    if (vk == VK_BACK && key.hwnd != folderField) return kUp;
    if (vk == VK_F5) return kRefresh;
    if (vk == VK_APPS && inList) return kRowMenu;
  }
  if (ctrl && !shift) {
    if (vk == 'S') return kSave;
    if (vk == 'P') return kPrint;
    if (vk == 'M') return kMap;
    if (vk == 'A' && inList) return kSelectAll;
    if (vk == 'C' && inList) return kCopyPaths;
  }
  if (ctrl && shift && vk == 'F') return kShowFiles;
  return kNone;
}

// Enter presses the default button unless the focus is on a push button, which it presses instead.
bool EnterPressesDefaultButton(const MSG& key) {
  MSG copy = key;
  const auto code = SendMessageW(key.hwnd, WM_GETDLGCODE, key.wParam, reinterpret_cast<LPARAM>(&copy));
  return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON | DLGC_WANTALLKEYS)) == 0;
}

}  // namespace

bool CTallyraDlg::IsEnterForATypedFolder(const MSG& key) const {
  if (key.message != WM_KEYDOWN || key.wParam != VK_RETURN || !IsScanning()) return false;
  if ((key.lParam & (1 << 29)) != 0 || !EnterPressesDefaultButton(key)) return false;
  // The default button reads Stop; a folder other than the one being scanned asks for that folder instead.
  return FolderFieldDiffersFromScan();
}

bool CTallyraDlg::OnDialogKey(const MSG& key) {
  const auto vk = static_cast<UINT>(key.wParam);
  if (key.message == WM_KEYUP || key.message == WM_SYSKEYUP) {
    // F10's release would otherwise open the system menu after Shift+F10.
    if (vk != m_nSwallowKeyUp) return false;
    m_nSwallowKeyUp = 0;
    return true;
  }
  const KeyCommand command =
      IsEnterForATypedFolder(key) ? kScanTypedFolder : CommandOfKey(key, m_list.GetSafeHwnd(), GetDlgItem(IDC_PATH));
  if (command == kNone) return false;
  PostMessageW(m_hWnd, kKeyCommandMessage, static_cast<WPARAM>(command), 0);
  // Alt+Up goes on to the control as well: the system must see a key between
  // Alt's press and its release, or the release opens the window menu.
  if (key.message == WM_SYSKEYDOWN && vk == VK_UP) return false;
  m_nSwallowKeyUp = vk;
  return true;
}

void CTallyraDlg::OnKeyCommand(int command) {
  // Each command ignores itself while a scan runs, as its button does.
  switch (command) {
    case kUp: OnUp(); break;
    case kRefresh: OnRefresh(); break;
    case kSave: OnSaveAs(); break;
    case kPrint: OnPrint(); break;
    case kSelectAll: OnSelectAllRows(); break;
    case kCopyPaths: OnCopySelectedPaths(); break;
    case kRowMenu: OnRowMenu({-1, -1}); break;
    case kScanTypedFolder: ScanTypedFolder(); break;
    case kShowFiles: OnShowFiles(); break;
    case kMap: ShowMap(!IsMapShown()); break;
    default: break;
  }
}
