// The start-up over saved state: a real session opens every window and
// quits, so that its settings file holds every section a session writes;
// then the programs start from that state again and again, saved keys
// changed each time (saved_state_table.h), several starts at once, each in
// a home and with a simulator of its own. A start is the desktop's, which
// must show the main window, stay up a moment and quit with status 0, then
// the terminal session's over the same settings, once running a script
// against a simulated target of its own and once reading typed commands
// over the link the settings name, each of which must end by itself without
// a signal. A start refused with a reason is a pass for a key of the
// start-up sheets, never for another.
//
// Every program records the keys it reads as it runs. The unchanged start
// stays up until the start-up's timers have run; a start that changed a
// key it read only then stays as long. The keys the
// unchanged start reads must be read in each start that changes them: a
// start that passed without reading some of its keys (a window that gave
// up early on a value of another key) tries those keys again in another,
// and a key still unread alone is a failure. So is a key tried that no
// start changing it read at all: its values were never tried. A key read
// only as a window opens is tried in starts that open that window anew
// (opened_window_reads.h). A
// sanitizer's report in a program's output fails its start, named by the
// report, whatever the program's status.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace qel::host::test {

struct SweepSettings {
    bool wholeTable = false;  // else the reduced table
    unsigned jobs = 2;
    // A start still running then has hung; but a start of many keys cut
    // short while each of its parts ended in time gets three times as long
    // once, as one only slow with so many keys changed.
    std::chrono::seconds limit{30};
    // Only the cases whose description ("[OTHER] HIDE = 0") holds this text.
    std::string only;
    // Where the screenshot of the unchanged start and of every failed start go.
    std::filesystem::path artifacts;
    // The program's sources, where the keys it reads but no session writes
    // are found; none when empty.
    std::filesystem::path sources;
    // The saved state made by a session that opens every window; else the
    // newcomer's settings as they are, which costs far less.
    bool openEveryWindow = true;
    // Each desktop start also reads the planted keys (planted_settings_reads.h).
    bool planted = false;
    // Keys ("[Section] Key") known to be read by no start, each for a
    // reason its caller gives: not failures, but one of them read is, so
    // that the list does not outlive its reasons.
    std::set<std::string> expectedUnread;
};

struct SweepOutcome {
    // Empty when the saved state was made and started again unchanged;
    // else why not, and no case ran.
    std::string notPrepared;
    std::size_t keys = 0;
    std::size_t unsavedKeys = 0;  // of them, read but written by no session
    std::size_t recordedKeys = 0;  // read by the programs as they ran
    std::set<std::string> triedKeys;  // "[Section] Key" of each key a case of which ran
    // Of them, those read in a start that changed them; each of the others
    // is a failure.
    std::set<std::string> readKeys;
    // Of the keys the unchanged start read, those a start that changed them
    // did not read and that were tried again.
    std::size_t retriedKeys = 0;
    std::size_t starts = 0;  // besides the session and the unchanged start
    // One line a failed case: the section, key and value, and what happened.
    std::vector<std::string> failures;
    std::chrono::milliseconds wall{0};
};

// Progress and failures go to `log` as they come.
SweepOutcome runSavedStateSweep(const SweepSettings& settings, std::ostream& log);

}  // namespace qel::host::test
