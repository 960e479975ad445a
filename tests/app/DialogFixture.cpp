// The in-process dialog, its rows and texts, and the message-box answerer.
#include "tests/app/DialogFixture.h"

#include "app/TallyraApp.h"
#include "core/Text.h"
#include "tests/support/DialogDriver_win.h"
#include "core/WideText.h"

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

std::u16string DialogTest::AnswerMessageBox(const std::function<void()>& command) {
  std::wstring shown;
  HWND main = m_dlg->GetSafeHwnd();
  testing_win::Answerer answerer(
      [&shown, main](DWORD thread) {
        HWND box = testing_win::WaitForDialog(thread, {main});
        if (!box) return;
        shown = testing_win::StaticTexts(box);
        testing_win::PressButton(box, IDOK);
        testing_win::WaitUntilGone(box);
      },
      {main});
  command();
  EXPECT_TRUE(answerer.Finish().empty());
  return U(shown.c_str());
}
