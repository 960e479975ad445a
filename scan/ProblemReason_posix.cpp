// Why a scan problem made its folder red, from errno.
#include <cerrno>

#include "scan/FolderNode.h"

ProblemReason ReasonOf(const ScanProblem& problem) {
  if (problem.kind == ScanProblem::Kind::kLoop) return ProblemReason::kLoop;
  switch (problem.osError) {
    case EACCES:
    case EPERM: return ProblemReason::kAccessDenied;
    // The search tells a folder swapped for a link or a file as ENOENT too.
    case ENOENT:
    case ENOTDIR: return ProblemReason::kVanished;
    case ENAMETOOLONG: return ProblemReason::kPathTooLong;
    default: return ProblemReason::kOther;
  }
}
