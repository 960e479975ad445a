// Replacing a file without ever leaving it half written: the new content goes
// to a temporary file beside the old one, which is renamed over it only once
// it is whole on the disk. Every file is written through the stream of the
// open that made or found it, never opened again by name, so a name swapped
// for a link meanwhile leads nowhere. Platform halves: FileReplace_posix.cpp,
// FileReplace_win.cpp.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace filereplace {

struct ReplacePlan {
  enum class Way {
    kReplace,  // through a temporary file and a rename
    kInPlace,  // opened and written where it is
  };
  Way way = Way::kInPlace;
  // The file to replace: for a link, the file it leads to (on Windows its
  // final path, \\?\ form).
  std::u16string target;
  bool exists = false;  // `target` is a file that exists
  // POSIX: the device and inode the given path led to when it was looked at
  // (`seen`), which the open in place must find again.
  bool seen = false;
  uint64_t device = 0;
  uint64_t inode = 0;
};

// How content goes to `path`: a regular file (on POSIX one the writer owns),
// or a name nothing has yet, is replaced; anything else (another user's file,
// a device, a pipe, a link that leads nowhere, a folder, a name the system
// cannot look at) is written in place, where the open says what is wrong.
ReplacePlan PlanReplace(const std::u16string& path);

// A new, empty file made in the folder of `target` under a name no other file
// has, open for writing (`stream`, which the caller takes over and closes),
// with the group (where allowed) and permissions of `target` on POSIX, its
// hidden, system and archive attributes on Windows (when it exists). Empty
// `path` and a null stream with `osError` set when it cannot be made.
struct Temporary {
  std::u16string path;
  std::FILE* stream = nullptr;
  uint64_t device = 0;  // POSIX: what `path` names, checked before the rename
  uint64_t inode = 0;
};
Temporary CreateTemporaryBeside(const std::u16string& target, int& osError);

// True when `osError`, from CreateTemporaryBeside, means only that the folder
// takes no new files: a file in it may still be writable where it is.
bool FolderTakesNoNewFiles(int osError);

// Opens `path` for writing where it is, once, emptied (a device or a pipe is
// not). On POSIX a file the plan saw must be the one opened (a name swapped
// meanwhile fails with EAGAIN before anything is emptied); a name it did not
// see is created. Null with `osError` set on failure.
std::FILE* OpenInPlace(const std::u16string& path, const ReplacePlan& plan, int& osError);

// Puts the written and closed temporary file in place of the plan's target in
// one step: POSIX renames it (only while its name still names the file made);
// Windows replaces an existing file with ReplaceFileW, which keeps the old
// file's security, through a backup name that is put back if the replacement
// fails half way. False with `osError` set.
bool MoveOver(const Temporary& temporary, const ReplacePlan& plan, int& osError);

void RemoveFile(const std::u16string& path);

}  // namespace filereplace
