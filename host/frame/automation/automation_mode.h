// The program's automation switches: "-RegServer" and "-UnregServer" write
// or remove the registration file and end; "-Automation" serves automation
// clients without a window for as long as a client is connected.
#pragma once

#include "platform/portable_types.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string_view>

namespace qel::host::automation {

// The program's exit status when the command line asks for one of the
// switches; nullopt when it asks for none (the program starts as usual).
QEL_EXPORT std::optional<int> runAutomationCommandLine(int argc, char** argv);

struct ServeOptions {
    std::filesystem::path libraryFolder;  // where the three libraries are
    std::string_view product = "vq_dove";
    // A server nobody connects to ends after this time.
    std::chrono::milliseconds firstClientWait = std::chrono::seconds(30);
};

// Loads the libraries, connects the core's events and serves until the last
// client has gone (or none came). The exit status: 0, or 1 when it could not
// start.
QEL_EXPORT int serveAutomation(const ServeOptions& options);

}  // namespace qel::host::automation
