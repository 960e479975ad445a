// The printed form of a registry script: one line per key and per value, in the order registration writes them.
#pragma once

#include <string>

#include "com/RegistryScript.h"

namespace com {

// Each key, then its values, then its subkeys, as registration visits them;
// every line ends in '\n' and its fields are separated by one tab:
//   key    ROOT  PATH  MARK
//   value  ROOT  PATH  NAME  TYPE  DATA
// ROOT is HKCR, HKCU, HKLM or HKU; PATH the key's full path below the root,
// names joined with '\'; MARK NoRemove, ForceRemove or '-' for neither; NAME
// empty for the key's default value; TYPE the script's letter (s, e, d, b);
// DATA the text (s, e), the number in decimal (d) or the bytes as upper-case
// hexadecimal digits (b). Text is UTF-8; a control character or '%' in any
// field is written %XX (two upper-case hexadecimal digits), so that a line
// reads back exactly whatever the script holds.
std::string EntryLines(const RegistryScript& script);

}  // namespace com
