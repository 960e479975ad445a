// The results list's two ways of showing a folder, chosen in the header's column
// menu and kept in the settings key: sizes in units ("SizeUnits": "12.3 GB"
// instead of the grouped bytes) and the shown folder's files as rows of their
// own in place of "." ("ShowFiles"). Both off unless stored on. Also the map's
// choice and height.
#pragma once

struct ListChoices {
  bool sizesInUnits = false;
  bool showFiles = false;
  // The map under the list ("ShowMap") and its height in pixels, splitter included ("MapHeight"; 0: half the list's).
  bool showMap = false;
  int mapHeight = 0;

  static ListChoices Stored();
  void Store() const;
};
