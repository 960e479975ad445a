// The extended list control's implementation, without a window of its own:
// logical columns over the list view's real ones, per-item records that hold
// the owner's parameter and every cell text (the list view holds only the
// text-on-request marker), sort state and header marks, owner-drawn rows,
// hit testing, focus, hover tracking, tips and label editing.
//
// CListCtrlEx forwards the intercepted list-view messages here. Three ways
// lead back to the list view, and each step below says which it takes:
//   Send(...)    through the control, so the interception sees it again;
//   PassOn(...)  the message being handled, with its own arguments, to the
//                window's next procedure (subclasses made before the control's,
//                then the list view);
//   ListOwn(...) the list view's own procedure, bypassing the interception,
//                for a message the control makes or changes.
//
// Contract for the owner (the main dialog): the public calls of CListBase
// below (sort mark, switches, the error-row predicate) and the ordinary
// list-view messages, with these rules:
// - columns and cells are addressed by logical index everywhere (messages,
//   LVN_COLUMNCLICK, LVN_GETDISPINFOW forwarded to the parent);
// - LVM_GETITEMW with LVIF_PARAM, LVM_FINDITEMW with LVFI_PARAM and the sort
//   callback see the owner's own item parameter, never the record;
// - notifications the list view raises on its own carry the record's address
//   in lParam: never read item parameters from them. So deleting all rows
//   raises no LVN_DELETEITEM per row (the control answers LVN_DELETEALLITEMS).
// - a list with LVS_OWNERDATA keeps no records: the owner holds the rows and
//   answers LVN_GETDISPINFOW for every shown cell (logical sub-item; the text
//   must outlive the call) and LVN_ODFINDITEMW; the owner's item parameter of a
//   row is its index (LVM_GETITEMW with LVIF_PARAM, the error-row predicate),
//   since the list view keeps none. LVM_SETITEMCOUNT is how the owner says its
//   rows changed (a refill, a new order): the tips go and the row under the
//   pointer is looked up afresh.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "listctrl/CellLayout.h"
#include "win/Message.h"

class CListCtrl;
class CLabelTipCtrl;
class CLabelEdit;
class CToolTipCtrl;

// Frees an owned LVCOLUMNW copy with its text.
struct ColumnCopyDeleter {
  void operator()(LVCOLUMNW* column) const noexcept;
};
// Frees an owned LVITEMW copy with its text (never the text-on-request marker).
struct ItemCopyDeleter {
  void operator()(LVITEMW* item) const noexcept;
};
using ColumnCopy = std::unique_ptr<LVCOLUMNW, ColumnCopyDeleter>;
using ItemCopy = std::unique_ptr<LVITEMW, ItemCopyDeleter>;

// The copy rules of the control: fields the mask does not name are zeroed,
// the text is duplicated (the marker LPSTR_TEXTCALLBACKW is kept as it is).
ColumnCopy MakeColumnCopy(const LVCOLUMNW& column);
ItemCopy MakeItemCopy(const LVITEMW& item);
// A new zero-terminated copy of text, or nullptr for nullptr; the marker stays the marker.
wchar_t* DuplicateText(const wchar_t* text);
// Frees what DuplicateText returned (nullptr and the marker are left alone).
void FreeText(wchar_t* text) noexcept;

class CListBase {
 public:
  struct COLUMN_DATA {
    bool bValid = true;
    bool bHideable = false;
    bool bVisible = true;
    int nSavedWidth = 0;
    // LVSCW_AUTOSIZE or LVSCW_AUTOSIZE_USEHEADER asked while hidden, done when shown; 0: none.
    int nPendingAutoSize = 0;
    int nOrder = 0;
    ColumnCopy pColumn;
  };
  struct ITEM_DATA {
    ITEM_DATA();
    ~ITEM_DATA();
    ITEM_DATA(const ITEM_DATA&) = delete;
    ITEM_DATA& operator=(const ITEM_DATA&) = delete;
    LPARAM lParam = 0;
    std::vector<ItemCopy> aSubItems;  // one slot per logical column; empty slot: nothing stored
  };

  CListBase();
  CListBase(const CListBase&) = delete;
  CListBase& operator=(const CListBase&) = delete;
  virtual ~CListBase();

  // --- The owner's calls, besides the list-view messages. Columns are logical.
  // The sort mark: 0 unsorted; c + 1 ascending by column c; -(c + 1) descending.
  // A header click turns it (the owner sorts on the LVN_COLUMNCLICK that follows).
  int GetSortColumn() const { return m_nSortColumn; }
  // Sets the mark and shows it in the header.
  void SetSortColumn(int nSortColumn);
  // From now on the header shows the sort mark: the version-6 header's own
  // arrows, or else the program's arrow bitmaps (resources 131 and 132).
  void ShowSortArrows();
  // The sorted column drawn in a shade of the background; returns the previous
  // setting (refused on a display of 256 colours or fewer).
  BOOL SetColorSortColumn(BOOL bOn);
  // Lines in the button-face colour at the column edges.
  void SetColumnSeparators(bool bOn);
  // The item's icons stay in the leftmost displayed column when the item column moves.
  void SetKeepIconLeft(bool bOn);
  // A right click on the header offers a menu of the columns; hideable ones can be
  // unchecked there (taken out of the list view, their texts kept) and checked again.
  void SetColumnMenu(bool bOn);
  void SetColumnHideable(int nColumn, bool bHideable);
  void ShowColumn(int nColumn, bool bShow);
  bool IsColumnShown(int nColumn) const;
  // Called after the user showed or hid a column from the column menu (not after ShowColumn).
  void SetColumnShownHandler(std::function<void(int nColumn, bool bShown)> onShown);
  // The owner's own choices at the end of the column menu, after a separator:
  // asked for each time the menu opens; `onChosen` gets the index of the one clicked.
  struct MenuChoice {
    std::wstring text;
    bool checked = false;
  };
  void SetColumnMenuChoices(std::function<std::vector<MenuChoice>()> choices, std::function<void(int)> onChosen);
  // Whether the row with the owner's item parameter `lParam` stands for something
  // that failed (drawn in red). The owner answers it: the list knows nothing of
  // what its rows stand for. Unset: no row is an error row.
  void SetErrorRowPredicate(std::function<bool(LPARAM)> isErrorRow);

  // Records alive in this process (tests count them across delete-all and destroy).
  static long LiveItemRecords();
  // Tests run the version-6 paths under a comctl32 that reports 5.81; 0 ends the override.
  static void OverrideComCtlVersion(int nVersion);

 protected:
  // --- Drawing and tip texts, in slot order; a derived class may replace them.
  virtual void DrawSmallIcon(HDC dc, LVITEMW* item, RECT* rect);
  virtual void DrawStateIcon(HDC dc, LVITEMW* item, RECT* rect);
  virtual void DrawSubItemText(HDC dc, LVITEMW* item, LVCOLUMNW* column, RECT* rect);
  virtual std::wstring GetToolTip(int nItem, int nSubItem, UINT nHitFlags, BOOL& bShowAsLabelTip);
  virtual std::wstring GetToolTip(int nItem);

  // Through the control: the interception sees the message again.
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  // The message being handled, unchanged, to the window's next procedure.
  virtual LRESULT PassOn(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) = 0;
  // The list view's own procedure, bypassing the interception.
  LRESULT ListOwn(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  HWND ListHwnd() const;
  HWND HeaderHwnd() const;

  // The window object attaches itself, and the control's own parts reach back into it.
  CListCtrl* m_pListCtrl = nullptr;
  // The list view class's own procedure, read from the window when it is attached.
  WNDPROC m_pfnListViewProc = nullptr;

 private:
  // The window object dispatches the list view's messages to the handlers below;
  // the tip and the editor are parts of this control.
  friend class CListCtrlEx;
  friend class CLabelTipCtrl;
  friend class CLabelEdit;
  // The one way tests reach state that nothing shows (tests/listctrl/ListTestAccess.h).
  friend class CListBaseTestAccess;

  // --- Sort arrows.
  void CreateSortArrows();
  void UpdateSortArrows();
  // After a system colour change: the arrows are made anew in the new grey, given to the header and shown.
  void RebuildSortArrows();

  // The handlers below take a message's typed arguments (win/Message.h for the
  // system's messages, listctrl/ListMessages.h for the list view's) and say
  // with win::Answer whether the list view's own handling runs too.

  // --- Column messages (logical indexes).
  win::Answer OnInsertColumn(int nColumn, const LVCOLUMNW* given);
  win::Answer OnDeleteColumn(int nColumn);
  win::Answer OnSetColumn(int nColumn, const LVCOLUMNW* given);
  win::Answer OnGetColumn(int nColumn, LVCOLUMNW* wanted);
  win::Answer OnGetColumnWidth(int nColumn);
  // One alignment for a column's header and its cells: the header item of a
  // visible column takes the justification of the column's format (the list
  // view may drop it, e.g. when only a header's text is set).
  void MatchHeaderJustification(int nColumn);
  win::Answer OnSetColumnWidth(int nColumn, int width);
  win::Answer OnGetColumnOrderArray(int count, int* order);
  win::Answer OnSetColumnOrderArray(int count, const int* order);
  win::Answer OnGetExtendedStyle();
  win::Answer OnSetExtendedStyle(DWORD mask, DWORD style);

  // --- Item messages.
  win::Answer OnInsertItem(const LVITEMW* given);
  win::Answer OnSetItem(const LVITEMW* given);
  win::Answer OnGetItem(LVITEMW* wanted);
  win::Answer OnSetItemText(int nItem, const LVITEMW* given);
  win::Answer OnGetItemText(int nItem, LVITEMW* wanted);
  win::Answer OnDeleteItem(int nItem);
  win::Answer OnDeleteAllItems();
  win::Answer OnSetItemCount(int count, DWORD flags);
  win::Answer OnFindItem(int start, const LVFINDINFOW* find);
  // Reflected notifications: HandledAlsoDefault lets the parent see it afterwards.
  win::Answer OnGetDispInfo(NMLVDISPINFOW* info);
  win::Answer OnODCacheHint(NMLVCACHEHINT* hint);
  win::Answer OnDestroy();

  // --- Sorting messages.
  win::Answer OnSortItems(LPARAM sortParam, PFNLVCOMPARE compare);
  win::Answer OnColumnClick(NMLISTVIEW* info);
  win::Answer OnSetImageList(int which, HIMAGELIST images);

  // --- Drawing and geometry.
  void DrawItem(const DRAWITEMSTRUCT* draw);
  LRESULT OnCustomDraw(NMLVCUSTOMDRAW* draw);
  win::Answer OnEraseBkgnd(HDC dc);
  // `dc`: the device context a WM_PAINT may carry (printing into a bitmap); null for the screen.
  win::Answer OnPaint(HDC dc);
  win::Answer OnHScroll(UINT code, int position, HWND scrollBar);
  win::Answer OnSysColorChange();
  win::Answer OnSetBkColor(COLORREF colour);
  win::Answer OnSetBkImage(const LVBKIMAGEW* image);
  win::Answer OnGetItemRect(int nItem, RECT* rect);
  win::Answer OnGetSubItemRect(int nItem, RECT* rect);
  // The three codes of LVM_GETSUBITEMRECT for a visible logical column.
  bool SubItemBounds(int nItem, int nReal, RECT& result) const;
  bool SubItemIcon(int nItem, int nLogical, RECT& result) const;
  bool SubItemLabel(int nItem, int nLogical, RECT& result) const;
  // The item column (real 0) is displayed elsewhere than leftmost while its icons stay left.
  bool IsItemColumnShownElsewhere(int nReal) const;
  // A row's cell in the leftmost displayed column.
  bool LeftmostCellBounds(int nItem, RECT& bounds) const;
  win::Answer OnHitTest(LVHITTESTINFO* info);
  win::Answer OnSubItemHitTest(LVHITTESTINFO* info);
  win::Answer HitTest(LVHITTESTINFO* info, bool subItemHitTest);
  bool GetLabelTextRect(int nItem, int nSubItem, RECT& rect);
  bool GetStateIconRect(int nItem, RECT& rect);
  void EraseRect(const RECT& rect, HDC dc);

  // --- Focus, mouse, keyboard, tips, header, column menu, label editing.
  void PreSubclassWindow();
  win::Answer OnSetFocus(HWND other);
  win::Answer OnKillFocus(HWND other);
  win::Answer OnMouseMove(UINT keys, POINT point);
  win::Answer OnMouseLeave();
  win::Answer OnMouseWheel(UINT keys, int delta, POINT screen);
  win::Answer OnLButtonDown(UINT keys, POINT point);
  win::Answer OnLButtonUp(UINT keys, POINT point);
  win::Answer OnLButtonDblClk(UINT keys, POINT point);
  // Keys: Handled when the list view must not see the key.
  win::Answer OnKeyDown(UINT key, UINT repeat, UINT flags);
  win::Answer OnKeyUp(UINT key, UINT repeat, UINT flags);
  win::Answer OnContextMenu(HWND window, POINT screen);
  // The column menu's choice.
  win::Answer OnCommand(int id, UINT code, HWND control);
  // The header's notifications to the list.
  win::Answer OnHeaderNotify(NMHDR& header);
  win::Answer OnBeginLabelEdit(NMLVDISPINFOW* info);
  win::Answer OnEndLabelEdit(NMLVDISPINFOW* info);
  win::Answer OnCancelEditLabel();
  // The item column (real column 0) is not the leftmost displayed one.
  bool IsItemColumnMoved() const;

  // --- Index mappings (count only valid, visible columns).
  int IndexToReal(int nLogical) const;
  int RealToIndex(int nReal) const;
  int OrderToReal(int nLogicalOrder) const;
  int RealToOrder(int nRealOrder) const;
  int GetLogicalColumnCount() const { return static_cast<int>(m_aColumnData.size()); }
  // The record of a real item (the list view's own LVM_GETITEMW for LVIF_PARAM); nullptr on failure.
  ITEM_DATA* GetItemRecord(int nItem) const;
  // The owner's item parameter of a row (what LVM_GETITEMW with LVIF_PARAM answers the owner).
  LPARAM OwnerParam(int nItem) const;

  // The hover cell is reset and the cursor moved onto itself, so that the
  // list view and the tips see a fresh mouse move over changed contents.
  // The move itself is posted (MouseRefreshMessage) so that a batch of changes
  // ends in one move, and made only while the cursor is over the list.
  void RefreshMousePosition();
  void ResetHoverCell();
  static UINT MouseRefreshMessage();
  void MoveMouseOntoItself();

  // Frees every item record without a message that notifies anyone; the list
  // view's items keep the old addresses as plain numbers (for a control object
  // that goes before its window).
  void FreeItemRecordsQuietly();

  DWORD ListStyle() const;
  bool IsSelfSorting() const;
  bool IsOwnerData() const;

  // Drawing and geometry helpers (ListBaseDraw.cpp, ListBaseGeometry.cpp).
  // The header index (real column) displayed leftmost.
  int LeftmostRealColumn() const;
  int HorizontalScroll() const;
  // A column format's justification as the row geometry takes it.
  static listctrl::Align AlignOf(int nFormat);
  // The logical column the list is sorted by, when it is visible; -1 otherwise.
  int VisibleSortColumn() const;
  // A cell read from the list view itself (real sub-item) with its text in `text`.
  bool ReadCellForDrawing(int nItem, int nRealSubItem, LVITEMW& item, std::wstring& text) const;
  // A cell's text through the control (logical sub-item).
  std::wstring CellText(int nItem, int nSubItem) const;
  // The colours and marks of an owner-drawn row, from its state and the list's.
  struct RowStyle {
    bool fullRow = false;
    bool highlight = false;    // drawn selected
    bool drawFocus = false;    // the focus rectangle goes round it
    bool underline = false;    // hot tracking underlines it
    COLORREF brush = 0;        // the highlight's fill
    COLORREF highlightText = 0;
    COLORREF cellText = 0;     // text of a cell that is not highlighted
  };
  RowStyle MakeRowStyle(int nItem, UINT state, bool errorRow) const;
  // The item's icon in the item column (nLogical 0) or a sub-item's own image.
  void DrawCellIcon(HDC dc, int nItem, int nLogical, const LVITEMW& item);
  // Custom draw after the list view painted a cell / an item.
  void PostPaintCell(NMLVCUSTOMDRAW* draw);
  void TrackSelectedItem(int nItem);

  static int CALLBACK CompareTrampoline(LPARAM record1, LPARAM record2, LPARAM base);
  // Interaction helpers.
  void UpdateHotItem(const LVHITTESTINFO& hit);
  void EndHotTracking();
  void GiveCheckStateFrom(int nItem, bool bToAllSelected);
  bool ClickCheckBox(POINT point, LVHITTESTINFO& hit);
  void SizeColumnsToTexts();
  int WidestItemText(int nLogicalColumn) const;
  void UpdateTips(const LVHITTESTINFO& hit, UINT keys, POINT point);
  // The mouse is over the label tip shown for the cell under it.
  bool MouseRestsOnLabelTip(const LVHITTESTINFO& hit) const;
  // The whole text of the cell under the mouse when its label cuts it; empty otherwise.
  std::wstring LabelTipText(const LVHITTESTINFO& hit, const RECT& label) const;
  void ShowLabelTip(int nSubItem, const RECT& label);
  void ShowInfoTip(const MSG& current);
  void HideLabelTip();
  // Rows went: a tip shown for one of them goes too, and the next mouse move
  // decides afresh (even with the pointer resting on the label tip).
  void HideTips();
  static void ComputeProcessValues();

  // --- Process-wide values, computed on the first construction.
  static WORD s_nWinVersion;
  static int s_nComCtlVersion;  // 1: older than version 6; 2: version 6 or later

  // --- State, in declaration order.
  int m_nIconGap = 4;
  bool m_bMouseActive = false;
  bool m_bTrackingMouse = false;
  bool m_bTipsTopmost = false;
  bool m_bCheckTopmost = false;
  std::vector<std::unique_ptr<COLUMN_DATA>> m_aColumnData;
  int m_nColumnMenu = 0;  // non-zero: the header offers the column menu
  BOOL m_bColumnSeparators = FALSE;
  BOOL m_bShowSortArrow = FALSE;
  BOOL m_bColorSortColumn = FALSE;
  COLORREF m_crSavedBkColor = 0;
  bool m_bSavedBkColor = false;
  bool m_bBkImage = false;
  HIMAGELIST m_imglstSortArrows = nullptr;
  HBITMAP m_bmpSortUp = nullptr;
  HBITMAP m_bmpSortDown = nullptr;
  int m_nSortUpImage = -1;
  int m_nSortDownImage = -1;
  COLORREF m_crSortColumn = 0;
  int m_nSortColumn = 0;  // 0 unsorted; c + 1 ascending by logical c; -(c + 1) descending
  int m_nFirstColumnFormat = 0;
  BOOL m_bKeepIconLeft = FALSE;
  bool m_bCtrlDown = false;
  bool m_bIconGapKnown = false;
  bool m_bBkColorSet = false;
  DWORD m_dwExtendedStyle = 0;
  int m_nHotItem = -1;
  COLORREF m_crHotText = 0;
  HCURSOR m_hCursor = nullptr;
  HCURSOR m_hArrowCursor = nullptr;
  HCURSOR m_hHandCursor = nullptr;
  PFNLVCOMPARE m_pfnCompare = nullptr;
  LPARAM m_lParamSort = 0;
  std::list<int> m_lstSelectedItems;
  int m_nCacheFrom = 0x7FFFFFFF;
  int m_nCacheTo = 0;
  bool m_bInRectQuery = false;
  bool m_bNotSorting = true;
  std::unique_ptr<CToolTipCtrl> m_pToolTip;
  std::unique_ptr<CLabelTipCtrl> m_pLabelTip;
  std::wstring m_strToolTip;
  std::wstring m_strLabelTip;
  bool m_bInfoTips = false;
  bool m_bLabelTips = false;
  BOOL m_bShowLabelTip = FALSE;
  std::unique_ptr<CLabelEdit> m_pLabelEdit;
  std::wstring m_strEditText;
  int m_nEditItem = -1;
  bool m_bEditCancelled = false;
  bool m_bInEndLabelEdit = false;
  bool m_bInGetDispInfo = false;
  int m_nHoverItem = -1;
  int m_nHoverSubItem = -1;
  int m_nHoverFlags = 0;
  std::function<bool(LPARAM)> m_fnIsErrorRow;
  std::function<void(int, bool)> m_fnColumnShown;
  std::function<std::vector<MenuChoice>()> m_fnMenuChoices;
  std::function<void(int)> m_fnMenuChoiceChosen;
  // A MouseRefreshMessage is on its way to the list.
  bool m_bMouseRefreshPending = false;
};
