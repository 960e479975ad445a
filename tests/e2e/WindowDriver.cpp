// Cross-process window reading for the end-to-end tests and the probe.
#include "tests/e2e/WindowDriver.h"

#include <commctrl.h>

#include "app/Resource.h"
#include "core/WideText.h"

namespace driver {
namespace {

// Finds the program's dialog among the top-level windows, then reads and drives its controls by
// window messages from another process. Windows carries WM_GETTEXT's buffer across processes by
// itself, but not the structs of list view and header messages. For those the functions allocate
// memory in the target process, write the request there, send the message with that address and
// read the answer back. The waiting functions poll every 50 ms against a tick count.
struct Search {
  DWORD pid;
  HWND found = nullptr;
};

BOOL CALLBACK MatchWindow(HWND hwnd, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(hwnd, &owner);
  wchar_t cls[64] = {};
  wchar_t title[64] = {};
  GetClassNameW(hwnd, cls, 64);
  GetWindowTextW(hwnd, title, 64);
  // The dialog class #32770 is shared by dialogs of many programs, so the list control's id is
  // what tells this one apart. A pid of 0 matches every process.
  if ((search->pid == 0 || owner == search->pid) && IsWindowVisible(hwnd) && lstrcmpW(cls, L"#32770") == 0 &&
      GetDlgItem(hwnd, IDC_LIST) != nullptr) {
    search->found = hwnd;
    // FALSE ends the enumeration, so the first match is the one kept.
    return FALSE;
  }
  return TRUE;
}

// Memory in another process, freed with it.
class RemoteBuffer {
 public:
  // Borrows the process handle, which must stay open until the destructor has run. When the
  // allocation fails get() returns null, and callers check for that.
  RemoteBuffer(HANDLE process, size_t size) : m_process(process) {
    m_address = VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  }
  ~RemoteBuffer() {
    // MEM_RELEASE demands a size of 0 and frees the whole allocation.
    if (m_address) VirtualFreeEx(m_process, m_address, 0, MEM_RELEASE);
  }
  void* get() const { return m_address; }

 private:
  HANDLE m_process;
  void* m_address;
};

}  // namespace

HWND FindMainWindow(DWORD pid, DWORD timeoutMs) {
  // The search runs at least once, even with a timeout of 0. Unsigned subtraction keeps the
  // elapsed time right when the tick count wraps around.
  const DWORD start = GetTickCount();
  do {
    Search search{pid};
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found) return search.found;
    Sleep(50);
  } while (GetTickCount() - start < timeoutMs);
  return nullptr;
}

std::vector<ListRow> ReadRows(HWND list) {
  std::vector<ListRow> rows;
  DWORD pid = 0;
  GetWindowThreadProcessId(list, &pid);
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
  if (!process) return rows;
  constexpr size_t kChars = 4096;
  {
    // One block holds the LVITEMW and, right behind it, room for the text. The struct is copied
    // byte for byte, so both processes need the same pointer size. The enclosing scope frees the
    // block before the process handle is closed.
    RemoteBuffer remote(process, sizeof(LVITEMW) + kChars * sizeof(wchar_t));
    auto* base = static_cast<char*>(remote.get());
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; base && i < count; ++i) {
      std::u16string cells[2];
      for (int column = 0; column < 2; ++column) {
        LVITEMW item{};
        item.iSubItem = column;
        item.cchTextMax = kChars;
        // An address in the list's process: the control writes there, and this process must not
        // dereference it.
        item.pszText = reinterpret_cast<wchar_t*>(base + sizeof(LVITEMW));
        WriteProcessMemory(process, base, &item, sizeof(item), nullptr);
        SendMessageW(list, LVM_GETITEMTEXTW, i, reinterpret_cast<LPARAM>(base));
        // One zeroed element more than is read, so the text ends in a null even if all 4096
        // characters were filled.
        std::vector<wchar_t> buffer(kChars + 1, L'\0');
        ReadProcessMemory(process, base + sizeof(LVITEMW), buffer.data(), kChars * sizeof(wchar_t), nullptr);
        cells[column] = U(buffer.data());
      }
      rows.push_back({cells[0], cells[1]});
    }
  }
  CloseHandle(process);
  return rows;
}

std::vector<std::u16string> ReadHeaders(HWND list) {
  std::vector<std::u16string> texts;
  const auto header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  DWORD pid = 0;
  GetWindowThreadProcessId(list, &pid);
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
  if (!process || !header) return texts;
  constexpr int kChars = 256;
  {
    // The same layout as in ReadRows, with an HDITEMW in front of the text.
    RemoteBuffer remote(process, sizeof(HDITEMW) + kChars * sizeof(wchar_t));
    auto* base = static_cast<char*>(remote.get());
    const int count = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    for (int i = 0; base && i < count; ++i) {
      HDITEMW item{};
      // The mask tells the header which fields to fill; without HDI_TEXT it would return no text.
      item.mask = HDI_TEXT;
      item.cchTextMax = kChars;
      item.pszText = reinterpret_cast<wchar_t*>(base + sizeof(HDITEMW));
      WriteProcessMemory(process, base, &item, sizeof(item), nullptr);
      SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(base));
      std::vector<wchar_t> buffer(kChars + 1, L'\0');
      ReadProcessMemory(process, base + sizeof(HDITEMW), buffer.data(), kChars * sizeof(wchar_t), nullptr);
      texts.push_back(U(buffer.data()));
    }
  }
  CloseHandle(process);
  return texts;
}

std::u16string ReadText(HWND control) {
  wchar_t buffer[4096] = {};
  // Blocks until the control's thread answers, however long that takes; ReadTextWithin is the
  // variant with a limit. Text beyond 4095 characters is cut off.
  SendMessageW(control, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buffer));
  return U(buffer);
}

bool WaitForRows(HWND window, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  HWND list = GetDlgItem(window, IDC_LIST);
  do {
    if (SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) > 0) return true;
    Sleep(50);
  } while (GetTickCount() - start < timeoutMs);
  return false;
}

// Reads the property without sending a message, so it works while the window's thread is busy.
bool IsScanning(HWND window) { return GetPropW(window, TALLYRA_SCANNING_PROP) != nullptr; }

bool WaitForScanEnd(HWND window, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  do {
    // Has to come before the property check: a destroyed window has no property either and would
    // pass for an ended scan.
    if (!IsWindow(window)) return false;
    if (!IsScanning(window)) return true;
    Sleep(50);
  } while (GetTickCount() - start < timeoutMs);
  return false;
}

bool ReadTextWithin(HWND control, DWORD timeoutMs, std::u16string& text) {
  wchar_t buffer[4096] = {};
  DWORD_PTR copied = 0;
  // Returns 0 on failure or timeout, and `text` is then left as it was. SMTO_ABORTIFHUNG can give
  // up before timeoutMs when the system already regards the thread as hung.
  if (!SendMessageTimeoutW(control, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, timeoutMs,
                           &copied)) {
    return false;
  }
  text = U(buffer);
  return true;
}

bool ReadItemRect(HWND list, int item, RECT& rect) {
  DWORD pid = 0;
  GetWindowThreadProcessId(list, &pid);
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
  if (!process) return false;
  bool read = false;
  {
    RemoteBuffer remote(process, sizeof(RECT));
    RECT asked{};
    // LVM_GETITEMRECT takes the wanted part of the row in `left` and overwrites the struct with
    // the answer, so the request must be written first.
    asked.left = LVIR_BOUNDS;
    if (remote.get() && WriteProcessMemory(process, remote.get(), &asked, sizeof(asked), nullptr) &&
        SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(remote.get()))) {
      read = ReadProcessMemory(process, remote.get(), &rect, sizeof(rect), nullptr) != FALSE;
    }
  }
  CloseHandle(process);
  return read;
}

void ClickHeaderItem(HWND list, int column) {
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  int left = 0;
  // The widths before the column add up to its left edge: with widths 200 and 80, column 1 is
  // clicked at x = 200 + 40 = 240. This holds while the columns stand in index order.
  for (int c = 0; c < column; ++c) left += static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, c, 0));
  const int width = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0));
  RECT client{};
  GetClientRect(header, &client);
  const LPARAM at = MAKELPARAM(left + width / 2, (client.top + client.bottom) / 2);
  SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(header, WM_LBUTTONUP, 0, at);
}

void DoubleClickRow(HWND list, int row) {
  RECT rect{};
  // Without bounds, as for a row that does not exist, no click is sent and the caller is not told.
  if (!ReadItemRect(list, row, rect)) return;
  // Sends the double-click message itself, so the system's double-click time plays no part. A row
  // from y 40 to 58 is hit at y 49.
  SendMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(rect.left + 10, (rect.top + rect.bottom) / 2));
}

int CountRedPixels(HWND list, const RECT& rect) {
  POINT origin{rect.left, rect.top};
  // Only the corner needs converting, since width and height are the same in screen coordinates.
  // Pixels come from the screen itself, so a window covering the list would be counted in its
  // place.
  ClientToScreen(list, &origin);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  // Leaves before any GDI object exists, so there is nothing to free.
  if (width <= 0 || height <= 0) return 0;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
  int red = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const COLORREF pixel = GetPixel(memory, x, y);
      // The limits are exclusive: (255, 0, 0) counts, while (200, 0, 0) and (255, 80, 80) do not.
      if (GetRValue(pixel) > 200 && GetGValue(pixel) < 80 && GetBValue(pixel) < 80) ++red;
    }
  }
  // The bitmap must be out of the memory DC before it can be deleted.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return red;
}

}  // namespace driver
