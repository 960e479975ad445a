// Reads Tallyra's main window from another process, the way accessibility
// tools do: find the window, read the list rows and the control texts.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace driver {

struct ListRow {
  std::u16string name;
  std::u16string size;
};

// The visible top-level "Tallyra" dialog of the process (any process when pid is 0).
HWND FindMainWindow(DWORD pid, DWORD timeoutMs);

// The rows of the list view, read through memory of the list's own process.
std::vector<ListRow> ReadRows(HWND list);

std::u16string ReadText(HWND control);

// The texts of the list's header items, left to right as the header holds them.
std::vector<std::u16string> ReadHeaders(HWND list);

// Waits until the window's list has at least one row; false on timeout.
bool WaitForRows(HWND window, DWORD timeoutMs);

// The window is scanning (it holds TALLYRA_SCANNING_PROP).
bool IsScanning(HWND window);
// Waits until the window's scan has ended, whatever it shows then; false on
// timeout or when the window went away.
bool WaitForScanEnd(HWND window, DWORD timeoutMs);

// WM_GETTEXT that gives up after timeoutMs when the window's thread does not
// answer; false then.
bool ReadTextWithin(HWND control, DWORD timeoutMs, std::u16string& text);

// A row's bounds in the list's client coordinates, read through the list's process.
bool ReadItemRect(HWND list, int item, RECT& rect);

// A click on a header item, and a double click on a row, as the mouse gives them.
void ClickHeaderItem(HWND list, int column);
void DoubleClickRow(HWND list, int row);

// Pixels of the screen inside `rect` (the list's client coordinates) that are
// pure red as error rows are drawn: red high, green and blue low.
int CountRedPixels(HWND list, const RECT& rect);

}  // namespace driver
