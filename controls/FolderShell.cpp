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

void ShellRun(Verb verb, HWND owner, const std::u16string& folder) {
  const CComInit com(COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  switch (verb) {
    case Verb::kOpen:
      ShellExecuteW(owner, L"open", W(folder), nullptr, nullptr, SW_SHOWNORMAL);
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
