// A short debugging session against a connected target, printed as a log:
// connect, write a small program, run to a breakpoint, step, show registers
// and memory.
#pragma once

#include "session/core_entry_points.h"

#include <cstdio>
#include <string>

namespace qel::session {

class DebugSession {
public:
    DebugSession(const CoreLibraries& libraries, std::FILE* log)
        : libraries_(libraries), core_(libraries.core()), log_(log) {}

    // Runs every step against the monitor at host:port; false after the first
    // failed step, which is logged with the core's error.
    // The program is written to an S-record file in the work folder and
    // downloaded from there.
    bool run(const std::string& workFolder, const std::string& host, int port);

private:
    bool connect(const std::string& settingsFile, const std::string& host, int port);
    bool downloadProgram(const std::string& workFolder);
    bool runToBreakpoint();
    bool stepInstructions();
    void showRegisters();
    bool showMemory(std::uint32_t address, std::uint32_t count);
    void listProgram(std::uint32_t address, int lines);

    // Logs a failed call with the current error and returns false.
    bool failed(const char* what);

    const CoreLibraries& libraries_;
    const CoreEntryPoints& core_;
    std::FILE* log_;
};

}  // namespace qel::session
