// The window keeps each complete scan among the earlier scans, in a scratch
// local data folder: a real file per scan that opens as the scanned tree, none
// with "Keep each scan" off, and Settings' "Forget kept scans" removes them.
#include <windows.h>

#include <filesystem>
#include <string>

#include "app/Resource.h"
#include "app/TallyraApp.h"
#include "lang/SettingsResource.h"
#include "savedscan/KeptScans.h"
#include "tests/app/DialogFixture.h"
#include "tests/support/DialogDriver_win.h"
#include "tests/support/WinTestEnv_win.h"
#include "win/Profile.h"

namespace {

class HistoryTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    m_savedLocalDir = TheApp().m_strLocalDataDir;
    TheApp().m_strLocalDataDir = m_data.Root();
    MakeSample(m_tree);
  }
  void TearDown() override {
    DialogTest::TearDown();
    TheApp().m_strLocalDataDir = m_savedLocalDir;
  }

  std::vector<savedscan::KeptScan> Kept() const {
    return savedscan::ListKeptScans(TheApp().KeptScansFolder(), m_tree.Root());
  }

  TempTree m_data;
  std::u16string m_savedLocalDir;
};

}  // namespace

TEST_F(HistoryTest, EachCompleteScanIsKeptUnlessTurnedOff) {
  const struct {
    const char* setting;  // "KeepScans", or none
    size_t keptPerScan;
  } cases[] = {{nullptr, 1}, {"1", 1}, {"0", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "unset");
    savedscan::ForgetKeptScans(TheApp().KeptScansFolder());
    testing_win::DeleteTestSettingsKey();
    if (c.setting) profile::WriteInt(kKeepScansSetting, c.setting[0] == '1');
    Open(m_tree.Root());
    ASSERT_EQ(Kept().size(), c.keptPerScan);
    Click(IDC_REFRESH);  // a rescan in the same second is kept beside the first
    ASSERT_EQ(Kept().size(), 2 * c.keptPerScan);
    if (c.keptPerScan == 0) continue;
    const std::u16string expectedFolder = TheApp().m_strLocalDataDir + u"\\Scans";
    EXPECT_EQ(std::filesystem::path(Kept()[0].path).parent_path(), std::filesystem::path(expectedFolder));
    // What is kept is the scanned tree, folders only.
    const savedscan::ReadResult read = savedscan::OpenScanFile(Kept()[0].path);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.root->name, m_tree.Root());
    EXPECT_EQ(read.root->totalSize, 3050u);
    EXPECT_EQ(read.root->children.size(), 2u);
    EXPECT_FALSE(read.info.hasFiles);
    EXPECT_TRUE(read.info.program.starts_with("Tallyra "));
  }
}

// A rescan of a subfolder keeps nothing: only whole scans of a folder are compared later.
TEST_F(HistoryTest, NothingIsKeptOfARescannedSubfolder) {
  Open(m_tree.Root());
  ASSERT_EQ(Kept().size(), 1u);
  DoubleClickRow(RowNamed(m_tree.Path(u"a")));
  Click(IDC_REFRESH);
  EXPECT_EQ(Kept().size(), 1u);
  EXPECT_TRUE(savedscan::ListKeptScans(TheApp().KeptScansFolder(), m_tree.Path(u"a")).empty());
}

// Without a local data folder there is nowhere to keep: scans go on as before.
TEST_F(HistoryTest, WithoutALocalDataFolderNothingIsKept) {
  TheApp().m_strLocalDataDir.clear();
  Open(m_tree.Root());
  EXPECT_EQ(ItemText(IDC_TOTAL), u"Total: 3,050 / 3 / 5");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(m_data.Root()) / "Scans"));
}

// Settings: "Keep each scan" turned off is stored and obeyed; "Forget kept
// scans" after Yes removes every kept scan, whatever folder it is of.
TEST_F(HistoryTest, SettingsTurnKeepingOffAndForgetTheKeptScans) {
  Open(m_tree.Root());
  TempTree other;
  Type(IDC_PATH, other.Root());
  Click(IDC_REFRESH);
  ASSERT_EQ(savedscan::ListKeptScans(TheApp().KeptScansFolder(), u"").size(), 2u);

  std::wstring question;
  testing_win::Answerer answerer(
      [&](DWORD thread) {
        const HWND settings = testing_win::WaitForDialog(thread, {Main()});
        if (!settings) return;
        const HWND box = GetDlgItem(settings, IDC_KEEPSCANS);
        if (SendMessageW(box, BM_GETCHECK, 0, 0) != BST_CHECKED) return;  // on by default
        SendMessageW(box, BM_SETCHECK, BST_UNCHECKED, 0);
        testing_win::PressButton(settings, IDC_FORGETSCANS);
        const HWND ask = testing_win::WaitForDialog(thread, {Main(), settings});
        if (!ask) return;
        question = testing_win::StaticTexts(ask);
        testing_win::PressButton(ask, IDYES);
        testing_win::WaitUntilGone(ask);
        testing_win::PressButton(settings, IDOK);
        testing_win::WaitUntilGone(settings);
      },
      {Main()});
  Click(IDC_SETTINGS);
  EXPECT_TRUE(answerer.Finish().empty());
  EXPECT_FALSE(question.empty());
  EXPECT_TRUE(savedscan::ListKeptScans(TheApp().KeptScansFolder(), u"").empty());
  EXPECT_EQ(profile::GetInt(kKeepScansSetting, 1), 0u);
  Click(IDC_REFRESH);
  EXPECT_TRUE(savedscan::ListKeptScans(TheApp().KeptScansFolder(), u"").empty());
}
