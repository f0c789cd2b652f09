// A fuzz run's temporary files in a folder of its own, removed however the
// run ends.
//
// A target writes its input to a file in $TMPDIR, and the code under test
// makes files beside it (a lock, a new version on its way to replace the
// old), as the fuzzing engine makes its own. A fault ends the process at
// once, without a destructor or an exit handler, so no code of the process
// can remove them then. So the run is split in two at its start: the child
// runs on with $TMPDIR a new folder, while the parent only waits, then
// removes that folder and ends as the child ended (its exit status, or the
// same signal). A request to stop (SIGINT, SIGTERM, SIGHUP, SIGQUIT, and
// SIGUSR1 and SIGUSR2, the fuzzing engine's) is passed on to the child; a
// parent killed outright takes the child with it, but its folder stays.
#pragma once

namespace qel::fuzz {

// Returns in the child; the parent never returns. Where no folder or child
// can be made, the run goes on as it was, in the shared folder.
void runInOwnTemporaryFolder();

}  // namespace qel::fuzz
