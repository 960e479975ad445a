// Replacing a file without ever leaving it half written: the new content goes
// to a temporary file beside the old one, which is renamed over it only once
// it is whole on the disk. Platform halves: FileReplace_posix.cpp, FileReplace_win.cpp.
#pragma once

#include <string>

namespace filereplace {

struct ReplacePlan {
  enum class Way {
    kReplace,  // through a temporary file and a rename
    kInPlace,  // opened and written where it is
  };
  Way way = Way::kInPlace;
  std::u16string target;  // the file to replace: for a link, the file it leads to
};

// How content goes to `path`: a regular file (on POSIX one the writer owns),
// or a name nothing has yet, is replaced; anything else (another user's file,
// a device, a pipe, a link that leads nowhere, a folder, a name the system
// cannot look at) is written in place, where the open says what is wrong.
ReplacePlan PlanReplace(const std::u16string& path);

// A new, empty file in the folder of `target` whose name no other file has,
// with the group (where allowed) and permissions `target` has (when it
// exists). Its path, or the empty string with `osError` set.
std::u16string CreateTemporaryBeside(const std::u16string& target, int& osError);

// True when `osError`, from CreateTemporaryBeside, means only that the folder
// takes no new files: a file in it may still be writable where it is.
bool FolderTakesNoNewFiles(int osError);

// Renames `temporary` over `target` in one step. False with `osError` set.
bool MoveOver(const std::u16string& temporary, const std::u16string& target, int& osError);

void RemoveFile(const std::u16string& path);

}  // namespace filereplace
