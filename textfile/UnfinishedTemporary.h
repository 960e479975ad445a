// The temporary file a replacement (FileReplace) is writing at this moment,
// for a program that ends on a signal to remove. POSIX only.
#pragma once

namespace filereplace {

// Removes the temporary file CreateTemporaryBeside made and neither MoveOver
// nor RemoveFile has dealt with yet, if any. Safe in a signal handler.
void RemoveUnfinishedTemporary() noexcept;

}  // namespace filereplace
