// Rows of the command-line report and their order.
#include "cli/CliReport.h"

#include <algorithm>

#include "model/SizeFormat.h"
#include "model/SortCompare.h"

namespace cli {

// Builds the rows from a node's own files and its children, each paired with its size as a number,
// because the row holds it only in formatted form. The pairs are sorted, then the rows are moved
// out.
std::vector<ReportRow> BuildRows(const FolderNode& node, SortOrder sort, bool reverse) {
  struct Item {
    ReportRow row;
    uint64_t size;
  };
  std::vector<Item> items;
  items.reserve(node.children.size() + 1);
  items.push_back(Item{ReportRow{u".", FormatGroupedSize(node.ownSize)}, node.ownSize});
  for (const auto& [path, child] : node.children) {
    items.push_back(Item{ReportRow{path, FormatGroupedSize(child->totalSize)}, child->totalSize});
  }
  if (sort == SortOrder::kName) {
    std::stable_sort(items.begin(), items.end(), [reverse](const Item& a, const Item& b) {
      // Reversing swaps the operands rather than negating the result: equal names must compare
      // false both ways, or the sort's ordering rule is broken.
      return reverse ? CompareNamesNoCase(b.row.name, a.row.name) < 0 : CompareNamesNoCase(a.row.name, b.row.name) < 0;
    });
  } else if (sort == SortOrder::kSize) {
    std::stable_sort(items.begin(), items.end(),
                     [reverse](const Item& a, const Item& b) { return reverse ? a.size < b.size : a.size > b.size; });
  }
  std::vector<ReportRow> rows;
  rows.reserve(items.size());
  for (Item& item : items) rows.push_back(std::move(item.row));
  return rows;
}

}  // namespace cli
