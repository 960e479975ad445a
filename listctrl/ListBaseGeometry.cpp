// Rectangles and hit testing in logical columns.
// (placeholder bodies: the list view's own behaviour until this part is built)
#include "listctrl/ListBase.h"

LRESULT CListBase::OnGetItemRect(WPARAM wParam, LPARAM lParam) { return ListOwn(LVM_GETITEMRECT, wParam, lParam); }
LRESULT CListBase::OnGetSubItemRect(WPARAM wParam, LPARAM lParam) { return ListOwn(LVM_GETSUBITEMRECT, wParam, lParam); }
LRESULT CListBase::OnHitTest(LPARAM lParam, bool subItemHitTest) { return ListOwn(subItemHitTest ? LVM_SUBITEMHITTEST : LVM_HITTEST, 0, lParam); }
bool CListBase::GetLabelTextRect(int, int, RECT&) { return false; }
bool CListBase::GetStateIconRect(int, RECT&) { return false; }
