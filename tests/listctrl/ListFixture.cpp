// The list control tests' dialog and helpers.
#include "tests/listctrl/ListFixture.h"

// Plays the parent of the list under test and gives the tests their steps on it. Each notification
// from the list is logged first; text requests are then filled from `m_ownerDataCells`, and only
// the end of a label edit gets an answer of its own, so that the rest stays open to other
// handling. `Open` has to run before the other helpers, which reach the list through `m_pDlg`.
// Custom-draw probes go in through the dialog, as real notifications do.
win::Answer CListHostDlg::OnWindowMessage(const win::Message& message) {
  if (message.id != WM_NOTIFY) return win::Answer::NotMine();
  return win::Crack<WM_NOTIFY>(message, this, &CListHostDlg::OnListNotify);
}

win::Answer CListHostDlg::OnListNotify(NMHDR& header) {
  if (header.idFrom != static_cast<UINT_PTR>(kListId)) return win::Answer::NotMine();
  m_notifications.push_back(header.code);
  if (header.code == LVN_COLUMNCLICK) m_columnClicks.push_back(win::NotifyAs<NMLISTVIEW>(header).iSubItem);
  if (header.code == LVN_GETDISPINFOW) {
    const auto& info = win::NotifyAs<NMLVDISPINFOW>(header);
    m_dispInfoSubItems.push_back(info.item.iSubItem);
    m_lastDispInfoParam = info.item.lParam;
    auto& item = win::NotifyAs<NMLVDISPINFOW>(header).item;
    // A negative index becomes a huge `size_t`, so the comparisons below turn it away together
    // with an index past the end.
    const auto row = static_cast<size_t>(item.iItem);
    const auto column = static_cast<size_t>(item.iSubItem);
    if ((item.mask & LVIF_TEXT) && row < m_ownerDataCells.size()) {
      // The list gets a pointer into `m_ownerDataCells`, not a copy, so the cells must stay
      // unchanged while it reads the text.
      item.pszText = const_cast<wchar_t*>(column < m_ownerDataCells[row].size() ? m_ownerDataCells[row][column].c_str() : L"");
    }
  }
  if (header.code == LVN_ENDLABELEDITW) {
    // A cancelled edit carries a null text; "(none)" keeps it apart from an edit that ended with
    // an empty text.
    const wchar_t* text = win::NotifyAs<NMLVDISPINFOW>(header).item.pszText;
    m_endLabelEditTexts.push_back(text != nullptr ? text : L"(none)");
    return win::Answer::Handled(m_endLabelEditAnswer);
  }
  return win::Answer::NotMine();
}

void ListTest::TearDown() {
  // The dialog was built on the template's memory, so it goes first.
  m_pDlg.reset();
  m_pTemplate.reset();
  ::Pump();
}

void ListTest::Open(DWORD listStyle) {
  m_pTemplate = std::make_unique<CDialogTemplate>(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_SETFONT, 300, 200);
  m_pTemplate->Add(WC_LISTVIEWW, kListId, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | listStyle, 7, 7, 280, 150)
      .Add(L"BUTTON", kButtonId, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 7, 170, 50, 14, L"Other");
  m_pDlg = std::make_unique<CListHostDlg>(m_pTemplate->Get());
  // A fatal assertion leaves only this function, so callers wrap the call in
  // `ASSERT_NO_FATAL_FAILURE`.
  ASSERT_TRUE(m_pDlg->Create());
  ShowWindow(m_pDlg->GetSafeHwnd(), SW_SHOW);
  ASSERT_NE(List(), nullptr);
  ::Pump();
}

void ListTest::AddNameAndSizeColumns() {
  RECT client{};
  GetClientRect(List(), &client);
  const int width = client.right - client.left;
  // Together the columns take 39/40 of the width: 240 and 150 of 400 pixels leave 10 free, so no
  // horizontal scroll bar is needed.
  ASSERT_EQ(Ctrl().InsertColumn(0, u"Name", LVCFMT_LEFT, width * 3 / 5), 0);
  ASSERT_EQ(Ctrl().InsertColumn(1, u"Size", LVCFMT_RIGHT, width * 3 / 8), 1);
  ListView_SetExtendedListViewStyle(List(), LVS_EX_FULLROWSELECT);
}

int ListTest::AddRow(const std::vector<std::wstring>& texts, LPARAM data) {
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = ListView_GetItemCount(List());
  item.pszText = const_cast<wchar_t*>(texts.empty() ? L"" : texts[0].c_str());
  item.lParam = data;
  const int index = static_cast<int>(SendMessageW(List(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  // A failed insertion gives -1, which skips the sub-items and is returned to the caller.
  for (size_t s = 1; index >= 0 && s < texts.size(); ++s) {
    LVITEMW cell{};
    cell.iSubItem = static_cast<int>(s);
    cell.pszText = const_cast<wchar_t*>(texts[s].c_str());
    SendMessageW(List(), LVM_SETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&cell));
  }
  return index;
}

std::wstring ListTest::Text(int item, int subItem) const {
  const std::u16string text = m_pDlg->m_list.GetItemText(item, subItem);
  return std::wstring(text.begin(), text.end());
}

LRESULT ListTest::Own(UINT message, WPARAM wParam, LPARAM lParam) const {
  // Subclassing replaces the window's procedure but not the one stored in its class, so the class
  // still yields the list view's own.
  const auto listView = reinterpret_cast<WNDPROC>(GetClassLongPtrW(List(), GCLP_WNDPROC));
  return CallWindowProcW(listView, List(), message, wParam, lParam);
}

LRESULT ListTest::ReflectCustomDraw(NMLVCUSTOMDRAW& draw) const {
  draw.nmcd.hdr.hwndFrom = List();
  draw.nmcd.hdr.idFrom = kListId;
  draw.nmcd.hdr.code = static_cast<UINT>(NM_CUSTOMDRAW);
  return SendMessageW(m_pDlg->GetSafeHwnd(), WM_NOTIFY, kListId, reinterpret_cast<LPARAM>(&draw));
}

COLORREF ListTest::CellBackground(int item, int realSubItem) const {
  NMLVCUSTOMDRAW draw{};
  draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
  draw.nmcd.dwItemSpec = static_cast<DWORD_PTR>(item);
  draw.iSubItem = realSubItem;
  // A control that sets no background leaves `CLR_NONE` here, which a test can tell from a colour.
  draw.clrTextBk = CLR_NONE;
  ReflectCustomDraw(draw);
  return draw.clrTextBk;
}
