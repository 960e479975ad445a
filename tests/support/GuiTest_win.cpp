// Dialog templates in memory, GUI object counts, the fault recorder and message-box answering.
#include "tests/support/GuiTest_win.h"

#include <winternl.h>

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/DialogDriver_win.h"

CDialogTemplate::CDialogTemplate(DWORD style, short cx, short cy) {
  Dword(style | DS_SETFONT);
  Dword(0);  // extended style
  Word(0);   // number of controls, counted by Add
  for (short v : {short{0}, short{0}, cx, cy}) Word(static_cast<WORD>(v));
  Word(0);  // no menu
  Word(0);  // the dialog class
  Word(0);  // no title
  Word(8);
  Text(L"MS Shell Dlg");
}

CDialogTemplate& CDialogTemplate::Add(const wchar_t* className, int id, DWORD style, short x, short y, short cx,
                                      short cy, const wchar_t* text) {
  AlignDword();
  Dword(style | WS_CHILD | WS_VISIBLE);
  Dword(0);
  for (short v : {x, y, cx, cy}) Word(static_cast<WORD>(v));
  Word(static_cast<WORD>(id));
  Text(className);
  Text(text);
  Word(0);  // no creation data
  ++m_words[4];
  return *this;
}

void CDialogTemplate::Dword(DWORD value) {
  Word(LOWORD(value));
  Word(HIWORD(value));
}

void CDialogTemplate::Text(const wchar_t* text) {
  for (; *text; ++text) Word(static_cast<WORD>(*text));
  Word(0);
}

void CDialogTemplate::AlignDword() {
  if (m_words.size() % 2 != 0) Word(0);
}

namespace {

// One entry of Wine's GDI handle table (the PEB's GdiSharedHandleTable); a
// live object has a non-zero type.
struct GdiTableEntry {
  UINT64 object;
  ULONG owner;
  USHORT unique;
  UCHAR type;
  UCHAR flags;
  UINT64 user;
};
static_assert(sizeof(GdiTableEntry) == 24);

long CountGdiTable() {
#ifdef _WIN64
  constexpr size_t kTableOffset = 0xF8;
#else
  constexpr size_t kTableOffset = 0x94;
#endif
  PROCESS_BASIC_INFORMATION basic{};
  if (NtQueryInformationProcess(GetCurrentProcess(), ProcessBasicInformation, &basic, sizeof(basic), nullptr) != 0)
    return -1;
  const auto* peb = reinterpret_cast<const char*>(basic.PebBaseAddress);
  const GdiTableEntry* table = *reinterpret_cast<const GdiTableEntry* const*>(peb + kTableOffset);
  if (!table) return -1;
  long live = 0;
  for (size_t i = 0; i < 0x10000; ++i) live += table[i].type != 0 ? 1 : 0;
  return live;
}

// Wine's USER objects other than windows (menus, icons and cursors,
// accelerator tables), found by probing every slot of its USER handle table: a
// handle is 0x20 + 2 * slot in its low word, and a high word of 0 stands for
// any generation of the slot's object.
long CountUserTable() {
  long live = 0;
  for (UINT slot = 0; slot < 0x7FE8; ++slot) {
    const auto handle = reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(0x20 + 2 * slot));
    if (IsMenu(static_cast<HMENU>(handle))) {
      ++live;
    } else if (CopyAcceleratorTableW(static_cast<HACCEL>(handle), nullptr, 0) > 0) {
      ++live;
    } else if (ICONINFO icon{}; GetIconInfo(static_cast<HICON>(handle), &icon)) {
      if (icon.hbmMask) DeleteObject(icon.hbmMask);
      if (icon.hbmColor) DeleteObject(icon.hbmColor);
      ++live;
    }
  }
  return live;
}

BOOL CALLBACK CountChild(HWND, LPARAM count) {
  ++*reinterpret_cast<long*>(count);
  return TRUE;
}

BOOL CALLBACK CountTopLevel(HWND hwnd, LPARAM count) {
  DWORD process = 0;
  GetWindowThreadProcessId(hwnd, &process);
  if (process != GetCurrentProcessId()) return TRUE;
  ++*reinterpret_cast<long*>(count);
  EnumChildWindows(hwnd, CountChild, count);
  return TRUE;
}

BOOL CALLBACK CollectChild(HWND hwnd, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
  return TRUE;
}

BOOL CALLBACK CollectTopLevel(HWND hwnd, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
  EnumChildWindows(hwnd, CollectChild, list);
  return TRUE;
}

std::vector<CFaultRecorder::Seen>* g_pRecording = nullptr;

}  // namespace

GuiCounts CountGuiObjects() {
  GuiCounts counts;
  SetLastError(0);
  counts.gdi = static_cast<long>(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS));
  counts.user = static_cast<long>(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS));
  if (counts.gdi > 0) return counts;  // the system keeps count
  // Wine keeps none. USER first: probing icons makes (and deletes) bitmaps.
  counts.user = CountUserTable();
  EnumWindows(CountTopLevel, reinterpret_cast<LPARAM>(&counts.user));
  counts.gdi = CountGdiTable();
  return counts;
}

void PrintTo(const GuiCounts& counts, std::ostream* os) { *os << "{gdi " << counts.gdi << ", user " << counts.user << "}"; }

void ExpectNoGuiGrowth(const std::function<void()>& scenario) {
  scenario();
  const GuiCounts before = CountGuiObjects();
  // A count that cannot be read would compare equal with itself and hide any leak.
  ASSERT_GT(before.gdi, 0) << "the GDI objects of this process cannot be counted";
  ASSERT_GT(before.user, 0) << "the USER objects of this process cannot be counted";
  scenario();
  scenario();
  EXPECT_EQ(CountGuiObjects(), before);
}

CFaultRecorder::CFaultRecorder() : m_pfnPrevious(win::SetFaultReporter(Record)) { g_pRecording = &m_faults; }

CFaultRecorder::~CFaultRecorder() {
  win::SetFaultReporter(m_pfnPrevious);
  g_pRecording = nullptr;
}

void CFaultRecorder::Record(const win::Fault& fault) {
  if (g_pRecording) g_pRecording->push_back({fault.hwnd, fault.message, std::wstring(fault.what)});
}

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

ShownBox AnswerMessageBox(const std::function<void()>& command) {
  ShownBox box;
  const std::vector<HWND> resident = ThreadWindows();
  {
    testing_win::Answerer answerer(
        [&box, resident](DWORD thread) {
          HWND shown = testing_win::WaitForDialog(thread, resident, 10000);
          if (!shown) return;
          box.shown = true;
          box.caption = testing_win::TextOf(shown);
          box.text = testing_win::StaticTexts(shown);
          testing_win::PressButton(shown, IDOK);
          testing_win::WaitUntilGone(shown);
        },
        resident);
    command();
    box.strays = answerer.Finish();
  }
  return box;
}

std::vector<HWND> ThreadWindows() {
  std::vector<HWND> windows;
  EnumThreadWindows(GetCurrentThreadId(), CollectTopLevel, reinterpret_cast<LPARAM>(&windows));
  return windows;
}
