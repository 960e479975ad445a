// What the main-window tests watch beside the window: the shell actions the
// dialog asks for (recorded instead of run) and the list's tips that show.
#pragma once

#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

#include "controls/FolderShell.h"

struct ShellCall {
  folder_shell::Verb verb;
  std::u16string path;
  bool operator==(const ShellCall&) const = default;
};
void PrintTo(const ShellCall& call, std::ostream* os);

// The shell actions recorded since the last clear.
std::vector<ShellCall>& RecordedShellCalls();
// A folder_shell run function that records instead of running.
void RecordShell(folder_shell::Verb verb, HWND owner, const std::u16string& path);

// A tip window that shows, with its text.
struct ShownTip {
  HWND window;
  std::u16string text;
};
// The tips of `list` (its label tip and its info tip) that show on `thread`, read through TTM_GETTEXTW.
std::vector<ShownTip> ShownTips(DWORD thread, HWND list);
