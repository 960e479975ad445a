// tallyra-cli --map: the map of the scanned folder, with names on the tiles
// that hold them, as a PNG file.
#pragma once

#include <string>

#include "model/Rows.h"
#include "textfile/LinesFile.h"

struct FolderNode;

namespace cli {

struct MapRequest {
  std::string file;  // bytes as given
  int width = 1600;
  int height = 1000;
  SizeKind sizes = SizeKind::kApparent;
};

struct MapOutcome {
  linesfile::WriteResult written;
  bool labelled = false;  // false: no font was found, the picture has no names
  std::string fontTried;  // what was looked for when no font opened
};

// Draws `folder`'s map and writes it as a PNG (8-bit RGB) the way reports are
// written (a temporary file renamed over the old one).
MapOutcome WriteMapPicture(const FolderNode& folder, const MapRequest& request);

}  // namespace cli
