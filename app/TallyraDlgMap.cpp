// The map under the list (app/MapPane): shown and hidden by the "Map" box and
// Ctrl+M, kept with its height in the settings; drawn from the shown folder
// whenever its rows are shown, blank while a scan owns the tree. A tile stands
// for the shown folder's row it lies in: a click selects that row, a double
// click steps into it, a right click opens its row menu, and the selected
// row's tile is outlined.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>

#include "app/ListRowData.h"
#include "app/Resource.h"
#include "app/TallyraApp.h"
#include "app/TallyraDlg.h"
#include "core/Text.h"
#include "core/WideText.h"
#include "model/RowColumns.h"
#include "model/SizeFormat.h"

namespace {

constexpr int kMinMapHeight96 = 40;   // the smallest pane, splitter band included
constexpr int kMinListHeight96 = 60;  // what the list keeps at least of its height
constexpr int kMinTile96 = 3;         // tiles below this are not divided (or not drawn)

int DialogDpi(HWND dialog) {
  const CWindowDC dc = CWindowDC::Client(dialog);
  return dc ? GetDeviceCaps(dc.Get(), LOGPIXELSY) : 96;
}

// The last part of a path (a file row's name is its full path).
std::u16string_view MapLastName(std::u16string_view path) {
  const size_t slash = path.find_last_of(u'\\');
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

std::u16string MapShareText(uint64_t part, uint64_t whole) {
  const unsigned tenths = ShareTenths(part, whole);
  const std::string number = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " %";
  return std::u16string(number.begin(), number.end());
}

}  // namespace

void CTallyraDlg::SetUpMap() {
  CMapPane::Events events;
  events.click = [this](const treemap::Hit& hit) {
    const int item = MapRowItem(hit.row);
    if (item >= 0) SelectRow(item);
  };
  events.doubleClick = [this](const treemap::Hit& hit) {
    const int item = MapRowItem(hit.row);
    if (item >= 0) OnListDblClk(item);
  };
  events.rightClick = [this](const treemap::Hit& hit, POINT screen) {
    const int item = MapRowItem(hit.row);
    if (item < 0) return;
    SelectRow(item);
    ShowRowMenu(item, screen);
  };
  events.tip = [this](const treemap::Hit& hit) { return MapTip(hit.tile); };
  events.label = [this](uint32_t tile) { return MapLabel(tile); };
  events.dragHeight = [this](int height) {
    m_choices.mapHeight = height;
    LayoutMap();
    m_choices.Store();
  };
  m_mapPane.Create(m_hWnd, IDC_MAP, std::move(events));
  CheckDlgButton(m_hWnd, IDC_SHOWMAP, m_choices.showMap ? BST_CHECKED : BST_UNCHECKED);
  LayoutMap();
  ShowWindow(m_mapPane.GetSafeHwnd(), m_choices.showMap ? SW_SHOWNA : SW_HIDE);
}

void CTallyraDlg::ShowMap(bool shown) {
  m_choices.showMap = shown;
  m_choices.Store();
  CheckDlgButton(m_hWnd, IDC_SHOWMAP, shown ? BST_CHECKED : BST_UNCHECKED);
  LayoutMap();
  ShowWindow(m_mapPane.GetSafeHwnd(), shown ? SW_SHOWNA : SW_HIDE);
}

void CTallyraDlg::LayoutMap() {
  const HWND list = m_list.GetSafeHwnd();
  const HWND pane = m_mapPane.GetSafeHwnd();
  if (!list || !pane) return;
  if (m_layout.Engine().Results().empty()) m_layout.LayoutResize();
  // The layout's place of the list is the list's and the map's together: the map takes its lower part.
  const auto& results = m_layout.Engine().Results();
  const auto placed = std::find_if(results.begin(), results.end(), [](const LayoutResult& r) { return r.control == IDC_LIST; });
  if (placed == results.end()) return;
  const layout::Rect& area = placed->rect;
  int listBottom = area.bottom;
  if (m_choices.showMap) {
    const int dpi = DialogDpi(m_hWnd);
    const int whole = area.bottom - area.top;
    const int most = std::max(0, whole - MulDiv(kMinListHeight96, dpi, 96));
    const int least = std::min(most, MulDiv(kMinMapHeight96, dpi, 96));
    const int wanted = m_choices.mapHeight > 0 ? m_choices.mapHeight : whole / 2;
    listBottom = area.bottom - std::clamp(wanted, least, most);
    SetWindowPos(pane, nullptr, area.left, listBottom, area.right - area.left, area.bottom - listBottom,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  SetWindowPos(list, nullptr, area.left, area.top, area.right - area.left, listBottom - area.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void CTallyraDlg::RedrawMap() {
  if (!m_mapPane.GetSafeHwnd()) return;
  // The tree is the scan's until it ends; before the first scan there is nothing to draw.
  if (IsScanning() || m_pCurrentNode == nullptr || m_pCurrentNode->name.empty()) {
    m_mapPane.Clear();
    return;
  }
  treemap::Options options;
  options.sizes = IsColumnShown(RowColumn::kDiskSize) ? SizeKind::kOnDisk : SizeKind::kApparent;
  options.minTileSize = MulDiv(kMinTile96, DialogDpi(m_hWnd), 96);
  const auto font = reinterpret_cast<HFONT>(SendMessageW(m_list.GetSafeHwnd(), WM_GETFONT, 0, 0));
  m_mapPane.Show(m_pCurrentNode, options, font);
  OutlineSelectedRowTile();
}

bool CTallyraDlg::MapTileIsRow(const treemap::Tile& tile, const ListRow& row) const {
  if (tile.IsFolder()) return !row.IsOwnFiles() && !row.IsFile() && row.node == tile.folder;
  // A file has its own row when the files are rows; else it is one of ".".
  if (tile.IsFile() && row.IsFile()) return MapLastName(row.name) == m_mapPane.Map().TileName(tile);
  return row.IsOwnFiles();
}

int CTallyraDlg::MapRowItem(uint32_t rowTile) const {
  const std::vector<treemap::Tile>& tiles = m_mapPane.Map().Tiles();
  if (m_view != ListView::kFolders || IsScanning() || rowTile >= tiles.size()) return -1;
  for (size_t item = 0; item < m_rows.size(); ++item) {
    if (MapTileIsRow(tiles[rowTile], m_rows[item])) return static_cast<int>(item);
  }
  return -1;
}

void CTallyraDlg::OutlineSelectedRowTile() {
  if (!m_mapPane.GetSafeHwnd()) return;
  const auto item = static_cast<int>(SendMessageW(m_list.GetSafeHwnd(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                                  LVNI_SELECTED));
  const ListRow* row = m_view == ListView::kFolders && m_mapPane.HasMap() ? ShownRow(item) : nullptr;
  uint32_t outlined = treemap::Tile::kNone;
  if (row != nullptr) {
    const std::vector<treemap::Tile>& tiles = m_mapPane.Map().Tiles();
    for (uint32_t index = 1; index < tiles.size(); ++index) {
      // The rows' tiles are the picture's tile 0's children.
      if (tiles[index].parent == 0 && MapTileIsRow(tiles[index], *row)) {
        outlined = index;
        break;
      }
    }
  }
  m_mapPane.Outline(outlined);
}

std::u16string CTallyraDlg::MapLabel(uint32_t index) const {
  const treemap::TreeMap& map = m_mapPane.Map();
  const treemap::Tile& tile = map.Tiles()[index];
  return std::u16string(map.TileName(tile)) + u"\n" + FormatNodeSizeInUnits(map.TileSize(tile), false);
}

std::u16string CTallyraDlg::MapTip(uint32_t index) const {
  const treemap::TreeMap& map = m_mapPane.Map();
  if (index >= map.Tiles().size() || m_pCurrentNode == nullptr) return {};
  const treemap::Tile& tile = map.Tiles()[index];
  std::u16string path = tile.folder->Path();
  if (tile.IsFile()) AppendName(path, map.TileName(tile));
  const uint64_t size = map.TileSize(tile);
  const uint64_t whole = map.TileSize(map.Tiles()[0]);
  std::u16string tip = path + u"\n" + FormatNodeSizeInUnits(size, false) + u" (" +
                       text::FillPlaceholders(LangTextOr(u"IDS_TIPBYTES", u"%1 bytes"), {FormatGroupedSize(size)}) +
                       u")\n" +
                       text::FillPlaceholders(LangTextOr(u"IDS_MAPSHARE", u"%1 of the shown folder"),
                                              {MapShareText(size, whole)});
  if (tile.IsFolder() && index != 0) {
    ListRow row;
    row.name = path;
    row.node = tile.folder;
    row.hasError = tile.folder->hasError;
    const std::u16string why = WhyTip(row);
    if (!why.empty()) tip += u"\n" + why;
  }
  return tip;
}
