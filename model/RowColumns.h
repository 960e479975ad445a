// The results list's columns: which there are, what each shows of a row and
// how it sorts, and the rows as shown written as CSV for spreadsheets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "model/Rows.h"

enum class RowColumn { kName, kSize, kShare, kFiles, kFolders, kDiskSize, kLastChange };
inline constexpr size_t kRowColumnCount = 7;

struct RowColumnInfo {
  RowColumn column;
  const char16_t* textKey;   // the header's language key
  const char16_t* english;   // the header when the language has no text for it
  const char16_t* settingsName;  // its name in the stored list of shown columns
  bool rightAligned;
  RowOrder order;            // "% of folder" sorts as the size does
};

// Every column, in the list's logical order: name and size first, always shown.
std::span<const RowColumnInfo> RowColumns();
const RowColumnInfo& RowColumnOf(RowColumn column);
inline bool IsAlwaysShown(RowColumn column) { return column == RowColumn::kName || column == RowColumn::kSize; }

// What the cells show beside a row: the shown folder's total (the shares'
// whole), whether the scan counted sizes on disk (else those cells are empty),
// how a change time reads (empty: as in CSV, local "YYYY-MM-DD hh:mm:ss"),
// and whether sizes read in units ("12.3 GB", model/SizeUnits) or as grouped bytes.
struct CellContext {
  uint64_t folderTotal = 0;
  bool diskSizesKnown = false;
  std::function<std::u16string(int64_t secondsSince1970)> changeText;
  bool sizesInUnits = false;
};

// The share of `part` in `whole` in tenths of a per cent, rounded half up:
// 0 to 1000; 0 when the whole is 0.
unsigned ShareTenths(uint64_t part, uint64_t whole);

// A cell as the list shows it: sizes and counts grouped (model/SizeFormat), sizes
// in units when the context says so (counts never),
// the share as "12.5 %" (one decimal, a full stop, whatever the locale), a
// change time through the context's changeText; an unknown time is empty.
std::u16string CellText(const ListRow& row, RowColumn column, const CellContext& context);

// The rows as CSV: UTF-8 with a byte-order mark, a header line of `headers`,
// then one record per row with the cells of `columns`; numbers as plain digits
// (sizes too, whatever the context's units),
// the share as a plain decimal ("12.5"), change times in local time as
// "YYYY-MM-DD hh:mm:ss" (ISO 8601, which spreadsheets read as dates), RFC 4180
// quoting, CR LF line ends.
std::u16string LocalIsoTime(int64_t secondsSince1970);

std::string RowsCsv(const std::vector<std::u16string>& headers, const std::vector<RowColumn>& columns,
                    const std::vector<ListRow>& rows, const CellContext& context);
