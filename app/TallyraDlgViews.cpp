// The main dialog's views, chosen by the tabs above the list: the shown folder's
// rows ("Folders"), the largest files in and below it, and its file types. Every
// view is rows of the same list, so sorting, the row menu, Save as and Print work
// alike; each is computed here, on the window's thread, when its tab is chosen
// and on every move through the tree while it is shown.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <iterator>
#include <optional>

#include "app/ListRowData.h"
#include "app/Resource.h"
#include "app/TallyraApp.h"
#include "app/TallyraDlg.h"
#include "core/WideText.h"
#include "model/FileRows.h"
#include "model/TypeColours.h"

namespace {

using ListView = CTallyraDlg::ListView;

// As many of the largest files as a person reads through.
constexpr size_t kLargestFilesShown = 1000;

struct ViewInfo {
  ListView view;
  const char16_t* textKey;
  const char16_t* english;
};
constexpr ViewInfo kViews[] = {
    {ListView::kFolders, u"IDS_VIEWFOLDERS", u"Folders"},
    {ListView::kLargestFiles, u"IDS_VIEWLARGEST", u"Largest files"},
    {ListView::kFileTypes, u"IDS_VIEWTYPES", u"File types"},
};

// The columns the other views show, whatever the user chose for the folders.
bool ShownIn(ListView view, RowColumn column) {
  switch (column) {
    case RowColumn::kName:
    case RowColumn::kSize:
    case RowColumn::kDiskSize: return true;
    case RowColumn::kLastChange: return view == ListView::kLargestFiles;
    case RowColumn::kShare:
    case RowColumn::kFiles: return view == ListView::kFileTypes;
    case RowColumn::kFolders: return false;
  }
  return false;
}

COLORREF ColourRef(uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

}  // namespace

void CTallyraDlg::SetUpViewTabs() {
  const HWND tabs = GetDlgItem(IDC_VIEWTABS);
  for (const ViewInfo& info : kViews) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(L"");
    SendMessageW(tabs, TCM_INSERTITEMW, static_cast<WPARAM>(info.view), reinterpret_cast<LPARAM>(&item));
  }
  LabelViewTabs();
  SendMessageW(tabs, TCM_SETCURSEL, static_cast<WPARAM>(m_view), 0);
  m_list.SetSwatches([this](int index) -> std::optional<COLORREF> {
    const ListRow* row = RowAt(m_rows, index);
    if (m_view != ListView::kFileTypes || row == nullptr) return std::nullopt;
    return ColourRef(model::TypeColour(row->name));
  });
}

void CTallyraDlg::LabelViewTabs() {
  for (const ViewInfo& info : kViews) {
    const std::u16string text = LangTextOr(info.textKey, info.english);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(W(text));
    SendMessageW(GetDlgItem(IDC_VIEWTABS), TCM_SETITEMW, static_cast<WPARAM>(info.view), reinterpret_cast<LPARAM>(&item));
  }
}

std::vector<ListRow> CTallyraDlg::ViewRows() const {
  switch (m_view) {
    case ListView::kLargestFiles: return model::LargestFileRows(*m_pCurrentNode, kLargestFilesShown);
    case ListView::kFileTypes: {
      std::vector<ListRow> rows = model::FileTypeRows(*m_pCurrentNode);
      for (ListRow& row : rows) {
        if (row.name.empty()) row.name = LangTextOr(u"IDS_NOEXTENSION", u"(no extension)");
      }
      return rows;
    }
    case ListView::kFolders: break;
  }
  return m_choices.showFiles ? model::RowsWithFiles(*m_pCurrentNode) : Rows(*m_pCurrentNode);
}

std::u16string CTallyraDlg::NameHeader() const {
  if (m_view == ListView::kFileTypes) return LangTextOr(u"IDS_EXTENSION", u"Extension");
  return LangTextOr(u"IDS_NAME", u"Name");
}

void CTallyraDlg::OnViewTab(ListView view) {
  const HWND tabs = GetDlgItem(IDC_VIEWTABS);
  const bool known =
      std::any_of(std::begin(kViews), std::end(kViews), [view](const ViewInfo& info) { return info.view == view; });
  // The tree is the scan's until it ends: the tab stays where it was (also for no tab at all).
  if (IsScanning() || !known || view == m_view) {
    SendMessageW(tabs, TCM_SETCURSEL, static_cast<WPARAM>(m_view), 0);
    return;
  }
  if (m_view == ListView::kFolders) {
    m_folderView = {m_nLastSortColumn, m_bNextAscending, m_list.GetSortColumn(), VisibleColumns()};
  }
  m_view = view;
  SendMessageW(tabs, TCM_SETCURSEL, static_cast<WPARAM>(view), 0);
  const bool folders = view == ListView::kFolders;
  for (const RowColumnInfo& info : RowColumns()) {
    if (IsAlwaysShown(info.column)) continue;
    const bool shown = folders ? std::find(m_folderView.columns.begin(), m_folderView.columns.end(), info.column) !=
                                     m_folderView.columns.end()
                               : ShownIn(view, info.column);
    m_list.ShowColumn(static_cast<int>(info.column), shown);
  }
  // Each other view opens largest first, in its own order; the folders get theirs back.
  m_nLastSortColumn = folders ? m_folderView.lastSortColumn : 0;
  m_bNextAscending.fill(true);
  if (folders) m_bNextAscending = m_folderView.nextAscending;
  m_list.SetSortColumn(folders ? m_folderView.sortMark : 0);
  LabelColumns();
  ResetColumnWidths();
  if (m_pCurrentNode == nullptr || m_pCurrentNode->name.empty()) return;  // nothing scanned yet
  m_list.DeleteAllItems();
  FillList();
  ReadDiskSizesIfShown();
}
