// The in-process dialog, the input it gets, what it shows, and the message-box answerer.
#include "tests/app/DialogFixture.h"

#include <commctrl.h>
#include <shlobj.h>

#include "app/Resource.h"
#include "app/TallyraApp.h"
#include "core/Text.h"
#include "core/WideText.h"
#include "tests/support/DialogDriver_win.h"
#include "tests/support/WinTestEnv_win.h"

// Builds the dialog on the test's own thread and drives it with the messages and notifications
// Windows would produce, then reads results back from its controls. Opening comes first, since the
// input and reading helpers all go through the window handle of the dialog held in the fixture. No
// message loop runs by itself: queued messages move only when a helper pumps them, so the choice
// of helper decides whether a test sees the window during a scan or after it. Modal message boxes
// block that thread and are therefore answered from a second one.
void PrintTo(const Row& row, std::ostream* os) {
  *os << "{" << text::ToUtf8(row.name) << ", " << text::ToUtf8(row.size) << "}";
}

void DialogTest::SetUp() {
  testing_win::UseTestSettingsKey();
  LanguageTable& texts = TheApp().m_languageTable;
  // The table belongs to the application object and is shared by all tests, so entries left by an
  // earlier one are dropped first.
  texts.Clear();
  texts.Set(u"IDS_TOTAL", u"Total:");
  texts.Set(u"IDS_ERRMES", u"The folder could not be read.");
  texts.Set(u"IDS_NAME", u"Name");
  texts.Set(u"IDS_SIZE", u"Size");
  texts.Set(u"IDS_UP", u"Go up");
}

void DialogTest::TearDown() {
  // The dialog goes while the test key still exists, so anything it stores while closing is
  // removed along with the key.
  m_dlg.reset();
  testing_win::DeleteTestSettingsKey();
}

void DialogTest::Open(const std::u16string& folder, bool ignoreErrors) {
  m_dlg = std::make_unique<CTallyraDlg>();
  m_dlg->SetStartState(folder, ignoreErrors, false);
  // A failed ASSERT returns from this helper only; the calling test goes on unless it checks for
  // the failure.
  ASSERT_TRUE(m_dlg->Create(nullptr));
  Pump();
  WaitForScanEnd();
}

void DialogTest::OpenScanning(const std::u16string& folder, bool ignoreErrors) {
  m_dlg = std::make_unique<CTallyraDlg>();
  m_dlg->SetStartState(folder, ignoreErrors, false);
  ASSERT_TRUE(m_dlg->Create(nullptr));
  ASSERT_TRUE(m_dlg->IsScanning());
}

HWND DialogTest::Main() const { return m_dlg->GetSafeHwnd(); }

HWND DialogTest::List() const { return GetDlgItem(Main(), IDC_LIST); }

void DialogTest::Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // IsDialogMessageW dispatches what it handles, so dispatching again would deliver the message
    // twice.
    if (m_dlg && IsDialogMessageW(Main(), &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

bool DialogTest::PumpUntil(const std::function<bool()>& done) {
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    Pump();
    if (done()) return true;
    if (GetTickCount64() - start > 60000) return false;
    // Sleeps until input arrives, but at most 20 ms, so a condition that changes without a message
    // is still noticed.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

void DialogTest::WaitForScanEnd() {
  // Generous: the large tree of the scanning tests takes seconds under Wine.
  const ULONGLONG start = GetTickCount64();
  while (m_dlg && m_dlg->IsScanning()) {
    if (GetTickCount64() - start > 150000) {
      ADD_FAILURE() << "the scan did not end";
      return;
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    Pump();
  }
}

namespace {

// A list cell's text, however long.
std::u16string CellText(HWND list, int row, int column) {
  std::vector<wchar_t> buffer(256);
  for (;;) {
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buffer.data();
    item.cchTextMax = static_cast<int>(buffer.size());
    const auto length = static_cast<size_t>(SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item)));
    // The message returns the characters copied, so a full buffer may mean cut text. With 256
    // places, 254 characters are accepted, while 255 cause a retry with 1,024.
    if (length + 1 < buffer.size()) return U(buffer.data(), length);
    buffer.resize(buffer.size() * 4);
  }
}

}  // namespace

// A drop of the given paths, as the shell builds it.
std::u16string ClipboardText() {
  std::u16string text;
  // Another process may hold the clipboard for a moment; 50 attempts 20 ms apart allow about a
  // second.
  for (int attempt = 0; attempt < 50 && !OpenClipboard(nullptr); ++attempt) Sleep(20);
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const char16_t*>(GlobalLock(data))) {
      text = chars;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

void WriteFileOf(const std::u16string& path, size_t size) {
  const HANDLE file = CreateFileW(W(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const std::string bytes(size, 'x');
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
  CloseHandle(file);
}

HGLOBAL MakeDrop(const std::vector<std::u16string>& paths) {
  // Each path takes its length plus a terminator, and one more zero ends the list: "C:\a" and
  // "C:\bc" need 1 + 5 + 6 = 12 characters. GHND zeroes the block, so the copy loop just steps
  // over the terminators.
  size_t chars = 1;
  for (const auto& p : paths) chars += p.size() + 1;
  HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(wchar_t));
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  auto* out = reinterpret_cast<wchar_t*>(drop + 1);
  for (const auto& p : paths) {
    memcpy(out, p.c_str(), p.size() * sizeof(wchar_t));
    out += p.size() + 1;
  }
  GlobalUnlock(memory);
  return memory;
}

int DialogTest::RowNamed(const std::u16string& name) {
  const std::vector<Row> rows = Rows();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].name == name) return static_cast<int>(i);
  }
  ADD_FAILURE() << "no row " << testing::PrintToString(std::wstring(W(name)));
  // The failure doesn't stop the test, and DoubleClickRow takes this -1 as the empty space below
  // the rows.
  return -1;
}

RECT DialogTest::LabelOnScreen(int row) {
  RECT label{};
  // On input, left selects which part of the row to measure; the reply overwrites it.
  label.left = LVIR_LABEL;
  SendMessageW(List(), LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&label));
  MapWindowPoints(List(), nullptr, reinterpret_cast<POINT*>(&label), 2);
  return label;
}

std::vector<Row> DialogTest::Rows() {
  std::vector<Row> rows;
  const HWND list = List();
  const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) rows.push_back({CellText(list, i, 0), CellText(list, i, 1)});
  return rows;
}

std::u16string DialogTest::ItemText(int id) {
  const HWND control = GetDlgItem(Main(), id);
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  // The reported length can exceed the real one, so the string is cut to what was copied.
  text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return U(text.c_str());
}

LPARAM DialogTest::RowData(int row) {
  LVITEMW item{};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  SendMessageW(List(), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  return item.lParam;
}

void DialogTest::Click(int buttonId) {
  const HWND button = GetDlgItem(Main(), buttonId);
  ASSERT_NE(button, nullptr) << "no button " << buttonId;
  SendMessageW(button, BM_CLICK, 0, 0);
  Pump();
  WaitForScanEnd();
}

void DialogTest::Press(int buttonId) {
  const HWND button = GetDlgItem(Main(), buttonId);
  ASSERT_NE(button, nullptr) << "no button " << buttonId;
  SendMessageW(button, BM_CLICK, 0, 0);
}

void DialogTest::Type(int editId, const std::u16string& text) {
  SetDlgItemTextW(Main(), editId, W(text));
}

void DialogTest::DoubleClickRow(int row) {
  const HWND list = List();
  NMITEMACTIVATE activate{};
  activate.hdr.hwndFrom = list;
  activate.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(list));
  activate.hdr.code = NM_DBLCLK;
  activate.iItem = row;
  RECT rect{};
  rect.left = LVIR_LABEL;
  // A row that doesn't exist yields no rectangle and is handled like -1, with a point just above
  // the list's bottom edge.
  if (row >= 0 && SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&rect))) {
    activate.ptAction = {rect.left + 2, (rect.top + rect.bottom) / 2};
  } else {
    GetClientRect(list, &rect);
    activate.ptAction = {rect.left + 2, rect.bottom - 2};
  }
  SendMessageW(Main(), WM_NOTIFY, activate.hdr.idFrom, reinterpret_cast<LPARAM>(&activate));
  Pump();
}

void DialogTest::ClickColumn(int column) {
  const HWND list = List();
  NMLISTVIEW click{};
  click.hdr.hwndFrom = list;
  click.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(list));
  click.hdr.code = LVN_COLUMNCLICK;
  click.iItem = -1;
  click.iSubItem = column;
  SendMessageW(Main(), WM_NOTIFY, click.hdr.idFrom, reinterpret_cast<LPARAM>(&click));
  Pump();
}

void DialogTest::PressKey(int controlId, UINT key) {
  const HWND control = GetDlgItem(Main(), controlId);
  ASSERT_NE(control, nullptr) << "no control " << controlId;
  SetFocus(control);
  const UINT scan = MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
  // Posted, not sent, because the dialog manager sees only messages that Pump takes from the
  // queue. The low word is the repeat count and the scan code starts at bit 16: scan code 0x1C
  // gives 0x1C0001. The release also sets bits 30 and 31, for a key that was down and is now going
  // up.
  PostMessageW(control, WM_KEYDOWN, key, 1 | static_cast<LPARAM>(scan) << 16);
  PostMessageW(control, WM_KEYUP, key, 1 | static_cast<LPARAM>(scan) << 16 | 3 << 30);
  Pump();
  WaitForScanEnd();
}

std::u16string DialogTest::AnswerMessageBox(const std::function<void()>& action) {
  std::wstring shown;
  const HWND main = Main();
  testing_win::Answerer answerer(
      [&shown, main](DWORD thread) {
        HWND box = testing_win::WaitForDialog(thread, {main});
        if (!box) return;
        shown = testing_win::StaticTexts(box);
        testing_win::PressButton(box, IDOK);
        testing_win::WaitUntilGone(box);
      },
      {main});
  // Blocks in the box's modal loop until the helper thread presses OK; the text is read only after
  // Finish.
  action();
  EXPECT_TRUE(answerer.Finish().empty());
  return U(shown.c_str());
}

// The whole tree comes to 3,000 + 20 + 30 = 3,050 bytes in five files and three folders, totals
// that tests compare literally, so a change here must be carried into them.
void MakeSample(TempTree& tree) {
  for (auto name : {u"one.bin", u"two.bin", u"three.bin"}) tree.File(name, 1000);
  tree.Folder(u"a");
  tree.File(u"a\\x", 20);
  tree.Folder(u"a\\b");
  tree.File(u"a\\b\\y", 30);
  tree.Folder(u"c");
}
