// Owner-drawn rows, custom draw, the background, the sorted-column band and separator lines.
#include "listctrl/ListBase.h"

#include <algorithm>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "win/GrowingText.h"
#include "win/Handles.h"

using win::Answer;

namespace {

// Paints the list view's rows and what lies around them. DrawItem reads a row's cells through
// ReadCellForDrawing, lets MakeRowStyle settle the colours, has LayoutRowCells place the cells,
// then draws background, state icon, icon and text from left to right. OnCustomDraw serves the
// rows the list view draws itself: PostPaintCell repairs the icon strip afterwards and
// TrackSelectedItem repaints rows that lost their selection. Erasing goes through WM_ERASEBKGND,
// so OnEraseBkgnd also supplies the sorted-column band behind a cell. Real column numbers are the
// list view's own and go with ListOwn; logical ones go with Send, and RealToIndex and IndexToReal
// convert between them.
constexpr COLORREF kErrorText = RGB(255, 0, 0);
// A cell's text is placed in its text box but clipped by the caller (DrawItem: at the cell).
constexpr UINT kTextFlags = DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS | DT_VCENTER | DT_NOCLIP;
constexpr DWORD kDoubleBuffer = 0x00010000;  // LVS_EX_DOUBLEBUFFER

int Width(const RECT& rect) { return rect.right - rect.left; }
listctrl::Rect ToRect(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }
RECT ToRECT(const listctrl::Rect& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

// A displayed column of the row being drawn, with its cell as the list view holds it.
struct DrawnCell {
  int real = 0;
  // Stays -1 when the real column has no logical one; such a cell must not be used to index the
  // column data.
  int logical = -1;
  LVCOLUMNW column{};
  LVITEMW item{};
  // Owns the characters that item.pszText points at, except for real column 0, whose text stays in
  // DrawItem's itemText.
  std::wstring text;
};
int Height(const RECT& rect) { return rect.bottom - rect.top; }

// LVM_GETITEMRECT and LVM_GETSUBITEMRECT take their input in the rectangle they later fill: the
// code in left, the sub-item in top. The rectangle must therefore be built anew before each query.
RECT RectQuery(int code, int subItem) {
  RECT rect{};
  rect.left = code;
  rect.top = subItem;
  return rect;
}

void FillSolid(HDC dc, const RECT& rect, COLORREF colour) {
  // The brush is declared before the selection, so on leaving, the selection ends first and the
  // brush is not deleted while the device context still uses it.
  CScopedBrush brush(CreateSolidBrush(colour));
  CSelectObject select(dc, brush.Get());
  PatBlt(dc, rect.left, rect.top, Width(rect), Height(rect), PATCOPY);
}

// The sorted-column colour: a shade off the background, lighter on dark
// channels and darker on a background that is nearly white.
COLORREF SortColumnColour(COLORREF background) {
  int red = GetRValue(background);
  int green = GetGValue(background);
  int blue = GetBValue(background);
  // A nearly white background has no room to get lighter, so it is darkened by 8: white (255, 255,
  // 255) becomes (247, 247, 247).
  if (red > 240 && green > 240 && blue > 240) return RGB(red - 8, green - 8, blue - 8);
  // Adds a tenth: 200 becomes 220. The limit keeps the sum within a byte, since 231 + 23 is 254
  // while 233 + 23 would already be 256.
  auto lift = [](int channel) { return channel > 231 ? 255 : channel + channel / 10; };
  return RGB(lift(red), lift(green), lift(blue));
}

// Draws image `index` of `images` at the rectangle's top-left corner, clipped to the rectangle.
void DrawImage(HDC dc, HIMAGELIST images, int index, const RECT& rect, int y, UINT style) {
  IMAGEINFO info{};
  if (!ImageList_GetImageInfo(images, index, &info)) return;
  IMAGELISTDRAWPARAMS params{};
  params.cbSize = sizeof(params);
  params.himl = images;
  params.i = index;
  params.hdcDst = dc;
  params.x = rect.left;
  params.y = y;
  // The part drawn is the smaller of the image and the rectangle plus one pixel: a 16 pixel image
  // in a rectangle 10 wide is cut to 11.
  params.cx = std::min(Width(info.rcImage), Width(rect) + 1);
  params.cy = std::min(Height(info.rcImage), Height(rect) + 1);
  // CLR_NONE leaves the background showing through the image's masked pixels, so the highlight or
  // band must already be painted.
  params.rgbBk = CLR_NONE;
  params.rgbFg = CLR_DEFAULT;
  params.fStyle = style;
  params.dwRop = SRCCOPY;
  // With both sizes at zero the image list would draw the whole image, so a rectangle squeezed to
  // nothing has to be stopped here.
  if (params.cx > 0 && params.cy > 0) ImageList_DrawIndirect(&params);
}

// Restores a device context's clipping region when it goes.
class CClipGuard {
 public:
  explicit CClipGuard(HDC dc) : m_hDC(dc), m_region(CreateRectRgn(0, 0, 0, 0)) {
    // GetClipRgn copies into a region that already exists, hence the empty one made above. It
    // answers 1 only if a clipping region was set; 0 means there was none.
    m_bHadClip = m_region && GetClipRgn(dc, m_region.Get()) == 1;
  }
  // Selecting a null region removes clipping altogether, which is the right state to return to
  // when there was none before. SelectClipRgn works on a copy, so m_region can be deleted
  // afterwards.
  ~CClipGuard() { SelectClipRgn(m_hDC, m_bHadClip ? m_region.Get() : nullptr); }
  CClipGuard(const CClipGuard&) = delete;
  CClipGuard& operator=(const CClipGuard&) = delete;

 private:
  HDC m_hDC;
  CScopedRegion m_region;
  bool m_bHadClip = false;
};

}  // namespace

// Reads one cell, in real columns, with text of any length. On success item.pszText points into
// text, so the caller must keep that string alive and unmoved while it uses item. On failure text
// is left as it was.
bool CListBase::ReadCellForDrawing(int nItem, int nRealSubItem, LVITEMW& item, std::wstring& text) const {
  std::optional<std::wstring> read = ReadGrowingText([&](wchar_t* buffer, size_t size) {
    // The callback can run again with a larger buffer, and the previous answer has overwritten the
    // structure, so it is filled from scratch each time.
    item = LVITEMW{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
    item.stateMask = static_cast<UINT>(-1);
    item.iItem = nItem;
    item.iSubItem = nRealSubItem;
    item.pszText = buffer;
    item.cchTextMax = static_cast<int>(size);
    if (!ListOwn(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return false;
    if (item.pszText != buffer) {
      // The answer points at text elsewhere (the control's own text on request).
      const wchar_t* elsewhere = item.pszText != nullptr && item.pszText != LPSTR_TEXTCALLBACKW ? item.pszText : L"";
      // At most size - 1 characters are copied, which leaves room for the terminator written
      // below.
      const size_t length = wcsnlen(elsewhere, size - 1);
      std::copy_n(elsewhere, length, buffer);
      buffer[length] = L'\0';
    }
    return true;
  }, 128);
  if (!read) return false;
  text = std::move(*read);
  // The pointer still refers to the buffer used for reading; it is turned to the string that now
  // owns the text.
  item.pszText = text.data();
  return true;
}

// Draws one row in three passes: read the cells in display order, lay them out together, then
// paint them. Full-row selection paints a single highlight before the cells; without it the
// highlight covers just the fitted text of the item column.
void CListBase::DrawItem(const DRAWITEMSTRUCT* draw) {
  if (draw == nullptr) return;
  const int nItem = static_cast<int>(draw->itemID);
  HDC dc = draw->hDC;

  LVITEMW item{};
  std::wstring itemText;
  // The item's own state decides the style of the whole row, so nothing is drawn when it can't be
  // read.
  if (!ReadCellForDrawing(nItem, 0, item, itemText)) return;
  const bool errorRow = m_fnIsErrorRow && m_fnIsErrorRow(OwnerParam(nItem));
  const RowStyle style = MakeRowStyle(nItem, item.state, errorRow);

  CScopedFont underlinedFont;
  CSelectObject selectFont;
  if (style.underline) {
    LOGFONTW font{};
    auto listFont = reinterpret_cast<HFONT>(Send(WM_GETFONT));
    // A null answer to WM_GETFONT means the window uses the system default, so a stock font
    // supplies the description to copy. If no underlined font can be made, the row is drawn in the
    // font already selected.
    if (GetObjectW(listFont != nullptr ? listFont : GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font) != 0) {
      font.lfUnderline = TRUE;
      underlinedFont.Attach(CreateFontIndirectW(&font));
      // With full-row selection the font stays selected for the whole row; otherwise it is
      // selected again for the item column alone, inside the cell loop.
      if (underlinedFont && style.fullRow) selectFont = CSelectObject(dc, underlinedFont.Get());
    }
  }

  RECT bounds = RectQuery(LVIR_BOUNDS, 0);
  RECT label = RectQuery(LVIR_LABEL, 0);
  // Each query has a fallback, so the layout gets usable rectangles: the bounds fall back to the
  // row given by the system and the label falls back to the bounds.
  if (!Send(LVM_GETITEMRECT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&bounds))) bounds = draw->rcItem;
  if (!Send(LVM_GETITEMRECT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&label))) label = bounds;
  const listctrl::RowFrame frame{ToRect(bounds), ToRect(label), HorizontalScroll(), m_bKeepIconLeft != FALSE};

  // The cells in display order, each read from the list view.
  std::vector<DrawnCell> cells;
  std::vector<listctrl::ColumnSlot> slots;
  HWND header = HeaderHwnd();
  // No column count is asked for. Past the last column the header returns the order number itself,
  // which is no column, so LVM_GETCOLUMNW fails and ends the loop.
  for (int i = 0; header != nullptr; ++i) {
    DrawnCell cell;
    cell.real = static_cast<int>(SendMessageW(header, HDM_ORDERTOINDEX, static_cast<WPARAM>(i), 0));
    cell.column.mask = LVCF_FMT | LVCF_WIDTH;
    if (!ListOwn(LVM_GETCOLUMNW, static_cast<WPARAM>(cell.real), reinterpret_cast<LPARAM>(&cell.column))) break;
    cell.logical = RealToIndex(cell.real);
    if (cell.real == 0) {
      // The item was read above, and its text pointer leads to itemText, which outlives the cells.
      cell.item = item;
    } else if (!ReadCellForDrawing(nItem, cell.real, cell.item, cell.text)) {
      // A cell that can't be read is kept as an empty one, so its place is still laid out and its
      // background still erased.
      cell.item = LVITEMW{};
    }
    // The icon width starts at 0 and is filled in below only for a sub-item that shows an image of
    // its own.
    listctrl::ColumnSlot slot{cell.real, cell.column.cx, 0};
    const bool mayHaveOwnImage = (m_dwExtendedStyle & LVS_EX_SUBITEMIMAGES) != 0 && !m_bKeepIconLeft && cell.real > 0;
    if (mayHaveOwnImage && cell.item.iImage != 0) {
      RECT icon = RectQuery(LVIR_ICON, cell.logical);
      if (Send(LVM_GETSUBITEMRECT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&icon))) slot.subItemIconWidth = Width(icon);
    }
    cells.push_back(std::move(cell));
    slots.push_back(slot);
  }
  // Texts read before: a cell's pointer follows its own text once the cells stay put.
  for (DrawnCell& cell : cells) {
    // Moving a short string moves its characters too, so pointers taken before the vector stopped
    // growing could be stale. Real column 0 is skipped because its own text member is empty.
    if (cell.real != 0) cell.item.pszText = cell.text.data();
  }
  const std::vector<listctrl::CellPlace> places = listctrl::LayoutRowCells(frame, slots);

  RECT highlightRect = bounds;
  // Tells the cell loop that the row already has its background and colours; erasing a cell then
  // would wipe out the highlight.
  bool painted = false;
  if (style.fullRow) {
    const int leftmostReal = LeftmostRealColumn();
    const bool leftmostDrawsItem = leftmostReal == 0 || m_bKeepIconLeft;
    // The leftmost column's width matters to the highlight only when that column draws the item;
    // otherwise 0 is passed along with the false flag.
    const int leftmostWidth = leftmostDrawsItem ? static_cast<int>(ListOwn(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(leftmostReal))) : 0;
    highlightRect = ToRECT(listctrl::FullRowHighlight(frame, leftmostDrawsItem, leftmostWidth));
    if (style.highlight) {
      // The highlight may begin to the right of the row's left edge, and the part before it still
      // needs its normal background.
      if (highlightRect.left > bounds.left) EraseRect({bounds.left, bounds.top, highlightRect.left, bounds.bottom}, dc);
      FillSolid(dc, highlightRect, style.brush);
      SetBkColor(dc, style.brush);
      SetTextColor(dc, style.highlightText);
      painted = true;
    }
  }

  const COLORREF background = static_cast<COLORREF>(ListOwn(LVM_GETBKCOLOR));
  const int sortColumn = VisibleSortColumn();
  for (size_t i = 0; i < cells.size(); ++i) {
    DrawnCell& cell = cells[i];
    const listctrl::CellPlace& place = places[i];
    const RECT cellRect = ToRECT(place.cell);
    RECT textRect = ToRECT(place.text);

    auto setCellColours = [&] {
      // The test for logical >= 0 is needed because -1 stands both for a cell with no logical
      // column and for no visible sort column; without it the two would match and the cell would
      // get the band's colour.
      SetBkColor(dc, m_bColorSortColumn && cell.logical >= 0 && cell.logical == sortColumn ? m_crSortColumn : background);
      SetTextColor(dc, style.cellText);
    };
    if (style.fullRow) {
      if (!painted) {
        // A full-row item without a highlight is erased cell by cell, each with its own text
        // background.
        EraseRect(cellRect, dc);
        setCellColours();
      }
    } else if (place.itemColumn && (style.highlight || style.drawFocus)) {
      // The highlight covers only the text of the item column.
      RECT extent{};
      // GetLabelTextRect indexes the column data, so a cell without a logical column takes the
      // layout's text box instead.
      if (cell.logical < 0 || !GetLabelTextRect(nItem, cell.logical, extent)) extent = textRect;
      const int format = m_bKeepIconLeft && i > 0 ? cell.column.fmt : m_nFirstColumnFormat;
      const RECT area = ToRECT(listctrl::FitToText(ToRect(label), Width(extent), AlignOf(format)));
      // The box around the text can be narrower than the cell. Both sides are erased, so that a
      // wider highlight from an earlier drawing does not remain there.
      if (area.left > cellRect.left) EraseRect({cellRect.left, cellRect.top, area.left, cellRect.bottom}, dc);
      if (area.right < cellRect.right) EraseRect({area.right, cellRect.top, cellRect.right, cellRect.bottom}, dc);
      // The focus rectangle drawn at the end follows this box rather than the whole row.
      highlightRect = area;
      if (style.highlight) {
        FillSolid(dc, area, style.brush);
        SetBkColor(dc, style.brush);
        SetTextColor(dc, style.highlightText);
      } else {
        // Reached when the row has the focus but no highlight: the box gets plain background and
        // colours, and only the focus rectangle will mark it.
        EraseRect(area, dc);
        setCellColours();
      }
    } else {
      EraseRect(cellRect, dc);
      setCellColours();
    }

    // Without full-row selection the underlined font belongs to the item column only.
    CSelectObject cellFont;
    if (underlinedFont && !style.fullRow && place.itemColumn) cellFont = CSelectObject(dc, underlinedFont.Get());
    if (place.itemColumn) {
      RECT stateRect{};
      if (GetStateIconRect(nItem, stateRect)) DrawStateIcon(dc, &item, &stateRect);
    }
    const bool ownImage = (m_dwExtendedStyle & LVS_EX_SUBITEMIMAGES) != 0 && !m_bKeepIconLeft && !place.itemColumn && cell.item.iImage > 0;
    if (place.itemColumn || ownImage) DrawCellIcon(dc, nItem, place.itemColumn ? 0 : cell.logical, item);

    // The cells were read by real column; from here on the structures carry the logical number
    // into the text drawing.
    cell.item.iSubItem = cell.logical;
    cell.column.iSubItem = cell.logical;
    // The text is placed in its box, inside the cell's insets, but the last
    // glyph's ink may reach a pixel or two past its advance: clipping at the
    // box would cut it, so the cell's edges clip instead.
    CClipGuard keepClip(dc);
    // Clipping can only shrink by intersection. Were the guard not to restore it at the end of
    // each turn, the next cell would be intersected with this one and come out empty.
    IntersectClipRect(dc, cellRect.left, cellRect.top, cellRect.right, cellRect.bottom);
    DrawSubItemText(dc, &cell.item, &cell.column, &textRect);
  }

  // The earlier font goes back first, because GDI does not delete a font that is still selected
  // into a device context.
  selectFont.Restore();
  underlinedFont.Attach(nullptr);

  if (style.drawFocus) {
    // The text colour is still that of the last cell drawn, possibly the highlight's or the error
    // red, so it is set again before the focus rectangle.
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    DrawFocusRect(dc, &highlightRect);
  }
}

// Derives the row's flags and colours from its state, the focus and the extended styles. Example:
// a selected row in a list without focus is highlighted only under LVS_SHOWSELALWAYS, then in
// button-face grey with normal text.
CListBase::RowStyle CListBase::MakeRowStyle(int nItem, UINT state, bool errorRow) const {
  RowStyle style;
  const bool selected = (state & LVIS_SELECTED) != 0;
  const bool listHasFocus = GetFocus() == ListHwnd();
  const bool selectedWithFocus = selected && listHasFocus;
  const bool selectedAlways = selected && (ListStyle() & LVS_SHOWSELALWAYS) != 0;
  style.fullRow = (m_dwExtendedStyle & LVS_EX_FULLROWSELECT) != 0;
  style.drawFocus = (state & LVIS_FOCUSED) != 0 && listHasFocus;
  style.highlight = selectedWithFocus || selectedAlways;
  // There are two ways to an underline: two-click activation underlines selected rows, while
  // one-click activation combined with LVS_EX_UNDERLINEHOT underlines the hot row.
  style.underline =
      ((m_dwExtendedStyle & LVS_EX_TWOCLICKACTIVATE) != 0 && (selected || selectedAlways)) ||
      ((m_dwExtendedStyle & (LVS_EX_UNDERLINEHOT | LVS_EX_ONECLICKACTIVATE)) == (LVS_EX_UNDERLINEHOT | LVS_EX_ONECLICKACTIVATE) &&
       nItem == m_nHotItem);
  const COLORREF normalText = GetSysColor(COLOR_WINDOWTEXT);
  style.brush = GetSysColor(COLOR_BTNFACE);
  // With the focus in the list, a selected row takes the highlight colour, or the hot-text colour
  // when it is also the hot item.
  if (selectedWithFocus) style.brush = nItem == m_nHotItem ? m_crHotText : GetSysColor(COLOR_HIGHLIGHT);
  style.highlightText = selectedWithFocus ? GetSysColor(COLOR_HIGHLIGHTTEXT) : style.underline ? m_crHotText : normalText;
  // Underlining wins over the error colour. Under a highlight highlightText is used instead, so a
  // highlighted error row is not red.
  style.cellText = style.underline ? m_crHotText : errorRow ? kErrorText : normalText;
  return style;
}

void CListBase::DrawCellIcon(HDC dc, int nItem, int nLogical, const LVITEMW& item) {
  RECT icon = RectQuery(LVIR_ICON, nLogical);
  // The query goes by logical column and fails for a cell with no image, which ends the drawing
  // here.
  if (!Send(LVM_GETSUBITEMRECT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&icon))) return;
  LVITEMW iconItem = item;
  // An owner-data list keeps no images of its own, so the parent is asked through
  // LVN_GETDISPINFOW, just as the list view would ask it.
  if (IsOwnerData()) {
    HWND list = ListHwnd();
    NMLVDISPINFOW info{};
    info.hdr.hwndFrom = list;
    info.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(list));
    info.hdr.code = LVN_GETDISPINFOW;
    info.item.mask = LVIF_IMAGE;
    info.item.iItem = nItem;
    SendMessageW(GetParent(list), WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
    iconItem.iImage = info.item.iImage;
  } else if (ITEM_DATA* record = GetItemRecord(nItem); record != nullptr && !record->aSubItems.empty() && record->aSubItems[0]) {
    iconItem = *record->aSubItems[0];
  }
  iconItem.iItem = nItem;
  // The copied record brings its own state, but DrawSmallIcon takes the overlay and the selected
  // look from these bits, so the state read for this drawing is put back.
  iconItem.state = item.state;
  iconItem.stateMask = item.stateMask;
  DrawSmallIcon(dc, &iconItem, &icon);
}

// Draws with the font, colours and clipping the caller has set up in the device context. Only the
// alignment comes from the column.
void CListBase::DrawSubItemText(HDC dc, LVITEMW* item, LVCOLUMNW* column, RECT* rect) {
  if (item == nullptr || column == nullptr || rect == nullptr) return;
  if (item->pszText == nullptr || item->pszText == LPSTR_TEXTCALLBACKW || item->pszText[0] == L'\0') return;
  // The text flags include DT_NOCLIP, so a box without width would not hold the text back by
  // itself.
  if (Width(*rect) <= 0) return;
  UINT flags = kTextFlags;
  if (column->fmt & LVCFMT_CENTER) {
    flags |= DT_CENTER;
  } else if (column->fmt & LVCFMT_RIGHT) {
    flags |= DT_RIGHT;
  }
  DrawTextW(dc, item->pszText, -1, rect, flags);
}

void CListBase::DrawSmallIcon(HDC dc, LVITEMW* item, RECT* rect) {
  // Image index 0 counts as no image here, as it does in SubItemIcon, so real images begin at 1.
  if (item == nullptr || rect == nullptr || item->iImage <= 0) return;
  auto images = reinterpret_cast<HIMAGELIST>(ListOwn(LVM_GETIMAGELIST, LVSIL_SMALL));
  if (images == nullptr) return;
  // The overlay index sits in the same bits in the item state and in the image list's draw style,
  // so it passes over without a shift.
  UINT style = item->state & LVIS_OVERLAYMASK;
  if ((item->state & LVIS_SELECTED) && GetFocus() == ListHwnd()) style |= ILD_SELECTED;
  DrawImage(dc, images, item->iImage, *rect, rect->top, style);
}

void CListBase::DrawStateIcon(HDC dc, LVITEMW* item, RECT* rect) {
  if (item == nullptr || rect == nullptr) return;
  // Bits 12 to 15 hold a one-based image number, with 0 for none: state 0x2000 gives index 2,
  // which is image 1 of the list.
  const int index = static_cast<int>((item->state & LVIS_STATEIMAGEMASK) >> 12);
  if (index == 0) return;
  auto images = reinterpret_cast<HIMAGELIST>(ListOwn(LVM_GETIMAGELIST, LVSIL_STATE));
  if (images == nullptr) return;
  IMAGEINFO info{};
  if (!ImageList_GetImageInfo(images, index - 1, &info)) return;
  const int spare = Height(*rect) + 1 - Height(info.rcImage);
  // Centres the image when there is enough room: a rectangle 20 high and a 16 pixel image leave a
  // spare of 5, so it is drawn 2 pixels down. With 2 or less to spare it stays at the top.
  const int y = spare > 2 ? rect->top + spare / 2 : rect->top;
  UINT style = ILD_NORMAL;
  if ((item->state & LVIS_SELECTED) && GetFocus() == ListHwnd()) style |= ILD_SELECTED;
  DrawImage(dc, images, index - 1, *rect, y, style);
}

// Erases through the control's own WM_ERASEBKGND handling, so the sorted-column band or a
// background image shows up in the rectangle too. The clip confines the erasing, and SaveDC with
// RestoreDC undoes it.
void CListBase::EraseRect(const RECT& rect, HDC dc) {
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
  Send(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc));
  RestoreDC(dc, saved);
}

Answer CListBase::OnEraseBkgnd(HDC dc) {
  const int sortColumn = VisibleSortColumn();
  // From version 2 on, SetColorSortColumn tells the list view which column is selected and leaves
  // the band to it, so nothing is added here.
  if (!m_bColorSortColumn || sortColumn < 0 || s_nComCtlVersion >= 2) {
    return Answer::Handled(PassOn(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc)));
  }
  RECT band{};
  if (!SendMessageW(HeaderHwnd(), HDM_GETITEMRECT, static_cast<WPARAM>(IndexToReal(sortColumn)), reinterpret_cast<LPARAM>(&band))) {
    return Answer::Handled(PassOn(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc)));
  }
  const int scroll = HorizontalScroll();
  // The header reports positions without the scroll offset. A column at 100 to 180 with the list
  // scrolled by 30 lies at 70 to 150 in the list.
  band.left -= scroll;
  band.right -= scroll;
  RECT clip{};
  GetClipBox(dc, &clip);
  // The band takes its height from the clip box, so it also runs through the empty space below the
  // last row.
  band.top = clip.top;
  band.bottom = clip.bottom;
  RECT overlap{};
  if (!IntersectRect(&overlap, &band, &clip)) return Answer::Handled(PassOn(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc)));
  FillSolid(dc, overlap, m_crSortColumn);
  CClipGuard restoreClip(dc);
  // The band is filled before it is cut out of the clipping region. The list view then erases the
  // rest and can't paint over it.
  ExcludeClipRect(dc, overlap.left, overlap.top, overlap.right, overlap.bottom);
  PassOn(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc));
  return Answer::Handled(TRUE);
}

Answer CListBase::OnPaint(HDC given) {
  // The list view paints first, because the separator lines have to lie on top of the finished
  // rows.
  PassOn(WM_PAINT, reinterpret_cast<WPARAM>(given));
  if (!m_bColumnSeparators || m_bBkImage) return Answer::Handled();
  HWND list = ListHwnd();
  HWND header = HeaderHwnd();
  if (header == nullptr) return Answer::Handled();
  RECT client{};
  GetClientRect(list, &client);
  RECT headerItem{};
  int top = client.top;
  if (SendMessageW(header, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&headerItem)) && IsWindowVisible(header)) {
    MapWindowPoints(header, list, reinterpret_cast<POINT*>(&headerItem), 2);
    top = headerItem.bottom;
  }
  std::optional<CWindowDC> own;
  // When the caller supplies a device context, the lines go there with the rest of the picture;
  // otherwise one is obtained for the client area and held until the end.
  if (given == nullptr) own.emplace(CWindowDC::Client(list));
  const HDC dc = given != nullptr ? given : own->Get();
  if (dc == nullptr) return Answer::Handled();
  CScopedPen pen(CreatePen(PS_SOLID, 0, GetSysColor(COLOR_BTNFACE)));
  CSelectObject selectPen(dc, pen.Get());
  // Runs along the right edges in display order. Scrolled by 30 with widths 100 and 80, the edges
  // are 70 and 150, and the lines stand at 69 and 149, the last pixel of each column.
  int edge = -HorizontalScroll();
  for (int i = 0;; ++i) {
    const int h = static_cast<int>(SendMessageW(header, HDM_ORDERTOINDEX, static_cast<WPARAM>(i), 0));
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    if (!ListOwn(LVM_GETCOLUMNW, static_cast<WPARAM>(h), reinterpret_cast<LPARAM>(&column))) break;
    edge += column.cx;
    // Later columns lie further right still, so none of them can be visible.
    if (edge > client.right) break;
    MoveToEx(dc, edge - 1, top, nullptr);
    LineTo(dc, edge - 1, client.bottom);
  }
  return Answer::Handled();
}

Answer CListBase::OnHScroll(UINT code, int position, HWND scrollBar) {
  // The list view scrolls first, so the rectangles measured below are those of the new position.
  PassOn(WM_HSCROLL, MAKEWPARAM(code, position), reinterpret_cast<LPARAM>(scrollBar));
  if (!m_bColorSortColumn || VisibleSortColumn() < 0) return Answer::Handled();
  HWND list = ListHwnd();
  RECT client{};
  GetClientRect(list, &client);
  int top = client.top;
  RECT headerItem{};
  if (HWND header = HeaderHwnd(); header != nullptr && SendMessageW(header, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&headerItem))) {
    MapWindowPoints(header, list, reinterpret_cast<POINT*>(&headerItem), 2);
    top = headerItem.bottom;
  }
  const int count = static_cast<int>(ListOwn(LVM_GETITEMCOUNT));
  if (count <= 0) {
    // Without items the whole area under the header shows the band, which has to move with the
    // scroll position.
    RECT below{client.left, top, client.right, client.bottom};
    InvalidateRect(list, &below, TRUE);
    return Answer::Handled();
  }
  RECT first{};
  first.left = LVIR_BOUNDS;
  // Rows don't cover the space between the header and the first visible row, so the band there
  // needs erasing anew.
  if (ListOwn(LVM_GETITEMRECT, static_cast<WPARAM>(ListOwn(LVM_GETTOPINDEX)), reinterpret_cast<LPARAM>(&first)) && first.top > top) {
    RECT strip{client.left, top, client.right, first.top};
    InvalidateRect(list, &strip, TRUE);
  }
  RECT last{};
  last.left = LVIR_BOUNDS;
  if (ListOwn(LVM_GETITEMRECT, static_cast<WPARAM>(count - 1), reinterpret_cast<LPARAM>(&last)) && last.bottom < client.bottom) {
    // The top is kept at or below the header's lower edge, even if the last row ends above it.
    RECT below{client.left, std::max<LONG>(last.bottom, top), client.right, client.bottom};
    InvalidateRect(list, &below, TRUE);
  }
  return Answer::Handled();
}

// Returns the previous setting, also when the change is refused. The band's colour is computed
// only on a switch from off to on, so a caller wanting a new colour has to switch it off first.
BOOL CListBase::SetColorSortColumn(BOOL bOn) {
  const BOOL previous = m_bColorSortColumn;
  const BOOL on = bOn ? TRUE : FALSE;
  if (on == (previous ? TRUE : FALSE)) return previous;
  if (on) {
    CWindowDC screen = CWindowDC::Client(nullptr);
    // With 8 bits per pixel or fewer the slight shade can't be relied on to appear as a colour of
    // its own, so the band stays off.
    if (!screen || GetDeviceCaps(screen.Get(), BITSPIXEL) * GetDeviceCaps(screen.Get(), PLANES) <= 8) return previous;
    m_crSortColumn = SortColumnColour(static_cast<COLORREF>(ListOwn(LVM_GETBKCOLOR)));
  }
  m_bColorSortColumn = on;
  if (s_nComCtlVersion >= 2) {
    const int sortColumn = VisibleSortColumn();
    // The list view wants the real column here; -1 takes its selected column away.
    ListOwn(LVM_SETSELECTEDCOLUMN, static_cast<WPARAM>(on && sortColumn >= 0 ? IndexToReal(sortColumn) : -1));
  }
  InvalidateRect(ListHwnd(), nullptr, TRUE);
  return previous;
}

Answer CListBase::OnSysColorChange() {
  PassOn(WM_SYSCOLORCHANGE);
  if (!m_bBkColorSet) {
    Send(LVM_SETBKCOLOR, 0, static_cast<LPARAM>(GetSysColor(COLOR_WINDOW)));
    // The message sent above passes through OnSetBkColor, which marks the colour as chosen by the
    // caller. The mark is removed so that the next system colour change is followed as well.
    m_bBkColorSet = false;
  }
  if (m_imglstSortArrows != nullptr) RebuildSortArrows();
  const BOOL current = m_bColorSortColumn;
  // SetColorSortColumn does nothing when the value is unchanged. Flipping the flag first makes it
  // go through, which recomputes the shade for the new background and repaints the list.
  m_bColorSortColumn = !current;
  SetColorSortColumn(current);
  return Answer::Handled();
}

Answer CListBase::OnSetBkColor(COLORREF colour) {
  if (m_bBkImage && colour != CLR_NONE) {
    // While an image is shown the list view keeps CLR_NONE, and the colour is only remembered for
    // OnSetBkImage to apply when the image goes.
    m_crSavedBkColor = colour;
    m_bSavedBkColor = true;
  } else {
    if (!ListOwn(LVM_SETBKCOLOR, 0, static_cast<LPARAM>(colour))) return Answer::Handled(0);
    // CLR_NONE is not remembered, so the last real colour survives the message OnSetBkImage sends.
    if (colour != CLR_NONE) {
      m_crSavedBkColor = colour;
      m_bSavedBkColor = true;
      if (m_bColorSortColumn) {
        // Off and on again, because the shade depends on the background and is computed only when
        // the band is switched on.
        SetColorSortColumn(FALSE);
        SetColorSortColumn(TRUE);
      }
    }
  }
  m_bBkColorSet = true;
  return Answer::Handled(1);
}

Answer CListBase::OnSetBkImage(const LVBKIMAGEW* image) {
  const LRESULT result = ListOwn(LVM_SETBKIMAGEW, 0, reinterpret_cast<LPARAM>(image));
  // Taking the image away also succeeds; only a set image counts.
  m_bBkImage = result != 0 && image != nullptr && (image->ulFlags & LVBKIF_SOURCE_MASK) != LVBKIF_SOURCE_NONE;
  // The colour messages below go through OnSetBkColor, which would mark the colour as set by the
  // caller, so the mark is kept here and put back at the end.
  const bool bkColorSet = m_bBkColorSet;
  if (m_bBkImage) {
    if (!m_bSavedBkColor) {
      // The colour has to be fetched before CLR_NONE replaces it, or there would be nothing to
      // restore later.
      m_crSavedBkColor = static_cast<COLORREF>(ListOwn(LVM_GETBKCOLOR));
      m_bSavedBkColor = true;
    }
    Send(LVM_SETBKCOLOR, 0, static_cast<LPARAM>(CLR_NONE));
  } else if (m_bSavedBkColor) {
    // m_bBkImage is already false here, so OnSetBkColor hands the colour to the list view instead
    // of merely storing it.
    Send(LVM_SETBKCOLOR, 0, static_cast<LPARAM>(m_crSavedBkColor));
  }
  m_bBkColorSet = bkColorSet;
  return Answer::Handled(m_bBkImage);
}

// Each stage asks for the next: the list's answer brings the item stage, the item's brings the
// sub-item stage, and the sub-item's brings the post-paint call that reaches PostPaintCell.
LRESULT CListBase::OnCustomDraw(NMLVCUSTOMDRAW* draw) {
  if (draw == nullptr) return CDRF_DODEFAULT;
  const DWORD stage = draw->nmcd.dwDrawStage;
  switch (stage) {
    case CDDS_PREPAINT:
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
      // Item post-paint, which drives TrackSelectedItem, is requested only with a background image
      // and no double buffering.
      return CDRF_NOTIFYSUBITEMDRAW | (m_bBkImage && (m_dwExtendedStyle & kDoubleBuffer) == 0 ? CDRF_NOTIFYPOSTPAINT : 0);
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
      const int logical = RealToIndex(draw->iSubItem);
      draw->clrTextBk = m_bColorSortColumn && logical >= 0 && logical == VisibleSortColumn()
                            ? m_crSortColumn
                            : static_cast<COLORREF>(ListOwn(LVM_GETBKCOLOR));
      // CDRF_NEWFONT makes the list view take up the text background changed above.
      return CDRF_NEWFONT | CDRF_NOTIFYPOSTPAINT;
    }
    case CDDS_ITEMPOSTPAINT | CDDS_SUBITEM:
      PostPaintCell(draw);
      return CDRF_DODEFAULT;
    case CDDS_ITEMPOSTPAINT:
      TrackSelectedItem(static_cast<int>(draw->nmcd.dwItemSpec));
      return CDRF_DODEFAULT;
    default:
      return CDRF_DODEFAULT;
  }
}

// Runs after the list view has drawn a cell and redoes the strip to the left of its text: first
// the background or highlight, then the state icon and the small icon. It covers what was drawn
// there, so the icons must come last.
void CListBase::PostPaintCell(NMLVCUSTOMDRAW* draw) {
  HWND list = ListHwnd();
  HWND header = HeaderHwnd();
  HDC dc = draw->nmcd.hdc;
  const int nItem = static_cast<int>(draw->nmcd.dwItemSpec);
  const int real = draw->iSubItem;
  const int logical = RealToIndex(real);
  if (header == nullptr || logical < 0) return;

  LVITEMW cell{};
  cell.mask = LVIF_IMAGE | LVIF_STATE;
  cell.stateMask = static_cast<UINT>(-1);
  cell.iItem = nItem;
  cell.iSubItem = real;
  if (!ListOwn(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&cell))) return;

  RECT column{};
  if (!SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(real), reinterpret_cast<LPARAM>(&column))) return;
  const int scroll = HorizontalScroll();
  column.left -= scroll;
  column.right -= scroll;
  RECT row{};
  row.left = LVIR_BOUNDS;
  if (!ListOwn(LVM_GETITEMRECT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&row))) return;

  const bool subItemImages = (m_dwExtendedStyle & LVS_EX_SUBITEMIMAGES) != 0;
  const bool leftmost = real == LeftmostRealColumn();
  // The strip left of the text: the icon, or for a cell without one its left margin.
  RECT icon = RectQuery(LVIR_ICON, logical);
  const bool hasIcon = Send(LVM_GETSUBITEMRECT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&icon)) != 0;
  // Without an icon the strip starts with no width and gets just the margin added below: a column
  // starting at 100 with a gap of 4 gives 100 to 104.
  RECT strip{column.left, row.top, hasIcon ? icon.right : column.left, row.bottom};
  if (real > 0) {
    if (leftmost && subItemImages) {
      strip.right += s_nComCtlVersion >= 2 ? 2 : 0;
    } else {
      strip.right += m_nIconGap;
    }
  }
  // In a narrow column the strip must not run into the next one.
  strip.right = std::min(strip.right, column.right);

  const bool listHasFocus = GetFocus() == list;
  const bool selected = (cell.state & LVIS_SELECTED) != 0;
  const bool hotTracking = (m_dwExtendedStyle & (LVS_EX_TRACKSELECT | LVS_EX_ONECLICKACTIVATE | LVS_EX_TWOCLICKACTIVATE)) != 0;
  const bool hot = hotTracking && listHasFocus && nItem == static_cast<int>(ListOwn(LVM_GETHOTITEM));
  const bool fullRow = (m_dwExtendedStyle & LVS_EX_FULLROWSELECT) != 0;
  const bool ownImage = real == 0 || (subItemImages && cell.iImage > 0);
  // CLR_NONE means the row has no highlight here. The order matters: the hot item comes before the
  // selection, and the focused selection before the unfocused one.
  COLORREF fill = CLR_NONE;
  if (hot) {
    fill = m_crHotText;
  } else if (selected && listHasFocus) {
    fill = GetSysColor(COLOR_HIGHLIGHT);
  } else if (selected && (ListStyle() & LVS_SHOWSELALWAYS) != 0) {
    fill = GetSysColor(COLOR_BTNFACE);
  }
  if (strip.right > strip.left) {
    if (!leftmost && fullRow && fill != CLR_NONE && ownImage) {
      // The highlight continues under the icon only with full-row selection, and not in the
      // leftmost column; otherwise the strip gets its normal background.
      FillSolid(dc, strip, fill);
    } else {
      EraseRect(strip, dc);
    }
  }

  const int width = column.right - column.left;
  if (real == 0 && width > m_nIconGap) {
    RECT stateRect{};
    if (GetStateIconRect(nItem, stateRect)) DrawStateIcon(dc, &cell, &stateRect);
  }
  if (hasIcon && cell.iImage > 0 && ((real == 0 && width > m_nIconGap) || (real > 0 && subItemImages))) {
    // DrawSmallIcon cuts the image to this rectangle, so trimming it keeps the icon inside a
    // narrow column.
    icon.right = std::min(icon.right, column.right);
    DrawSmallIcon(dc, &cell, &icon);
  }
}

// Remembers the selected rows that were painted, in order to repaint them once they are no longer
// selected. A selected row is added and the remembered ones are checked; an unselected row that
// was remembered is invalidated and forgotten.
void CListBase::TrackSelectedItem(int nItem) {
  HWND list = ListHwnd();
  RECT client{};
  GetClientRect(list, &client);
  auto rowOnScreen = [&](int item, RECT& row) {
    // The caller's row is filled in as a side effect and then serves as the area to invalidate.
    row = RectQuery(LVIR_BOUNDS, 0);
    RECT visible{};
    return ListOwn(LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&row)) &&
           IntersectRect(&visible, &row, &client);
  };
  auto isSelected = [&](int item) {
    return (ListOwn(LVM_GETITEMSTATE, static_cast<WPARAM>(item), LVIS_SELECTED) & LVIS_SELECTED) != 0;
  };
  RECT row{};
  if (isSelected(nItem)) {
    bool listed = false;
    for (auto it = m_lstSelectedItems.begin(); it != m_lstSelectedItems.end();) {
      if (*it == nItem) {
        // The row is already remembered, so it is not added a second time after the loop.
        listed = true;
        ++it;
      } else if (!rowOnScreen(*it, row)) {
        // A row out of view needs no repainting now, so it can simply be forgotten.
        it = m_lstSelectedItems.erase(it);
      } else if (!isSelected(*it)) {
        InvalidateRect(list, &row, TRUE);
        it = m_lstSelectedItems.erase(it);
      } else {
        ++it;
      }
    }
    if (!listed) m_lstSelectedItems.push_back(nItem);
    return;
  }
  const auto it = std::find(m_lstSelectedItems.begin(), m_lstSelectedItems.end(), nItem);
  if (it == m_lstSelectedItems.end()) return;
  if (rowOnScreen(nItem, row)) InvalidateRect(list, &row, TRUE);
  // Forgetting the row ends the cycle: the repaint asked for above comes back here, finds no entry
  // and asks for nothing more.
  m_lstSelectedItems.erase(it);
}
