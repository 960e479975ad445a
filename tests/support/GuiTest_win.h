// What the GUI tests share: dialog templates built in memory, the process's GDI
// and USER object counts, a recorder on the fault seam, message pumping, and
// message boxes answered from a helper thread.
#pragma once

#include <windows.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "win/Boundary.h"
#include "win/Wnd.h"

// A DLGTEMPLATE in memory with DS_SETFONT (8-point "MS Shell Dlg") and the controls added.
class CDialogTemplate {
 public:
  CDialogTemplate(DWORD style, short cx, short cy);
  CDialogTemplate& Add(const wchar_t* className, int id, DWORD style, short x, short y, short cx, short cy,
                       const wchar_t* text = L"");
  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(m_words.data()); }

 private:
  void Word(WORD value) { m_words.push_back(value); }
  void Dword(DWORD value);
  void Text(const wchar_t* text);
  void AlignDword();

  std::vector<WORD> m_words;  // operator new aligns the start for DWORD fields
};

// GDI and USER objects of this process: GetGuiResources where the system keeps
// count; under Wine, which does not, the live entries of the GDI handle table, and
// the windows, menus, icons, cursors and accelerator tables of the process.
struct GuiCounts {
  long gdi = 0;
  long user = 0;
  bool operator==(const GuiCounts&) const = default;
};
GuiCounts CountGuiObjects();
void PrintTo(const GuiCounts& counts, std::ostream* os);

// Runs `scenario` once to let the system fill its caches (fonts, icons, class
// data), then twice more; the counts after the first and the third run must
// match. Counts that cannot be read are a failure, not a match.
void ExpectNoGuiGrowth(const std::function<void()>& scenario);

// While it lives, faults go to this recorder instead of the default reporter.
class CFaultRecorder {
 public:
  struct Seen {
    HWND hwnd;
    UINT message;
    std::wstring what;
  };
  CFaultRecorder();
  ~CFaultRecorder();
  CFaultRecorder(const CFaultRecorder&) = delete;
  CFaultRecorder& operator=(const CFaultRecorder&) = delete;

  const std::vector<Seen>& Faults() const { return m_faults; }

 private:
  static void Record(const win::Fault& fault);
  std::vector<Seen> m_faults;
  win::FaultReporter m_pfnPrevious;
};

// Dispatches whatever is queued for this thread.
void Pump();

// Runs `command`, which opens one message box on this thread, and presses OK in
// it from a helper thread. `shown` is false when no box came.
struct ShownBox {
  bool shown = false;
  std::wstring caption;
  std::wstring text;
  std::vector<std::wstring> strays;  // any further box, closed unread
};
ShownBox AnswerMessageBox(const std::function<void()>& command);

// The windows of this thread, children included.
std::vector<HWND> ThreadWindows();
