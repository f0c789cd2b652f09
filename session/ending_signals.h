// A session that a signal ends (Ctrl+C at the prompt, the reader of its
// output gone, a hang-up, kill) leaves nothing behind, as `quit` does: its
// working folder with the copy of the user's settings is emptied and
// removed, and the simulated target it started is ended. The signal then
// ends the program as it always did, so the exit status stays what it was
// (130 after Ctrl+C, 141 after a broken pipe).
//
// The handler runs whatever the program was doing, so it does only what a
// signal handler may: it reads the folder through a descriptor opened
// beforehand, removes its files by name, sends the target a signal and
// raises the signal again.
#pragma once

#include <sys/types.h>

#include <filesystem>

namespace qel::session {

class EndingSignals {
public:
    // Watches for SIGINT, SIGPIPE, SIGHUP and SIGTERM until the object
    // goes; `folder` (may be empty) is removed when one comes.
    explicit EndingSignals(const std::filesystem::path& folder);
    ~EndingSignals();
    EndingSignals(const EndingSignals&) = delete;
    EndingSignals& operator=(const EndingSignals&) = delete;

    // The simulated target to end too; 0 or less for none.
    void alsoEnd(pid_t process);
};

}  // namespace qel::session
