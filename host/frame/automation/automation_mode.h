// The program's registration switches: "-RegServer" and "-UnregServer"
// write or remove the automation server's registration file and end the
// program before anything else starts.
#pragma once

#include "platform/portable_types.h"

#include <optional>

namespace qel::host::automation {

// The program's exit status when the command line asks for registration;
// nullopt when it does not (the program starts as usual).
QEL_EXPORT std::optional<int> runRegistrationSwitches(int argc, char** argv);

}  // namespace qel::host::automation
