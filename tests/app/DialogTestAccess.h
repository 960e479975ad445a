// The main window's state that its tests read (or, to mark a node, change)
// where nothing on screen shows it.
#pragma once

#include <string>
#include <vector>

#include "app/TallyraDlg.h"

class CTallyraDlgTestAccess {
 public:
  static FolderNode* CurrentNode(const CTallyraDlg& dlg) { return dlg.m_pCurrentNode; }
  static const FolderNode* RootNode(const CTallyraDlg& dlg) { return dlg.m_pRootNode.get(); }
  // The shown rows by list index.
  static const std::vector<ListRow>& Rows(const CTallyraDlg& dlg) { return dlg.m_rows; }
  static CResultsList& List(CTallyraDlg& dlg) { return dlg.m_list; }
  static CMapPane& MapPane(CTallyraDlg& dlg) { return dlg.m_mapPane; }
  static const std::u16string& Path(const CTallyraDlg& dlg) { return dlg.m_strPath; }
  static const int& IgnoreErrors(const CTallyraDlg& dlg) { return dlg.m_bIgnoreErrors; }
  static const int& SkipFolderLinks(const CTallyraDlg& dlg) { return dlg.m_bSkipFolderLinks; }
  // 0 never sorted, else the logical column + 1.
  static int LastSortColumn(const CTallyraDlg& dlg) { return dlg.m_nLastSortColumn; }
  // From how many rows on a folder's rows are read aside.
  static void ReadRowsAsideFrom(CTallyraDlg& dlg, size_t rows) { dlg.m_nRowsReadAside = rows; }
};
