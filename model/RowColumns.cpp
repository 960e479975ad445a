// The columns of the results list, their cells and the list as CSV.
#include "model/RowColumns.h"

#include <ctime>
#include <iterator>

#include "core/Text.h"
#include "model/CsvField.h"
#include "model/SizeFormat.h"
#include "model/SizeUnits.h"
#include "scan/FolderNode.h"

namespace {

// RowColumnOf indexes this table by the enum's value, so the entries must stay in RowColumn's
// order; the assertion below checks only their number.
constexpr RowColumnInfo kColumns[] = {
    {RowColumn::kName, u"IDS_NAME", u"Name", u"name", false, RowOrder::kName},
    {RowColumn::kSize, u"IDS_SIZE", u"Size", u"size", true, RowOrder::kSize},
    {RowColumn::kShare, u"IDS_COLSHARE", u"% of folder", u"share", true, RowOrder::kSize},
    {RowColumn::kFiles, u"IDS_COLFILES", u"Files", u"files", true, RowOrder::kFiles},
    {RowColumn::kFolders, u"IDS_COLFOLDERS", u"Folders", u"folders", true, RowOrder::kFolders},
    {RowColumn::kDiskSize, u"IDS_COLDISKSIZE", u"Size on disk", u"disksize", true, RowOrder::kDiskSize},
    {RowColumn::kLastChange, u"IDS_COLCHANGED", u"Last change", u"changed", false, RowOrder::kLastChange},
};
static_assert(std::size(kColumns) == kRowColumnCount);

// The share with one decimal and a full stop: 125 -> "12.5".
std::u16string ShareNumber(unsigned tenths) {
  // Whole and decimal digit are split by hand, so no locale can change the stop: 5 gives "0.5" and
  // 1000 gives "100.0".
  return text::Decimal(tenths / 10) + u'.' + static_cast<char16_t>(u'0' + tenths % 10);
}

// A cell's number, or none for the share (a fraction) and unknown disk sizes.
bool CellNumber(const ListRow& row, RowColumn column, const CellContext& context, uint64_t& number) {
  switch (column) {
    case RowColumn::kSize: number = row.bytes; return true;
    case RowColumn::kFiles: number = row.files; return true;
    case RowColumn::kFolders: number = row.folders; return true;
    // The number is set even when the answer is false, so callers must go by the return value.
    case RowColumn::kDiskSize: number = row.diskBytes; return context.diskSizesKnown;
    case RowColumn::kName:
    case RowColumn::kShare:
    case RowColumn::kLastChange: break;
  }
  return false;
}

}  // namespace

std::span<const RowColumnInfo> RowColumns() { return kColumns; }

std::u16string LocalIsoTime(int64_t secondsSince1970) {
  const auto time = static_cast<std::time_t>(secondsSince1970);
  std::tm local{};
#ifdef _WIN32
  // Both variants fill the caller's own tm rather than a shared static one; a time that cannot be
  // converted gives an empty text.
  if (localtime_s(&local, &time) != 0) return {};
#else
  if (localtime_r(&time, &local) == nullptr) return {};
#endif
  char text[32] = {};
  if (std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0) return {};
  return text::FromUtf8(text);
}

const RowColumnInfo& RowColumnOf(RowColumn column) { return kColumns[static_cast<size_t>(column)]; }

unsigned ShareTenths(uint64_t part, uint64_t whole) {
  if (whole == 0) return 0;
  // Caps the share at 100 % and leaves part below whole for the arithmetic that follows.
  if (part >= whole) return 1000;
  // Beyond 18 PB the product would overflow: both halve until it fits, which
  // changes nothing a single decimal shows.
  while (part > (UINT64_MAX - whole / 2) / 1000) {
    // Halving both keeps their ratio. The whole cannot reach 0 here, as it is no smaller than a
    // part that is still huge.
    part >>= 1;
    whole >>= 1;
  }
  // Adding half the whole before dividing rounds half up: 2 of 3 gives (2000 + 1) / 3 = 667, shown
  // as 66.7.
  return static_cast<unsigned>((part * 1000 + whole / 2) / whole);
}

std::u16string CellText(const ListRow& row, RowColumn column, const CellContext& context) {
  if (column == RowColumn::kName) return row.name;
  if (column == RowColumn::kShare) return ShareNumber(ShareTenths(row.bytes, context.folderTotal)) + u" %";
  if (column == RowColumn::kLastChange) {
    // Zero or less stands for an unknown time, so the context's changeText is never asked about
    // it.
    if (row.newestChange <= 0) return {};
    return context.changeText ? context.changeText(row.newestChange) : LocalIsoTime(row.newestChange);
  }
  uint64_t number = 0;
  if (!CellNumber(row, column, context, number)) return {};
  // Only rows with a folder node can be marked as saturated; a row without one passes false.
  const bool saturated = row.node != nullptr && row.node->saturated;
  const bool isSize = column == RowColumn::kSize || column == RowColumn::kDiskSize;
  return isSize && context.sizesInUnits ? FormatNodeSizeInUnits(number, saturated) : FormatNodeSize(number, saturated);
}

std::string RowsCsv(const std::vector<std::u16string>& headers, const std::vector<RowColumn>& columns,
                    const std::vector<ListRow>& rows, const CellContext& context) {
  // The byte-order mark lets spreadsheets recognise the text as UTF-8.
  std::string out = "\xEF\xBB\xBF";
  const auto endRecord = [&out] { out += "\r\n"; };
  // Headers and columns are walked separately, so the caller must pass them in the same order and
  // number for the titles to match the cells.
  for (size_t i = 0; i < headers.size(); ++i) {
    if (i != 0) out += ',';
    model::AppendCsvField(out, text::ToUtf8(headers[i]));
  }
  endRecord();
  for (const ListRow& row : rows) {
    for (size_t i = 0; i < columns.size(); ++i) {
      if (i != 0) out += ',';
      uint64_t number = 0;
      if (columns[i] == RowColumn::kName) {
        model::AppendCsvField(out, text::ToUtf8(row.name));
      } else if (columns[i] == RowColumn::kShare) {
        // Share, time and number cells hold no comma, quote or line break, so they go in unquoted.
        out += text::ToUtf8(ShareNumber(ShareTenths(row.bytes, context.folderTotal)));
      } else if (columns[i] == RowColumn::kLastChange) {
        if (row.newestChange > 0) out += text::ToUtf8(LocalIsoTime(row.newestChange));
      } else if (CellNumber(row, columns[i], context, number)) {
        // When CellNumber answers false nothing is written, but the comma before the cell already
        // is, so the field stays empty and later cells keep their column.
        out += std::to_string(number);
      }
    }
    endRecord();
  }
  return out;
}
