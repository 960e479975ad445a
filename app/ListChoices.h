// The results list's two ways of showing a folder, chosen in the header's column
// menu and kept in the settings key: sizes in units ("SizeUnits": "12.3 GB"
// instead of the grouped bytes) and the shown folder's files as rows of their
// own in place of "." ("ShowFiles"). Both off unless stored on.
#pragma once

struct ListChoices {
  bool sizesInUnits = false;
  bool showFiles = false;

  static ListChoices Stored();
  void Store() const;
};
