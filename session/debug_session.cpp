/*
 * Drives a target through a fixed debugging sequence: connect, download a small loop, run to a
 * breakpoint in its subroutine, step back out of it, dump memory and disconnect. Target access
 * goes through the entry points in core_, and progress and failures are printed to log_. Each step
 * builds on the state the one before it left, such as the stop at the breakpoint, so the order
 * matters. A step that fails prints the reason and returns false, which ends the sequence.
 */
#include "session/debug_session.h"

#include "platform/system/tick_count.h"
#include "session/srecord_file.h"

#include <array>
#include <chrono>
#include <cinttypes>
#include <vector>

namespace qel::session {
namespace {

// A loop that calls a subroutine: the main line at 0x1000, the subroutine at
// 0x2000, the stack below 0x4000.
constexpr std::uint32_t kMain = 0x1000;
constexpr std::uint32_t kSubroutine = 0x2000;
constexpr std::uint32_t kStackTop = 0x4000;
// The jump operands are absolute addresses, low byte first: 00 20 00 is 2000h. They must be
// changed along with kSubroutine and kMain.
constexpr std::array<std::uint8_t, 10> kMainCode = {
    0xCD, 0x00, 0x20, 0x00,  // JSR.A  2000h
    0xA1, 0x8E,              // INC.W  A0
    0xCC, 0x00, 0x10, 0x00,  // JMP.A  1000h
};
constexpr std::array<std::uint8_t, 2> kSubroutineCode = {
    0xDE,  // NOP
    0xDF,  // RTS
};

constexpr std::int32_t kLoadMemoryImage = 6;
constexpr std::int32_t kSRecordFile = 1;

constexpr std::int32_t kRegisterA0 = 4;
constexpr std::int32_t kRegisterIsp = 17;
constexpr std::int32_t kRegisterCount = 36;
constexpr std::int32_t kStopped = 261;
constexpr auto kRunLimit = std::chrono::seconds(5);

}  // namespace

bool DebugSession::run(const std::string& workFolder, const std::string& host, int port) {
    if (!connect(workFolder + "/qelvar.ini", host, port)) return false;
    // The first failure skips the remaining steps, but the disconnect below still runs once the
    // connection was made.
    const bool ok = downloadProgram(workFolder) && runToBreakpoint() && stepInstructions() &&
                    showMemory(kStackTop - 16, 16) && showMemory(kMain, 16);
    core_.disconnect();
    std::fprintf(log_, "disconnected\n");
    return ok;
}

bool DebugSession::connect(const std::string& settingsFile, const std::string& host, int port) {
    core_.setInitFile(settingsFile.c_str());
    // The core gets the already loaded transport library before it is asked to connect.
    if (!core_.setParlexInstance(libraries_.transport())) return failed("hand over the transport");
    if (!core_.setEnvironment("MONTIVO", 10, 0)) return failed("set the link environment");
    // The connect call takes writable character pointers, so host and port are passed as local
    // copies.
    std::string hostText = host;
    std::string portText = std::to_string(port);
    std::fprintf(log_, "connecting to %s:%s\n", host.c_str(), portText.c_str());
    if (!core_.connect(282, hostText.data(), portText.data())) return failed("connect");
    if (!core_.initialiseTarget()) return failed("initialise the target");
    const char* link = nullptr;
    core_.connectionText(&link);
    std::string firmware = core_.firmwareVersion() ? core_.firmwareVersion() : "(unknown)";
    // Trailing line ends and blanks would break the log line below.
    while (!firmware.empty() && (firmware.back() == '\n' || firmware.back() == ' '))
        firmware.pop_back();
    std::fprintf(log_, "connected: %s, monitor: %s\n", link ? link : "(unnamed link)",
                 firmware.c_str());
    return true;
}

bool DebugSession::downloadProgram(const std::string& workFolder) {
    const std::string program = workFolder + "/loop.mot";
    // This failure arises outside the core, so it is printed with the writer's own text and not
    // through failed(), which asks the core for its error.
    if (const system::FileWriteResult written =
            writeSRecords(program, {{kMain, kMainCode}, {kSubroutine, kSubroutineCode}});
        !written) {
        std::fprintf(log_, "cannot write %s\n", written.failure().c_str());
        return false;
    }
    if (!core_.loadFile(program.c_str(), "", kLoadMemoryImage, kSRecordFile, -1, nullptr, 0, "",
                        "Qelvar"))
        return failed("download the program");
    std::fprintf(log_, "downloaded %s:\n", program.c_str());
    listProgram(kMain, 3);
    listProgram(kSubroutine, 2);
    // The loop starts with an empty stack at 4000h and A0 at 0. A0 is raised only after the
    // subroutine returns, so it counts completed calls.
    if (!core_.writeRegister(kRegisterIsp, kStackTop) || !core_.writeRegister(kRegisterA0, 0) ||
        !core_.writePc(kMain))
        return failed("set the start registers");
    return true;
}

bool DebugSession::runToBreakpoint() {
    if (!core_.setBreakpoint(kSubroutine)) return failed("set a breakpoint");
    std::fprintf(log_, "breakpoint set at %06" PRIX32 "h\n", kSubroutine);
    if (!core_.goWithBreakpoints(kMain)) return failed("go");
    std::fprintf(log_, "running from %06" PRIX32 "h\n", kMain);
    const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
    std::int32_t state = 0;
    // Asks at least once, then about every 10 ms until the target stops or five seconds have
    // passed.
    do {
        if (!core_.checkRun(&state)) return failed("ask the run state");
        if (state == kStopped) break;
        system::sleepMs(10);
    } while (std::chrono::steady_clock::now() < deadline);
    // Leaving the loop by the deadline is no core error, so the message is written here.
    if (state != kStopped) {
        std::fprintf(log_, "the target did not stop within %lld s\n",
                     static_cast<long long>(kRunLimit.count()));
        return false;
    }
    std::uint32_t pc = 0;
    if (!core_.readPc(&pc)) return failed("read the program counter");
    std::fprintf(log_, "stopped at %06" PRIX32 "h\n", pc);
    showRegisters();
    return true;
}

// Follows the program from the stop at 2000h: the NOP leads to 2001h, the RTS back to 1004h behind
// the four-byte JSR, and the step over INC.W to 1006h. A0 then reads 1.
bool DebugSession::stepInstructions() {
    std::uint32_t pc = 0;
    if (!core_.step(&pc, 1)) return failed("step");
    std::fprintf(log_, "stepped one instruction: pc %06" PRIX32 "h\n", pc);
    if (!core_.step(&pc, 1)) return failed("step");
    std::fprintf(log_, "stepped the return: pc %06" PRIX32 "h\n", pc);
    if (!core_.stepOver(&pc, 1)) return failed("step over");
    std::fprintf(log_, "stepped over one instruction: pc %06" PRIX32 "h\n", pc);
    showRegisters();
    return true;
}

void DebugSession::showRegisters() {
    std::fprintf(log_, "registers:");
    for (std::int32_t n = 0, shown = 0; n < kRegisterCount; ++n) {
        const char* name = nullptr;
        std::uint32_t value = 0;
        std::int32_t digits = 0;
        // Numbers that cannot be read or have no name are left out without failing the step.
        if (!core_.readRegister(n, &name, &value, &digits) || !name || !*name) continue;
        // Counts printed registers, not register numbers, so skipped ones leave no gaps in the
        // rows of six.
        if (shown++ % 6 == 0) std::fprintf(log_, "\n ");
        // The core supplies the width: 2Ah with four digits prints as 002A.
        std::fprintf(log_, " %-4s=%0*" PRIX32, name, static_cast<int>(digits), value);
    }
    std::fprintf(log_, "\n");
}

bool DebugSession::showMemory(std::uint32_t address, std::uint32_t count) {
    std::vector<std::uint8_t> bytes(count);
    if (!core_.readMemory(address, count, bytes.data())) return failed("read memory");
    std::fprintf(log_, "memory %06" PRIX32 "h:", address);
    for (std::uint8_t b : bytes) std::fprintf(log_, " %02X", b);
    std::fprintf(log_, "\n");
    return true;
}

// The address is handed over by pointer and not advanced here, so the listing relies on the call
// to move it to the next instruction. A failure just ends the listing, and the download still
// counts as done.
void DebugSession::listProgram(std::uint32_t address, int lines) {
    for (int i = 0; i < lines; ++i) {
        char* line = nullptr;
        if (!core_.disassembleLine(&address, &line) || !line) return;
        std::fprintf(log_, "  %s", line);
    }
}

// Returns false in each case, so a step can report and give up in one statement. The comma and
// detail are left out when the core has no error text.
bool DebugSession::failed(const char* what) {
    const std::uint32_t error = core_.errorNumber();
    const char* detail = core_.errorText(0);
    std::fprintf(log_, "failed to %s: error %" PRIu32 "%s%s\n", what, error,
                 detail && *detail ? ", " : "", detail ? detail : "");
    return false;
}

}  // namespace qel::session
