// Why a scan problem made its folder red, from GetLastError's code.
#include <windows.h>

#include "scan/FolderNode.h"

ProblemReason ReasonOf(const ScanProblem& problem) {
  if (problem.kind == ScanProblem::Kind::kLoop) return ProblemReason::kLoop;
  switch (problem.osError) {
    case ERROR_ACCESS_DENIED: return ProblemReason::kAccessDenied;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY: return ProblemReason::kVanished;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW: return ProblemReason::kPathTooLong;
    default: return ProblemReason::kOther;
  }
}
