// Logical columns over the real ones: insertion, deletion, definitions, widths, order, extended style.
// (placeholder bodies: the list view's own behaviour until this part is built)
#include "listctrl/ListBase.h"

LRESULT CListBase::OnInsertColumn(WPARAM, LPARAM) { return -1; }
LRESULT CListBase::OnDeleteColumn(WPARAM) { return 0; }
LRESULT CListBase::OnSetColumn(WPARAM, LPARAM) { return 0; }
LRESULT CListBase::OnGetColumn(WPARAM, LPARAM) { return 0; }
LRESULT CListBase::OnGetColumnWidth(WPARAM) { return 0; }
LRESULT CListBase::OnSetColumnWidth(WPARAM, LPARAM) { return 0; }
LRESULT CListBase::OnGetColumnOrderArray(WPARAM, LPARAM) { return 0; }
LRESULT CListBase::OnSetColumnOrderArray(WPARAM, LPARAM) { return 0; }
LRESULT CListBase::OnGetExtendedStyle() { return m_dwExtendedStyle; }
LRESULT CListBase::OnSetExtendedStyle(WPARAM, LPARAM) { return 0; }
