// "Save as..." from the main window: the system's save dialog answered by the
// test, the report holding the list in the order it is shown.
#include <windows.h>

#include <string>
#include <vector>

#include "app/Resource.h"
#include "app/TallyraApp.h"
#include "tests/app/DialogFixture.h"
#include "tests/support/DialogDriver_win.h"
#include "tests/support/WinTestEnv_win.h"
#include "win/Profile.h"
#include "core/WideText.h"

namespace {

constexpr int kFileNameBox = 0x47C;

std::vector<std::u16string> ReportLinesOf(const std::string& bytes) {
  std::u16string text(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                    static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
  }
  std::vector<std::u16string> lines;
  size_t start = 1;  // after the byte-order mark
  for (size_t end; (end = text.find(u"\r\n", start)) != std::u16string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
  return lines;
}

bool EndsWith(const std::u16string& s, const std::u16string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

TEST_F(DialogTest, SaveAsWritesTheRowsInTheOrderShown) {
  testing_win::UseTestSettingsKey();
  LanguageTable& texts = TheApp().m_languageTable;
  texts.Set(u"IDS_DIRECTORY", u"Folder:");
  texts.Set(u"IDS_SAVE", u"Save report");
  texts.Set(u"IDS_TXTFILE", u"Text file");
  m_tree.File(u"own", 5000);
  m_tree.Folder(u"big");
  m_tree.File(u"big\\f", 1000000);
  m_tree.Folder(u"little");
  m_tree.File(u"little\\f", 999);
  Open(m_tree.Root());
  m_tree.Folder(u"out.d");  // after the scan: not a row
  m_dlg->OnListColumnClick(1);
  m_dlg->OnListColumnClick(1);  // by size, largest first

  HWND main = m_dlg->GetSafeHwnd();
  const std::wstring typed = W(m_tree.Path(u"out.d\\report"));
  std::wstring title;
  testing_win::Answerer answerer(
      [&](DWORD thread) {
        HWND dialog = testing_win::WaitForDialog(thread, {main});
        if (!dialog) return;
        title = testing_win::TextOf(dialog);
        for (const auto& child : testing_win::Children(dialog)) {
          if (child.id == kFileNameBox && child.className == L"Edit") {
            SendMessageW(child.hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed.c_str()));
          }
        }
        testing_win::PressButton(dialog, IDOK);
        testing_win::WaitUntilGone(dialog);
      },
      {main});
  SendMessageW(main, WM_COMMAND, MAKEWPARAM(IDC_SAVE, BN_CLICKED), reinterpret_cast<LPARAM>(m_dlg->GetDlgItem(IDC_SAVE)));
  EXPECT_TRUE(answerer.Finish().empty());
  EXPECT_EQ(title, L"Save report");

  // "report" in a folder whose name holds a dot still gets ".txt".
  const std::string bytes = testing_win::ReadFileBytes(W(m_tree.Path(u"out.d\\report.txt")));
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  const auto lines = ReportLinesOf(bytes);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], u"Folder: " + m_tree.Root());
  EXPECT_EQ(lines[1], u"");
  EXPECT_EQ(lines[2].substr(0, m_tree.Path(u"big").size()), m_tree.Path(u"big"));
  EXPECT_TRUE(EndsWith(lines[2], u" 1,000,000"));
  EXPECT_EQ(lines[3], u"." + std::u16string(59 + 15, u' ') + u"5,000");
  EXPECT_TRUE(EndsWith(lines[4], u" 999"));
  EXPECT_EQ(lines[5], u"");
  EXPECT_EQ(lines[6], u"Total:" + std::u16string(54 + 10, u' ') + u" 1,005,999");
  EXPECT_EQ(profile::GetString(u"lastdir"), m_tree.Path(u"out.d\\"));
  testing_win::DeleteTestSettingsKey();
}
