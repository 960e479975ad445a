// The shell's folder verbs; each runs with COM initialised on the calling thread,
// which the shell's item lists and property sheets need.
#include "controls/FolderShell.h"

#include <shellapi.h>
#include <shlobj.h>

#include "core/WideText.h"
#include "win/Handles.h"

namespace folder_shell {

namespace {

RunFunction g_pfnTestHook = nullptr;

void ShowInParent(const std::u16string& folder) {
  CCoTaskMem<ITEMIDLIST> item;
  SFGAOF attributes = 0;
  if (FAILED(SHParseDisplayName(W(folder), nullptr, item.AddressOf(), 0, &attributes)) || !item) return;
  // The item alone names both the parent to open and the entry to select in it.
  SHOpenFolderAndSelectItems(item.Get(), 0, nullptr, 0);
}

// The folder as the shell's item, opened as that item: the shell never looks the
// name up again, where a program "name.exe" beside a vanished folder would be found
// and run, and a file or an archive in the folder's place is not opened at all.
void OpenFolder(HWND owner, const std::u16string& folder) {
  CCoTaskMem<ITEMIDLIST> item;
  SFGAOF attributes = SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_STREAM;
  if (FAILED(SHParseDisplayName(W(folder), nullptr, item.AddressOf(), attributes, &attributes)) || !item) return;
  if ((attributes & SFGAO_FOLDER) == 0 || (attributes & SFGAO_FILESYSTEM) == 0 || (attributes & SFGAO_STREAM) != 0) return;
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = SEE_MASK_IDLIST;
  info.hwnd = owner;
  info.lpVerb = L"open";
  info.lpIDList = item.Get();
  info.nShow = SW_SHOWNORMAL;
  ShellExecuteExW(&info);
}

void ShellRun(Verb verb, HWND owner, const std::u16string& folder) {
  const CComInit com(COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  switch (verb) {
    case Verb::kOpen:
      OpenFolder(owner, folder);
      break;
    case Verb::kShowInParent:
      ShowInParent(folder);
      break;
    case Verb::kProperties: {
      SHELLEXECUTEINFOW info{};
      info.cbSize = sizeof(info);
      info.fMask = SEE_MASK_INVOKEIDLIST;
      info.hwnd = owner;
      info.lpVerb = L"properties";
      info.lpFile = W(folder);
      info.nShow = SW_SHOWNORMAL;
      ShellExecuteExW(&info);
      break;
    }
  }
}

}  // namespace

RunFunction SetRunFunction(RunFunction function) noexcept {
  const RunFunction previous = g_pfnTestHook;
  g_pfnTestHook = function;
  return previous;
}

void Run(Verb verb, HWND owner, const std::u16string& folder) {
  (g_pfnTestHook ? g_pfnTestHook : ShellRun)(verb, owner, folder);
}

}  // namespace folder_shell
