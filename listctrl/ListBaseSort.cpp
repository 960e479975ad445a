// Sorting support: the owner's compare function over its own parameters, the sort column, the header marks.
#include "listctrl/ListBase.h"

#include <cstdlib>

using win::Answer;

namespace {

// The arrow bitmaps are resources of the module that hosts the control (the program).
constexpr int kSortUpBitmap = 131;
constexpr int kSortDownBitmap = 132;
// ImageList_AddMasked cuts a bitmap into images of this width, so an arrow bitmap 9 wide adds one
// image, while one 18 wide would add two and shift the indexes.
constexpr int kArrowWidth = 9;
constexpr int kArrowHeight = 5;

// A resource arrow with black drawn in the grey text colour; null when it does not load.
HBITMAP LoadArrow(int id) {
  // The system colour is read at load time, so an arrow keeps its colour until RebuildSortArrows
  // loads it again.
  COLORMAP map{RGB(0, 0, 0), GetSysColor(COLOR_GRAYTEXT)};
  return CreateMappedBitmap(GetModuleHandleW(nullptr), id, 0, &map, 1);
}

}  // namespace

// The value is a one-based logical column with the direction in its sign, and 0 marks none: -3
// means logical column 2, descending. Just the mark changes; no rows are sorted.
void CListBase::SetSortColumn(int nSortColumn) {
  m_nSortColumn = nSortColumn;
  UpdateSortArrows();
}

void CListBase::ShowSortArrows() {
  m_bShowSortArrow = TRUE;
  // Version 1 shows arrows from an image list given to the header. From 2 on UpdateSortArrows sets
  // the header's own sort flags and needs no images.
  if (s_nComCtlVersion == 1) {
    CreateSortArrows();
    if (HWND header = HeaderHwnd()) SendMessageW(header, HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(m_imglstSortArrows));
  }
  UpdateSortArrows();
}

void CListBase::CreateSortArrows() {
  if (m_imglstSortArrows != nullptr) return;
  m_imglstSortArrows = ImageList_Create(kArrowWidth, kArrowHeight, ILC_COLOR24 | ILC_MASK, 2, 0);
  if (m_imglstSortArrows == nullptr) return;
  m_bmpSortUp = LoadArrow(kSortUpBitmap);
  // White becomes the transparent part. The returned index is kept because UpdateSortArrows names
  // the image by it.
  m_nSortUpImage = ImageList_AddMasked(m_imglstSortArrows, m_bmpSortUp, RGB(255, 255, 255));
  m_bmpSortDown = LoadArrow(kSortDownBitmap);
  m_nSortDownImage = ImageList_AddMasked(m_imglstSortArrows, m_bmpSortDown, RGB(255, 255, 255));
}

void CListBase::RebuildSortArrows() {
  if (m_imglstSortArrows == nullptr) return;
  ImageList_Destroy(m_imglstSortArrows);
  m_imglstSortArrows = nullptr;
  if (m_bmpSortUp != nullptr) DeleteObject(m_bmpSortUp);
  if (m_bmpSortDown != nullptr) DeleteObject(m_bmpSortDown);
  m_bmpSortUp = m_bmpSortDown = nullptr;
  m_nSortUpImage = m_nSortDownImage = -1;
  CreateSortArrows();
  // The header still holds the handle of the destroyed list, so it must get the new one before the
  // marks are set again.
  if (HWND header = HeaderHwnd()) SendMessageW(header, HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(m_imglstSortArrows));
  UpdateSortArrows();
}

void CListBase::UpdateSortArrows() {
  HWND header = HeaderHwnd();
  if (header == nullptr) return;
  for (int c = GetLogicalColumnCount() - 1; c >= 0; --c) {
    const COLUMN_DATA& column = *m_aColumnData[static_cast<size_t>(c)];
    if (!(column.bValid && column.bVisible)) continue;
    const int r = IndexToReal(c);
    const bool ascending = m_bShowSortArrow && m_nSortColumn == c + 1;
    const bool descending = m_bShowSortArrow && m_nSortColumn == -(c + 1);
    HDITEMW item{};
    if (s_nComCtlVersion >= 2) {
      item.mask = HDI_FORMAT;
      if (!SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&item))) continue;
      // Reducing the format to its alignment bits clears the arrow of the earlier sort column, so
      // at most one column carries a mark.
      item.fmt = (item.fmt & HDF_JUSTIFYMASK) | HDF_STRING;
      if (ascending) item.fmt |= HDF_SORTUP;
      if (descending) item.fmt |= HDF_SORTDOWN;
    } else {
      item.mask = HDI_FORMAT | HDI_IMAGE;
      if (!SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&item))) continue;
      if (ascending || descending) {
        item.fmt = (item.fmt & HDF_JUSTIFYMASK) | HDF_STRING | HDF_IMAGE | HDF_BITMAP_ON_RIGHT;
        item.iImage = ascending ? m_nSortUpImage : m_nSortDownImage;
      } else {
        item.fmt = (item.fmt & HDF_JUSTIFYMASK) | HDF_STRING;
      }
    }
    SendMessageW(header, HDM_SETITEMW, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&item));
  }
}

Answer CListBase::OnColumnClick(NMLISTVIEW* info) {
  if (info == nullptr) return Answer::NotMine();
  const int real = info->iSubItem;
  const int c = RealToIndex(real);
  if (c < 0) return Answer::HandledAlsoDefault();  // no such column: the sort state stays
  // The parent is given the same structure afterwards and so reads the logical column.
  info->iSubItem = c;
  bool changed = false;
  // Starting from 0, repeated clicks on column 1 give 2, -2, 2; a click on column 0 then gives 1.
  // A newly chosen column thus starts ascending.
  if (m_nSortColumn != 0 && c == std::abs(m_nSortColumn) - 1) {
    m_nSortColumn = -m_nSortColumn;
  } else {
    m_nSortColumn = c + 1;
    changed = true;
  }
  UpdateSortArrows();
  // The list view itself takes this message, so it needs the real index. Reversing the direction
  // leaves the selected column as it is.
  if (changed && s_nComCtlVersion >= 2) ListOwn(LVM_SETSELECTEDCOLUMN, static_cast<WPARAM>(real));
  return Answer::HandledAlsoDefault();  // the owner sorts on it
}

Answer CListBase::OnSortItems(LPARAM sortParam, PFNLVCOMPARE compare) {
  if (compare == nullptr) return Answer::Handled(0);
  const PFNLVCOMPARE savedCompare = m_pfnCompare;  // a compare function may sort another list of ours
  const LPARAM savedParam = m_lParamSort;
  m_pfnCompare = compare;
  m_lParamSort = sortParam;
  m_bNotSorting = false;
  // The rows' parameters are record addresses, so the list view calls CompareTrampoline with this
  // object as the extra value, and the owner's function is called from there. An owner-data list
  // has no records, and its request passes through unchanged.
  const LRESULT result = IsOwnerData() ? ListOwn(LVM_SORTITEMS, static_cast<WPARAM>(sortParam), reinterpret_cast<LPARAM>(compare))
                                       : ListOwn(LVM_SORTITEMS, reinterpret_cast<WPARAM>(this),
                                                 reinterpret_cast<LPARAM>(&CompareTrampoline));
  m_bNotSorting = true;
  m_pfnCompare = savedCompare;
  m_lParamSort = savedParam;
  if (!result) return Answer::Handled(result);
  RefreshMousePosition();
  return Answer::Handled(result);
}

// Runs inside LVM_SORTITEMS, so m_pfnCompare and m_lParamSort must stay set until that call
// returns. A row without a record is compared as if its parameter were 0.
int CALLBACK CListBase::CompareTrampoline(LPARAM record1, LPARAM record2, LPARAM base) {
  const auto* self = reinterpret_cast<const CListBase*>(base);
  const auto* first = reinterpret_cast<const ITEM_DATA*>(record1);
  const auto* second = reinterpret_cast<const ITEM_DATA*>(record2);
  return self->m_pfnCompare(first != nullptr ? first->lParam : 0, second != nullptr ? second->lParam : 0,
                            self->m_lParamSort);
}

Answer CListBase::OnSetImageList(int which, HIMAGELIST images) {
  const LRESULT result = ListOwn(LVM_SETIMAGELIST, static_cast<WPARAM>(which), reinterpret_cast<LPARAM>(images));
  // The list view hands its small image list to the header; the header keeps the arrows.
  if (which == LVSIL_SMALL) {
    if (HWND header = HeaderHwnd()) SendMessageW(header, HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(m_imglstSortArrows));
  }
  return Answer::Handled(result);
}
