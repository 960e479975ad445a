// Ending tallyra-cli on SIGINT, SIGTERM or SIGHUP without leaving a half
// written report's temporary file behind.
#pragma once

namespace cli {

// From now on these signals first remove the temporary file of a report being
// written, then end the program as the signal would have (the shell sees the
// signal's status). A signal the program was started with ignored stays ignored.
void RemoveTemporaryFileOnSignals();

}  // namespace cli
