// A folder path spelled as the file system stores its names.
//
// Under Wine every path is resolved on a case-sensitive Unix file system: a
// name spelled in another case than on disk is found by reading its whole
// parent folder, on every open of every path that contains it. The program
// upper-cases a folder from its command line, so a scan of Z:\HOME\ME\DATA
// would read / and /home on every one of its folders' opens. On Windows the
// file systems ignore case and the spelling changes nothing.
#pragma once

#include <string>

// `path` with each of its names after the root (drive, share, \\?\ prefix) in
// the case the file system lists it. Only case changes: a name the listing
// spells otherwise (a short name), a name with a wildcard, and everything from
// the first name that cannot be found on are left as given; a relative path
// is returned as it is.
std::u16string SpellingOnDisk(const std::u16string& path);
