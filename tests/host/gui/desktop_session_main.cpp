// The desktop session tests, or, with --desktop-session, one session of them in
// this process: --desktop-session open|restore SETTINGS PROGRAM REPORT SCREENSHOT.
#include "tests/host/gui/desktop_session.h"

#include <QApplication>

#include <string>

namespace qel::host::test {
int runDesktopSessionTests(int argc, char** argv);
}

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    using namespace qel::host::test;
    if (argc == 7 && std::string(argv[1]) == "--desktop-session") {
        const SessionPlay play = std::string(argv[2]) == "open" ? SessionPlay::OpenAll : SessionPlay::Restore;
        return runDesktopSession(play, {argv[3], argv[4], argv[5], argv[6]});
    }
    return runDesktopSessionTests(argc, argv);
}
