/*
 * Looks through the command line for a registration switch and carries it out; the exit status is
 * 0 on success, or 1 after the reason went to standard error.
 */
#include "host/frame/automation/automation_mode.h"

#include "host/frame/automation/registration_file.h"

#include <strings.h>

#include <iostream>
#include <string>

namespace qel::host::automation {
namespace {

// Switches are taken with "-" or "/" and in any case, as users type them.
bool isSwitch(const char* argument, const char* name) {
    if (!argument || (argument[0] != '-' && argument[0] != '/')) return false;
    return ::strcasecmp(argument + 1, name) == 0;
}

}  // namespace

std::optional<int> runRegistrationSwitches(int argc, char** argv) {
    // Begins at 1 because argv[0] is the program's name. The first switch found decides; later
    // arguments are not looked at.
    for (int i = 1; i < argc; ++i) {
        std::string why;
        if (isSwitch(argv[i], "RegServer")) {
            if (writeRegistration(ownProgramPath(), why)) return 0;
            std::cerr << "qelvar: " << why << "\n";
            return 1;
        }
        if (isSwitch(argv[i], "UnregServer")) {
            if (removeRegistration(why)) return 0;
            std::cerr << "qelvar: " << why << "\n";
            return 1;
        }
    }
    return std::nullopt;
}

}  // namespace qel::host::automation
