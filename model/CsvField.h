// One field of an RFC 4180 record, the one quoting rule of every CSV the program writes.
#pragma once

#include <string>

namespace model {

// Appends `field` (UTF-8 or any bytes) as it is, or quoted with its quotes doubled
// when it holds a comma, a quote, CR or LF.
void AppendCsvField(std::string& out, const std::string& field);

}  // namespace model
