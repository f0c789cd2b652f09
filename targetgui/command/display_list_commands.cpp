/*
 * Keeps a list of expressions in the target state and prints their values on request. cmdDisplay()
 * adds one or lists the texts alone, the undisplay commands remove one or all, and
 * printDisplayList() evaluates each entry again, so the values shown are those of the moment.
 */
#include "host/srcwin/scri_functions.h"
#include "targetgui/command/command_checks.h"
#include "targetgui/command/command_errors.h"
#include "targetgui/command/command_handlers.h"
#include "targetgui/command/command_language.h"
#include "targetgui/command/core_functions.h"

#include <cstdint>

namespace qel::targetgui {
namespace {

DisplayList& displayList() { return commandLanguage().targetState().display; }

}  // namespace

void printDisplayList() {
    const auto& slots = displayList().slots();
    for (std::size_t slot = 0; slot < slots.size(); ++slot) {
        // The number printed is the slot's index. Empty slots are skipped, not closed up, so the
        // numbers shown can have gaps.
        if (!slots[slot]) continue;
        std::uint32_t value = 0;
        // The first expression that no longer evaluates ends the list, so a
        // stop out of scope prints one error rather than thirty.
        if (!core().EXP_Eval(slots[slot]->c_str(), 16, 0, &value)) return;
        SCRI_Printf("[%d] %s = %#x\n", static_cast<int>(slot), slots[slot]->c_str(), value);
    }
}

int cmdDisplay(Arguments& args) {
    if (!args.allPresent() || args.argc() > 2) return fail(cmd_error::kSyntax);
    if (args.argc() == 1) {
        const auto& slots = displayList().slots();
        for (std::size_t slot = 0; slot < slots.size(); ++slot) {
            if (slots[slot]) SCRI_Printf("[%d] %s\n", static_cast<int>(slot), slots[slot]->c_str());
        }
        return 1;
    }
    std::uint32_t value = 0;
    // Evaluated only as a test: an expression that fails now is refused and never reaches the
    // list. The value itself is not used.
    if (!core().EXP_Eval(args[1], 16, 0, &value)) return 0;
    if (const auto slot = displayList().add(args[1])) {
        SCRI_Printf("[%d] %s\n", *slot, args[1]);
    } else {
        SCRI_Printf("Can't add new expression.\n");
    }
    return 1;
}

int cmdUndisplay(Arguments& args) {
    if (!argumentCount(args, 1, 1)) return 0;
    std::uint32_t number = 0;
    if (!core().EXP_Eval(args[1], 16, 0, &number)) return 0;
    // Read as signed before widening, so FFFFFFFF reaches remove() as -1 and not as 4294967295.
    const std::int64_t slot = static_cast<std::int32_t>(number);
    if (const auto text = displayList().remove(slot)) {
        SCRI_Printf("Deleted [%ld] %s\n", static_cast<long>(slot), text->c_str());
    } else {
        SCRI_Printf("Can't find such number of expression.\n");
    }
    return 1;
}

int cmdUndisplayAll(Arguments& args) {
    if (args.argc() != 1) return fail(cmd_error::kSyntax);
    SCRI_Printf("Deleted all expressions.\n");
    displayList().clear();
    return 1;
}

}  // namespace qel::targetgui
