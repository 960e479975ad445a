// The main dialog's two ways of showing a folder, offered at the end of the
// header's column menu: sizes in units, and the shown folder's files as rows of
// their own (drawn with grey names, after the subfolders, in place of ".").
#include <windows.h>

#include <string>
#include <vector>

#include "app/ListRowData.h"
#include "app/TallyraApp.h"
#include "app/TallyraDlg.h"
#include "core/WideText.h"

namespace {

enum ListChoice : int { kSizesInUnits, kShowFiles };

}  // namespace

void CTallyraDlg::SetUpListChoices() {
  m_choices = ListChoices::Stored();
  m_list.SetColumnMenuChoices(
      [this] {
        return std::vector<CListBase::MenuChoice>{
            {W(LangTextOr(u"IDS_SIZESINUNITS", u"Sizes in units")), m_choices.sizesInUnits},
            {W(LangTextOr(u"IDS_SHOWFILES", u"Show files")), m_choices.showFiles},
        };
      },
      [this](int choice) {
        if (choice == kSizesInUnits) OnSizesInUnits();
        if (choice == kShowFiles) OnShowFiles();
      });
  m_list.SetFileRows([this](int index) {
    const ListRow* row = RowAt(m_rows, index);
    return m_view == ListView::kFolders && row != nullptr && row->IsFile();
  });
}

void CTallyraDlg::OnSizesInUnits() {
  m_choices.sizesInUnits = !m_choices.sizesInUnits;
  m_choices.Store();
  InvalidateRect(m_list.GetSafeHwnd(), nullptr, TRUE);
  // While a scan runs the totals line shows its progress.
  if (!IsScanning()) ShowTotals();
}

void CTallyraDlg::OnShowFiles() {
  m_choices.showFiles = !m_choices.showFiles;
  m_choices.Store();
  // The tree is the scan's until it ends, which fills the list as now chosen; nothing scanned, nothing to show.
  // The other views list files of their own.
  if (IsScanning() || m_view != ListView::kFolders || m_pCurrentNode == nullptr || m_pCurrentNode->name.empty()) return;
  FillList();
}
