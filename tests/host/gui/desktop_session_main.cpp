// The desktop session tests and the saved-state table's, or with the name
// of one of the two classes only its tests; with --desktop-session, one
// session of them in this process (desktop_session_child.h); with
// --saved-state-sweep, the start-up over saved state
// (saved_state_sweep_command.h).
#include "tests/host/gui/desktop_session_child.h"
#include "tests/host/gui/saved_state_sweep_command.h"

#include "host/frame/app/counting_application.h"

#include <QApplication>

#include <cstring>

namespace qel::host::test {
int runDesktopSessionTests(int argc, char** argv);
int runSavedStateTableTests(int argc, char** argv);
}

int main(int argc, char** argv) {
    using namespace qel::host::test;
    if (isSavedStateSweepCommand(argc, argv)) return runSavedStateSweepCommand(argc, argv);
    qel::host::CountingApplication application(argc, argv);
    if (isSessionCommand(argc, argv)) return runSessionCommand(argv);
    if (argc == 2 && std::strcmp(argv[1], "SavedStateTable") == 0) return runSavedStateTableTests(1, argv);
    if (argc == 2 && std::strcmp(argv[1], "DesktopSession") == 0) return runDesktopSessionTests(1, argv);
    const int table = runSavedStateTableTests(argc, argv);
    return runDesktopSessionTests(argc, argv) | table;
}
