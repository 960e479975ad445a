// Sorting support: the owner's compare function over its own parameters, the sort column, the header marks.
// (placeholder bodies: the list view's own behaviour until this part is built)
#include "listctrl/ListBase.h"

void CListBase::CreateSortArrows() {}
void CListBase::UpdateSortArrows() {}
LRESULT CListBase::OnSortItems(WPARAM, LPARAM) { return 0; }
void CListBase::OnColumnClick(NMLISTVIEW*, LRESULT& result) { result = 0; }
LRESULT CListBase::OnSetImageList(WPARAM wParam, LPARAM lParam) { return ListOwn(LVM_SETIMAGELIST, wParam, lParam); }
int CALLBACK CListBase::CompareTrampoline(LPARAM, LPARAM, LPARAM) { return 0; }
