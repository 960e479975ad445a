// What the shell does with a folder on the user's request: open it, show it
// selected in its parent's window, show its property sheet.
#pragma once

#include <windows.h>

#include <string>

namespace folder_shell {

enum class Verb {
  kOpen,          // the shell's "open" of the folder's item (ShellExecuteExW with its ID list), only while it is a folder
  kShowInParent,  // the parent's window with the folder selected (SHOpenFolderAndSelectItems)
  kProperties,    // the folder's property sheet (ShellExecuteExW, "properties")
};

// Asks the shell for `verb` on `folder`; `owner` parents any message the shell
// shows. Failures are the shell's to tell: it shows its own message where it has one.
void Run(Verb verb, HWND owner, const std::u16string& folder);

// What Run calls. The seam through which tests see the requests without a shell
// window opening; null restores the shell. Returns the one replaced.
using RunFunction = void (*)(Verb verb, HWND owner, const std::u16string& folder);
RunFunction SetRunFunction(RunFunction function) noexcept;

}  // namespace folder_shell
