// Reading ncdu's JSON export (what `ncdu -o`, `gdu -o` and `tallyra-cli
// --format=ncdu` write) into a folder tree with every file kept, as a stream:
// the text is read in pieces and never held whole, and no depth costs stack.
#pragma once

#include <string>

#include "savedscan/ScanFile.h"

namespace savedscan {

// A folder's own "asize" and "dsize" (what its listing takes) count in its own
// size and size on disk, as ncdu counts them; a file's go to its folder and to
// the kept file. Hard links are counted at each name.
ReadResult ReadNcduExport(const ReadChunk& read, const std::u16string& fileName);

}  // namespace savedscan
