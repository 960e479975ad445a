// The rows tallyra-cli reports for a scanned folder, in the order asked for.
#pragma once

#include <cstdint>
#include <vector>

#include "cli/CliOptions.h"
#include "report/ReportLines.h"
#include "scan/FolderNode.h"

namespace cli {

// "." with the node's own files, then one row per child (full path, total),
// the children in map order unless a sort is given: by name ascending (A-Z
// as a-z, then UTF-16 units), by size descending; `reverse` turns either
// round. "." takes part in a sort like any other row; rows that compare equal
// keep their order.
std::vector<ReportRow> BuildRows(const FolderNode& node, SortOrder sort, bool reverse);

}  // namespace cli
