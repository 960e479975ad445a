// The extended list control's implementation, without a window of its own:
// logical columns over the list view's real ones, per-item records that hold
// the owner's parameter and every cell text (the list view holds only the
// text-on-request marker), sort state and header marks, owner-drawn rows,
// hit testing, focus, hover tracking, tips and label editing.
//
// CListCtrlEx forwards the intercepted list-view messages here. Two ways
// lead back to the list view, and each step below says which it takes:
//   Send(...)    through the control, so the interception sees it again;
//   ListOwn(...) the list view's own procedure, bypassing the interception.
//
// Contract for the owner (the main dialog):
// - columns and cells are addressed by logical index everywhere (messages,
//   LVN_COLUMNCLICK, LVN_GETDISPINFOW forwarded to the parent);
// - LVM_GETITEMW with LVIF_PARAM, LVM_FINDITEMW with LVFI_PARAM and the sort
//   callback see the owner's own item parameter, never the record;
// - notifications the list view raises on its own carry the record's address
//   in lParam: never read item parameters from them.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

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

  // --- Virtual drawing and tip texts, in slot order; a derived class may replace them.
  virtual void DrawSmallIcon(HDC dc, LVITEMW* item, RECT* rect);
  virtual void DrawStateIcon(HDC dc, LVITEMW* item, RECT* rect);
  virtual void DrawSubItemText(HDC dc, LVITEMW* item, LVCOLUMNW* column, RECT* rect);
  virtual std::wstring GetToolTip(int nItem, int nSubItem, UINT nHitFlags, BOOL& bShowAsLabelTip);
  virtual std::wstring GetToolTip(int nItem);

  // --- Sorting support (the owner calls these directly).
  void CreateSortArrows();
  void UpdateSortArrows();
  // After a system colour change: the arrows are made anew in the new grey, given to the header and shown.
  void RebuildSortArrows();
  BOOL SetColorSortColumn(BOOL bOn);

  // --- Column messages (logical indexes).
  LRESULT OnInsertColumn(WPARAM wParam, LPARAM lParam);
  LRESULT OnDeleteColumn(WPARAM wParam);
  LRESULT OnSetColumn(WPARAM wParam, LPARAM lParam);
  LRESULT OnGetColumn(WPARAM wParam, LPARAM lParam);
  LRESULT OnGetColumnWidth(WPARAM wParam);
  LRESULT OnSetColumnWidth(WPARAM wParam, LPARAM lParam);
  LRESULT OnGetColumnOrderArray(WPARAM wParam, LPARAM lParam);
  LRESULT OnSetColumnOrderArray(WPARAM wParam, LPARAM lParam);
  LRESULT OnGetExtendedStyle();
  LRESULT OnSetExtendedStyle(WPARAM wParam, LPARAM lParam);

  // --- Item messages.
  LRESULT OnInsertItem(LPARAM lParam);
  LRESULT OnSetItem(LPARAM lParam);
  LRESULT OnGetItem(LPARAM lParam);
  LRESULT OnSetItemText(WPARAM wParam, LPARAM lParam);
  LRESULT OnGetItemText(WPARAM wParam, LPARAM lParam);
  LRESULT OnDeleteItem(WPARAM wParam);
  LRESULT OnDeleteAllItems();
  LRESULT OnFindItem(WPARAM wParam, LPARAM lParam);
  // Reflected notifications: true when the parent must not see it afterwards.
  bool OnGetDispInfo(NMLVDISPINFOW* info);
  void OnODCacheHint(NMLVCACHEHINT* hint);
  void OnDestroy();

  // --- Sorting messages.
  LRESULT OnSortItems(WPARAM wParam, LPARAM lParam);
  void OnColumnClick(NMLISTVIEW* info, LRESULT& result);
  LRESULT OnSetImageList(WPARAM wParam, LPARAM lParam);

  // --- Drawing and geometry.
  void DrawItem(const DRAWITEMSTRUCT* draw);
  LRESULT OnCustomDraw(NMLVCUSTOMDRAW* draw);
  LRESULT OnEraseBkgnd(HDC dc);
  // `dc`: the device context a WM_PAINT may carry (printing into a bitmap); null for the screen.
  void OnPaint(HDC dc);
  void OnHScroll(WPARAM wParam, LPARAM lParam);
  void OnSysColorChange();
  LRESULT OnSetBkColor(LPARAM lParam);
  LRESULT OnSetBkImage(LPARAM lParam);
  LRESULT OnGetItemRect(WPARAM wParam, LPARAM lParam);
  LRESULT OnGetSubItemRect(WPARAM wParam, LPARAM lParam);
  LRESULT OnHitTest(LPARAM lParam, bool subItemHitTest);
  bool GetLabelTextRect(int nItem, int nSubItem, RECT& rect);
  bool GetStateIconRect(int nItem, RECT& rect);
  void EraseRect(const RECT& rect, HDC dc);

  // --- Focus, mouse, keyboard, tips, header, column menu, label editing.
  void PreSubclassWindow();
  void OnSetFocus(WPARAM wParam);
  void OnKillFocus(WPARAM wParam);
  void OnMouseMove(WPARAM wParam, LPARAM lParam);
  void OnMouseLeave();
  LRESULT OnMouseWheel(WPARAM wParam, LPARAM lParam);
  void OnLButtonDown(WPARAM wParam, LPARAM lParam);
  void OnLButtonUp(WPARAM wParam, LPARAM lParam);
  void OnLButtonDblClk(WPARAM wParam, LPARAM lParam);
  // Keys: true when the list view must not see the key.
  bool OnKeyDown(WPARAM wParam, LPARAM lParam);
  bool OnKeyUp(WPARAM wParam, LPARAM lParam);
  void OnContextMenu(HWND window, POINT point);
  bool OnCommand(WPARAM wParam, LPARAM lParam);
  bool OnHeaderNotify(NMHDR* header, LRESULT& result);
  void OnBeginLabelEdit(NMLVDISPINFOW* info);
  LRESULT OnEndLabelEdit(NMLVDISPINFOW* info);
  LRESULT OnCancelEditLabel();
  void ShowColumn(int nColumn, bool bShow);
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

  // Records alive in this process (tests count them across delete-all and destroy).
  static long LiveItemRecords();

  // --- Process-wide values, computed on the first construction.
  static WORD s_nWinVersion;
  static int s_nComCtlVersion;  // 1: older than version 6; 2: version 6 or later
  // Tests run the version-6 paths under a comctl32 that reports 5.81; 0 ends the override.
  static void OverrideComCtlVersion(int nVersion);

  // --- State, in declaration order.
  int m_nIconGap = 4;
  CListCtrl* m_pListCtrl = nullptr;
  bool m_bMouseActive = false;
  bool m_bTrackingMouse = false;
  bool m_bTipsTopmost = false;
  bool m_bCheckTopmost = false;
  std::vector<std::unique_ptr<COLUMN_DATA>> m_aColumnData;
  int m_nColumnMenu = 0;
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

  // Whether the row whose first-column text is the argument stands for a
  // folder that could not be read (drawn in red). The owner answers it: the
  // list knows nothing of folder trees. Unset: no row is an error row.
  std::function<bool(const std::wstring&)> m_fnIsErrorRow;

  // The list view class's own procedure, read from the window when it is attached.
  WNDPROC m_pfnListViewProc = nullptr;
  // A MouseRefreshMessage is on its way to the list.
  bool m_bMouseRefreshPending = false;

 protected:
  // Through the control: the interception sees the message again.
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  // The list view's own procedure, bypassing the interception.
  LRESULT ListOwn(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  HWND ListHwnd() const;
  HWND HeaderHwnd() const;
  DWORD ListStyle() const;
  bool IsSelfSorting() const;
  bool IsOwnerData() const;

  // Drawing and geometry helpers (ListBaseDraw.cpp, ListBaseGeometry.cpp).
  // The header index (real column) displayed leftmost.
  int LeftmostRealColumn() const;
  int HorizontalScroll() const;
  // The logical column the list is sorted by, when it is visible; -1 otherwise.
  int VisibleSortColumn() const;
  // A cell read from the list view itself (real sub-item) with its text in `text`.
  bool ReadCellForDrawing(int nItem, int nRealSubItem, LVITEMW& item, std::vector<wchar_t>& text) const;
  // A cell's text through the control (logical sub-item).
  std::wstring CellText(int nItem, int nSubItem) const;
  // Custom draw after the list view painted a cell / an item.
  void PostPaintCell(NMLVCUSTOMDRAW* draw);
  void TrackSelectedItem(int nItem);

 private:
  static int CALLBACK CompareTrampoline(LPARAM record1, LPARAM record2, LPARAM base);
  // Interaction helpers.
  void UpdateHotItem(const LVHITTESTINFO& hit);
  void EndHotTracking();
  void GiveCheckStateFrom(int nItem, bool bToAllSelected);
  bool ClickCheckBox(LPARAM lParam, LVHITTESTINFO& hit);
  void SizeColumnsToTexts();
  int WidestItemText(int nLogicalColumn) const;
  void UpdateTips(const LVHITTESTINFO& hit, WPARAM wParam, LPARAM lParam);
  void HideLabelTip();
  static void ComputeProcessValues();
};
