// A Dulo program that plays a kernel's task-pause side: it keeps bit 7 of
// the debug mode byte set, serves the request block (0x6C sets and 0x6E
// clears the pause bit 6 of the task's status byte, then the error code
// goes to word 0 and bit 0 of the debug mode byte is cleared), passes
// labelled places that serve as come targets, and handles the
// address-match interrupt by storing the interrupted program counter in
// `__susPC` and setting the pause bit of the break task.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace qel::test {

// The kernel's addresses the program works on.
struct ResponderAddresses {
    std::uint32_t debugMode = 0;     // __DBG_MODE
    std::uint32_t requestBlock = 0;  // __SYS_ISS
    std::uint32_t taskStatus = 0;    // __TCB_stat
    std::uint32_t breakTask = 0;     // __BRKtsk
    std::uint32_t suspendedPc = 0;   // __susPC
};

struct ResponderOptions {
    bool answers = true;     // false: requests stay pending for ever
    std::uint16_t error = 0; // the error code of every answer
};

struct Responder {
    std::uint32_t loop = 0;     // where the program starts and loops
    std::uint32_t handler = 0;  // the address-match handler (for the fixed vector)
    std::uint32_t end = 0;      // the first address after the program
    // Places inside the loop, after the request is served: "come1" to "come3".
    std::map<std::string, std::uint32_t> labels;
};

// Assembles one line at the address and advances it; false on failure.
using AssembleLine = std::function<bool(std::uint32_t& address, const std::string& line)>;

// The program assembled line by line from `at` (with ASM_MakeAsm); none,
// with the line that failed, when a line cannot be assembled. Two passes:
// the first finds where the labels fall.
std::optional<Responder> assembleResponder(std::uint32_t at, const ResponderAddresses& kernel,
                                           const ResponderOptions& options, const AssembleLine& assemble,
                                           std::string& failedLine);

}  // namespace qel::test
