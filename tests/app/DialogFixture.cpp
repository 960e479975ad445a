// Fixture folders, the in-process dialog and the message-box answerer.
#include "tests/app/DialogFixture.h"

#include "app/TallyraApp.h"
#include "core/Text.h"
#include "win/WinText.h"

namespace {

void RemoveTree(const std::u16string& folder) {
  WIN32_FIND_DATAW entry{};
  HANDLE search = FindFirstFileW(W(folder + u"\\*"), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::u16string name = U(entry.cFileName);
      if (name == u"." || name == u"..") continue;
      const std::u16string path = folder + u"\\" + name;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path);
      } else {
        SetFileAttributesW(W(path), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(W(path));
      }
    } while (FindNextFileW(search, &entry));
    FindClose(search);
  }
  RemoveDirectoryW(W(folder));
}

struct MessageBoxSearch {
  HWND except;
  HWND found;
};

BOOL CALLBACK FindMessageBox(HWND hwnd, LPARAM data) {
  auto* search = reinterpret_cast<MessageBoxSearch*>(data);
  wchar_t cls[64] = {};
  GetClassNameW(hwnd, cls, 64);
  if (hwnd != search->except && IsWindowVisible(hwnd) && lstrcmpW(cls, L"#32770") == 0) {
    search->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

TempTree::TempTree() {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  static int counter = 0;
  m_root = U(temp) + u"tallyra-app-" + text::Decimal(GetCurrentProcessId()) + u"-" + text::Decimal(++counter);
  RemoveTree(m_root);
  CreateDirectoryW(W(m_root), nullptr);
}

TempTree::~TempTree() { RemoveTree(m_root); }

void TempTree::Folder(const std::u16string& relative) const { CreateDirectoryW(W(Path(relative)), nullptr); }

void TempTree::File(const std::u16string& relative, uint64_t size) const {
  HANDLE file = CreateFileW(W(Path(relative)), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(size);
  SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
  SetEndOfFile(file);
  CloseHandle(file);
}

MessageBoxAnswerer::MessageBoxAnswerer(HWND except) {
  const DWORD thread = GetCurrentThreadId();
  m_thread = std::thread([this, except, thread] {
    for (int i = 0; i < 1000 && !m_stop; ++i) {
      MessageBoxSearch search{except, nullptr};
      EnumThreadWindows(thread, FindMessageBox, reinterpret_cast<LPARAM>(&search));
      if (search.found) {
        wchar_t message[1024] = {};
        GetDlgItemTextW(search.found, 0xFFFF, message, 1024);
        m_text = U(message);
        m_seen = true;
        PostMessageW(search.found, WM_COMMAND, IDOK, 0);
        return;
      }
      Sleep(20);
    }
  });
}

MessageBoxAnswerer::~MessageBoxAnswerer() {
  m_stop = true;
  if (m_thread.joinable()) m_thread.join();
}

std::u16string MessageBoxAnswerer::Text() {
  if (m_thread.joinable()) m_thread.join();
  return m_text;
}

void PrintTo(const Row& row, std::ostream* os) {
  *os << "{" << text::ToUtf8(row.name) << ", " << text::ToUtf8(row.size) << "}";
}

void DialogTest::SetUp() {
  LanguageTable& texts = TheApp().m_languageTable;
  texts.Clear();
  texts.Set(u"IDS_TOTAL", u"Total:");
  texts.Set(u"IDS_ERRMES", u"The folder could not be read.");
  texts.Set(u"IDS_NAME", u"Name");
  texts.Set(u"IDS_SIZE", u"Size");
  texts.Set(u"IDS_UP", u"Go up");
}

void DialogTest::TearDown() { m_dlg.reset(); }

void DialogTest::Open(const std::u16string& folder, bool ignoreErrors) {
  m_dlg = std::make_unique<CTallyraDlg>();
  m_dlg->m_strPath = folder;
  m_dlg->m_bIgnoreErrors = ignoreErrors ? 1 : 0;
  ASSERT_TRUE(m_dlg->Create(nullptr));
  Pump();
}

void DialogTest::Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

std::vector<Row> DialogTest::Rows() {
  std::vector<Row> rows;
  const int count = m_dlg->m_list.GetItemCount();
  for (int i = 0; i < count; ++i) rows.push_back({m_dlg->m_list.GetItemText(i, 0), m_dlg->m_list.GetItemText(i, 1)});
  return rows;
}

std::u16string DialogTest::ItemText(int id) {
  wchar_t buffer[1024] = {};
  GetDlgItemTextW(m_dlg->GetSafeHwnd(), id, buffer, 1024);
  return U(buffer);
}
