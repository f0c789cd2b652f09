/*
 * Lists target memory as disassembled instructions, either as a ready-made line per instruction or
 * as columns for address, code, label and instruction. Both commands enter disassemble(), which
 * checks the arguments, settles the addresses and mode flags, then decodes one instruction per
 * turn of a loop. The position lives in the target state and is shared by both layouts, while each
 * layout has its own flags; a command without addresses goes on from that position. Two guard
 * objects put the core's module and flags back on each way out.
 */
#include "host/srcwin/scri_functions.h"
#include "targetgui/command/command_checks.h"
#include "targetgui/command/command_errors.h"
#include "targetgui/command/command_handlers.h"
#include "targetgui/command/command_language.h"
#include "targetgui/command/core_functions.h"
#include "targetgui/command/memory_units.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace qel::targetgui {
namespace {

// The service that says the target has M and X operand-width flags.
constexpr std::int32_t kModeFlagService = 1011;
constexpr int kDefaultLines = 10;
constexpr int kCodeWidth = 14;

enum class Form { Listing, Columns };

// Cuts trailing white space and adds one line end, so texts with and without a line end of their
// own print alike: "NOP \r\n" becomes "NOP\n", and null becomes a bare "\n".
std::string trimmedLine(const char* text) {
    std::string line = text ? text : "";
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    return line + "\n";
}

// The mode-flag arguments 3 and 4; false with 2600 for a flag other than 0
// or 1 or for three or more than four arguments.
bool readModeFlags(const Arguments& args, std::optional<ModeFlags>& flags) {
    // argc counts the command word too, so four arguments mean argc 5. With two or fewer, flags
    // stays empty and the caller finds the flags elsewhere.
    const int count = args.argc() - 1;
    if (count <= 2) return true;
    if (count != 4 || !args.allPresent()) return fail(cmd_error::kSyntax);
    std::int32_t m = 0;
    std::int32_t x = 0;
    if (!core().EXP_ASM_Eval(args[3], 16, 1, &m) || (m != 0 && m != 1)) return fail(cmd_error::kSyntax);
    if (!core().EXP_ASM_Eval(args[4], 16, 1, &x) || (x != 0 && x != 1)) return fail(cmd_error::kSyntax);
    flags = ModeFlags{static_cast<std::uint32_t>(m), static_cast<std::uint32_t>(x), false};
    return true;
}

// Puts the module that was current back however the listing ends.
class ModuleScopeKept {
public:
    ModuleScopeKept() {
        const char* name = core().LOAD_GetNowObj();
        // Copied, because the listing changes the module scope before this name is used again.
        // Without a name nothing is put back.
        if (name && *name) saved_ = name;
    }
    ~ModuleScopeKept() {
        if (saved_) core().LOAD_SetObjScope(saved_->c_str());
    }
    ModuleScopeKept(const ModuleScopeKept&) = delete;
    ModuleScopeKept& operator=(const ModuleScopeKept&) = delete;

private:
    std::optional<std::string> saved_;
};

// The disassembler's own flags while a command lists with its pair.
class DisassemblerFlagsKept {
public:
    // Must be built before the listing sets its own flags, since it saves what the disassembler
    // holds at that moment. When inactive it leaves the core alone.
    explicit DisassemblerFlagsKept(bool active) : active_(active) {
        if (active_) core().ASM2_GetMXFlag(&m_, &x_);
    }
    ~DisassemblerFlagsKept() {
        if (active_) core().ASM2_SetMXFlag(m_, x_);
    }
    DisassemblerFlagsKept(const DisassemblerFlagsKept&) = delete;
    DisassemblerFlagsKept& operator=(const DisassemblerFlagsKept&) = delete;

private:
    bool active_;
    std::uint32_t m_ = 0;
    std::uint32_t x_ = 0;
};

void readTargetFlags(ModeFlags& flags) {
    std::int32_t m = 0;
    std::int32_t x = 0;
    if (core().IN1_Get_MX(&m, &x)) {
        flags.m = static_cast<std::uint32_t>(m);
        flags.x = static_cast<std::uint32_t>(x);
    }
}

void printColumns(const char* addressText, const char* codeText, const char* label,
                  const char* instruction) {
    const std::string code = codeText ? codeText : "";
    const std::string text = trimmedLine(instruction);
    SCRI_Printf("%s   %-*.*s %-10.10s%s", addressText ? addressText : "", kCodeWidth, kCodeWidth,
                code.c_str(), label && *label ? label : "          ", text.c_str());
    // Code text longer than 14 characters goes on in further lines: 20 characters print as 14 and
    // then 6. The nine blanks reach the code column when the address text is six characters wide.
    for (std::size_t at = kCodeWidth; at < code.size(); at += kCodeWidth) {
        SCRI_Printf("         %-*.*s\n", kCodeWidth, kCodeWidth, code.c_str() + at);
    }
}

int disassemble(Arguments& args, Form form) {
    ListingState& listing = commandLanguage().targetState().listing;
    ModeFlags& flags =
        form == Form::Columns ? listing.neoDisassembleFlags : listing.disassembleFlags;
    const bool hasModeFlags = core().IN1_Get_service_info(kModeFlagService) != 0;
    if (hasModeFlags && flags.firstUse) {
        flags.firstUse = false;
        readTargetFlags(flags);
    }
    std::optional<ModeFlags> given;
    if (!readModeFlags(args, given)) return 0;
    if (!runPermitted(args)) return 0;
    if (!args.allPresent()) return fail(cmd_error::kSyntax);
    const int count = std::min(args.argc() - 1, 2);

    std::optional<std::uint32_t> end;
    if (count == 0) {
        if (!listing.disassemblyValid) {
            std::uint32_t pc = 0;
            if (!core().IN1_Get_PC(&pc)) return 0;
            listing.disassemblyAddress = pc;
            listing.disassemblyValid = true;
        }
        if (listing.disassemblyAddress > topAddress()) return 1;
    } else {
        // Both addresses are evaluated and compared before the position is stored, so a bad
        // argument leaves the earlier position in place. The comparison is unsigned, which puts
        // 80000000 above 7FFFFFFF.
        std::int32_t start = 0;
        if (!core().EXP_ASM_Eval(args[1], 16, 0, &start)) return 0;
        if (count == 2) {
            std::int32_t last = 0;
            if (!core().EXP_ASM_Eval(args[2], 16, 0, &last)) return 0;
            if (static_cast<std::uint32_t>(start) > static_cast<std::uint32_t>(last)) {
                return fail(cmd_error::kStartAboveEnd);
            }
            end = static_cast<std::uint32_t>(last);
            listing.disassemblyEnd = *end;
        }
        listing.disassemblyAddress = static_cast<std::uint32_t>(start);
        listing.disassemblyValid = true;
    }

    // Typed flags win. Otherwise a new start address takes the target's present flags, and a
    // continued listing keeps those it stopped with.
    if (hasModeFlags) {
        if (given) flags = ModeFlags{given->m, given->x, false};
        else if (count > 0) readTargetFlags(flags);
    }
    const DisassemblerFlagsKept disassemblerFlags(hasModeFlags);
    if (hasModeFlags) core().ASM2_SetMXFlag(flags.m, flags.x);

    char* title = nullptr;
    core().ASM_GetUnAsmTitle(&title);
    if (title) {
        for (char* c = title; *c; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
        SCRI_Printf("%s\n", title);
    }
    const ModuleScopeKept module;
    for (int lines = 0;; ) {
        const std::uint32_t at = listing.disassemblyAddress;
        // Taken before each decode, so the stored flags belong to the address where a listing
        // would go on. After ten lines the eleventh instruction is decoded but not printed; the
        // position is set back to it, and these flags match it.
        if (hasModeFlags) core().ASM2_GetMXFlag(&flags.m, &flags.x);
        core().LOAD_SetAddrScope(at);
        std::uint32_t next = at;
        int made = 0;
        const char* label = nullptr;
        char* addressText = nullptr;
        char* codeText = nullptr;
        char* instruction = nullptr;
        char* line = nullptr;
        if (form == Form::Columns) {
            label = core().LOAD_ValToSym(0, at);
            made = core().ASM_MakeUnAsm(&next, &addressText, &codeText, &instruction);
        } else {
            made = core().ASM_Get_UnLasm(&next, &line);
        }
        // A failure on the first instruction fails the command; once something has been listed, it
        // only ends the listing.
        if (!made) return lines == 0 ? 0 : 1;
        listing.disassemblyAddress = next;
        if (!end) {
            if (lines == kDefaultLines) {
                listing.disassemblyAddress = at;
                return 1;
            }
            ++lines;
        } else {
            lines = 1;
        }
        if (form == Form::Columns) printColumns(addressText, codeText, label, instruction);
        else SCRI_Printf("%s", trimmedLine(line).c_str());
        // The range takes in an instruction that starts at or below the end. With end 1003, a
        // two-byte instruction at 1002 is printed whole, and next, now 1004, stops the loop.
        if (end && next > *end) return 1;
        // An instruction that takes no bytes would list the same place for
        // ever.
        if (next == at) return 1;
        if (SCRI_CheckStop() == 1) return 1;
        // The address has wrapped past the top. Marking the position invalid makes the next
        // listing without addresses start from the PC.
        if (next < at) {
            listing.disassemblyValid = false;
            listing.disassemblyAddress = at;
            return 1;
        }
    }
}

}  // namespace

int cmdDisassemble(Arguments& args) { return disassemble(args, Form::Listing); }
int cmdNeoDisassemble(Arguments& args) { return disassemble(args, Form::Columns); }

}  // namespace qel::targetgui
