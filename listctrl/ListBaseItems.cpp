// Item records and cell texts: insertion, change, reading, finding, deletion, text on request.
// (placeholder bodies: the list view's own behaviour until this part is built)
#include "listctrl/ListBase.h"

LRESULT CListBase::OnInsertItem(LPARAM) { return -1; }
LRESULT CListBase::OnSetItem(LPARAM) { return 0; }
LRESULT CListBase::OnGetItem(LPARAM) { return 0; }
LRESULT CListBase::OnSetItemText(WPARAM, LPARAM) { return 0; }
LRESULT CListBase::OnGetItemText(WPARAM, LPARAM) { return 0; }
LRESULT CListBase::OnDeleteItem(WPARAM) { return 0; }
LRESULT CListBase::OnDeleteAllItems() { return 0; }
LRESULT CListBase::OnFindItem(WPARAM, LPARAM) { return -1; }
bool CListBase::OnGetDispInfo(NMLVDISPINFOW*) { return false; }
void CListBase::OnODCacheHint(NMLVCACHEHINT*) {}
void CListBase::OnDestroy() {}
