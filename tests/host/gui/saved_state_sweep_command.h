// The start-up over saved state as a command of the desktop session test
// program:
//   --saved-state-sweep reduced|whole [--jobs N] [--limit SECONDS] [--only TEXT] [--artifacts FOLDER]
// prints a summary and ends with 0 when every start passed, 1 when one
// failed, 2 when the saved state could not be made or the words are wrong.
#pragma once

namespace qel::host::test {

bool isSavedStateSweepCommand(int argc, char** argv);
int runSavedStateSweepCommand(int argc, char** argv);

}  // namespace qel::host::test
