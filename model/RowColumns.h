// The results list's columns: which there are, what each shows of a row and
// how it sorts, and the rows as shown written as CSV for spreadsheets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/Rows.h"

enum class RowColumn { kName, kSize, kShare, kFiles, kFolders, kDiskSize };
inline constexpr size_t kRowColumnCount = 6;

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
// whole) and whether the scan counted sizes on disk (else those cells are empty).
struct CellContext {
  uint64_t folderTotal = 0;
  bool diskSizesKnown = false;
};

// The share of `part` in `whole` in tenths of a per cent, rounded half up:
// 0 to 1000; 0 when the whole is 0.
unsigned ShareTenths(uint64_t part, uint64_t whole);

// A cell as the list shows it: sizes and counts grouped (model/SizeFormat),
// the share as "12.5 %" (one decimal, a full stop, whatever the locale).
std::u16string CellText(const ListRow& row, RowColumn column, const CellContext& context);

// The rows as CSV: UTF-8 with a byte-order mark, a header line of `headers`,
// then one record per row with the cells of `columns`; numbers as plain digits,
// the share as a plain decimal ("12.5"), RFC 4180 quoting, CR LF line ends.
std::string RowsCsv(const std::vector<std::u16string>& headers, const std::vector<RowColumn>& columns,
                    const std::vector<ListRow>& rows, const CellContext& context);
