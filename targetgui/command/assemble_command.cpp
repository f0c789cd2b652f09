/*
 * Runs the interactive line assembler: it picks a start address, then prompts, reads a line, has
 * the core assemble it and moves on by the bytes produced. The position lives in the target
 * state's assembly record, so a later command without an argument carries on where the last one
 * stopped, or at the program counter once restartAtPc is set. An empty answer or the end of input
 * finishes the command with success.
 */
#include "host/frame/app/mcu_queries.h"
#include "host/frame/errors/err_functions.h"
#include "host/srcwin/scri_functions.h"
#include "targetgui/command/answer_text.h"
#include "targetgui/command/command_checks.h"
#include "targetgui/command/command_errors.h"
#include "targetgui/command/command_handlers.h"
#include "targetgui/command/command_language.h"
#include "targetgui/command/core_codes.h"
#include "targetgui/command/core_functions.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qel::targetgui {
namespace {

constexpr std::int32_t kAssemblerService = 1023;
constexpr std::int32_t kFirstBreak = 258;
constexpr std::int32_t kNextBreak = 259;
constexpr int kLabelColumn = 12;

// Both branches fill 14 columns after the address, so the typed text lines up. A label is cut to
// 12 characters and padded: "main" takes 4, the colon and blank 2, and the padding 12 - 4 = 8.
void prompt(std::uint32_t address) {
    SCRI_Printf("%0*lX   ", commandLanguage().addressWidth(), static_cast<unsigned long>(address));
    const char* label = core().LOAD_ValToSym(0, address);
    if (label && *label) {
        const std::string shown = std::string(label).substr(0, kLabelColumn);
        SCRI_Printf("%-.12s: %*s", shown.c_str(), kLabelColumn - static_cast<int>(shown.size()), "");
    } else {
        SCRI_Printf("%14s", "");
    }
}

// A breakpoint inside the bytes of a new instruction would stop on a
// fragment of it; one on its first byte stays.
void disableBreaksInside(std::uint32_t from, std::uint32_t to) {
    // The walk passes no position of its own to the core, only first or next, so the addresses are
    // gathered before any entry is changed.
    std::vector<std::uint32_t> inside;
    for (std::int32_t mode = kFirstBreak;; mode = kNextBreak) {
        std::uint32_t address = 0;
        std::int32_t state = 0;
        if (!core().IN1_Get_BP(&address, &state, mode)) break;
        if (address > from && address < to) inside.push_back(address);
    }
    for (const std::uint32_t address : inside) core().IN1_Disable_BP(address);
    // The walk ends through a failed call, which is expected here and must not remain as the
    // command's error.
    ERR_SetErrMsg(0);
}

}  // namespace

int cmdAssemble(Arguments& args) {
    if (core().IN1_Get_service_info(kAssemblerService) == 0) return fail(cmd_error::kUnknownCommand);
    if (!runPermitted(args)) return 0;
    if (!argumentCount(args, 0, 1)) return 0;
    AssemblyState& state = commandLanguage().targetState().assembly;
    std::uint32_t address = state.address;
    if (args.argc() == 2) {
        std::int32_t value = 0;
        if (!core().EXP_ASM_Eval(args[1], 16, 0, &value)) return 0;
        address = static_cast<std::uint32_t>(value);
    } else if (state.restartAtPc) {
        if (!core().IN1_Get_PC(&address)) return 0;
    }
    const auto top = static_cast<std::uint32_t>(core().IN1_Get_mcu_info(host::kMcuTopAddress));
    // Only a typed address can be reported as out of range. A remembered one lies above the top
    // after an instruction that ran past it, and then the command ends quietly.
    if (address > top) return args.argc() == 2 ? fail(cmd_error::kAddressOutOfRange) : 1;
    state.address = address;
    SCRI_Printf("ADDRESS>   LABEL         PROGRAM\n");
    state.restartAtPc = false;
    for (;;) {
        prompt(state.address);
        // Nobody can answer without a script window.
        if (!GetScrWnd()) return 1;
        const auto answer = readAnswer();
        if (!answer || answer->empty()) return 1;
        const std::string& line = *answer;
        const std::uint32_t old = state.address;
        std::uint32_t next = old;
        // next goes in as the start address and comes back as the address after the instruction.
        // On failure the message is shown and the same address is prompted again, since
        // state.address has not moved.
        if (!core().ASM_MakeAsm(&next, line.c_str())) {
            ERR_DispErrMsg();
            continue;
        }
        core().EVT_RequestMode(1);
        disableBreaksInside(old, next);
        state.address = next;
        // Nothing was produced, so the same address is asked for again. This also keeps next - 1
        // below from wrapping when both are 0.
        if (next == old) continue;
        // next - 1 is the last byte written. With a top of 0xFFFF, two bytes at 0xFFFE give next =
        // 0x10000, and next - 1 equals the top: memory is exactly full and the next bare command
        // restarts at the program counter.
        if (next - 1 > top) return fail(cmd_error::kAddressOutOfRange);
        if (next - 1 == top) {
            state.restartAtPc = true;
            return 1;
        }
    }
}

}  // namespace qel::targetgui
