/*
 * Lists symbols, labels and bit symbols by scope, looks one up by name, and can set a bit to 0 or
 * 1. A walk asks the core for the first entry, then for the next until the call fails, and the
 * core's error number then tells a list that ran out from one that broke off. SymbolWalk carries
 * that outcome back to the command, which derives its result from it. Symbols and labels share one
 * routine and differ in kind and title, while bits have their own walk because their values are
 * read from target memory.
 */
#include "host/frame/errors/err_functions.h"
#include "host/srcwin/scri_functions.h"
#include "targetgui/command/ascii_case.h"
#include "targetgui/command/command_checks.h"
#include "targetgui/command/command_errors.h"
#include "targetgui/command/command_handlers.h"
#include "targetgui/command/core_codes.h"
#include "targetgui/command/core_functions.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qel::targetgui {
namespace {

constexpr std::uint32_t kNoMoreSymbols = 1567;
constexpr std::int32_t kSymbolNotFound = 6401;
constexpr std::int32_t kBitSymbolService = 275;

enum class Scope { Global, Local };

// The word is upper-cased in a copy, so "g" and "Global" both match; any other word gives nothing,
// which the callers turn into a syntax error.
std::optional<Scope> scopeOf(const char* text) {
    std::string word = text;
    toUpper(word.data());
    if (word == "G" || word == "GLOBAL") return Scope::Global;
    if (word == "L" || word == "LOCAL") return Scope::Local;
    return std::nullopt;
}

// How a walk through one list ended.
struct SymbolWalk {
    // Counts the entries fetched, including those passed over because their name differs from the
    // one sought.
    int entries = 0;
    bool found = false;
    // Stays 0 when the walk stops early, at the name sought or at a failed memory read.
    std::uint32_t endError = 0;
};

// Symbols and labels: every entry, or the first named `only`.
SymbolWalk walkSymbols(Scope scope, std::int32_t kind, const char* only) {
    SymbolWalk walk;
    const auto next = scope == Scope::Global ? core().LOAD_GlobalSymToVal : core().LOAD_LocalSymToVal;
    for (std::int32_t mode = kWalkFirst;; mode = kWalkNext) {
        const char* name = nullptr;
        std::uint32_t value = 0;
        if (!next(kind, &name, &value, mode)) {
            // Taken straight after the failed call, before any other core call is made.
            walk.endError = core().ERR_GetErrID();
            return walk;
        }
        ++walk.entries;
        // The comparison is exact, including case, unlike that of the scope word.
        if (only && std::string_view(name ? name : "") != only) continue;
        // The same 32 bits are shown twice, the second time as a signed number: FFFFFFFFH is
        // followed by (-1).
        SCRI_Printf("\t%s = %XH (%d)\n", name ? name : "", value, static_cast<int>(value));
        if (only) {
            walk.found = true;
            return walk;
        }
    }
}

void symbolHeader(Scope scope, const char* title) {
    SCRI_Printf(scope == Scope::Global ? "GLOBAL %s:\n" : "LOCAL %s:\n", title);
}

// An empty list that simply ran out is no failure, but leaves "not found".
int emptyListResult(const SymbolWalk& walk) {
    // Any other error means the walk broke off at its first entry, so the command fails.
    if (walk.endError != kNoMoreSymbols) return 0;
    ERR_SetErrMsg(kSymbolNotFound);
    return 1;
}

int symbols(Arguments& args, std::int32_t kind, const char* title) {
    if (!argumentCount(args, 0, 2)) return 0;
    if (args.argc() == 1) {
        symbolHeader(Scope::Global, title);
        const SymbolWalk global = walkSymbols(Scope::Global, kind, nullptr);
        symbolHeader(Scope::Local, title);
        const SymbolWalk local = walkSymbols(Scope::Local, kind, nullptr);
        // Both lists have been printed by now. A global list that broke off after some entries
        // fails the command; one without entries leaves the result to the local walk.
        if (global.entries > 0 && global.endError != kNoMoreSymbols) return fail(static_cast<std::int32_t>(global.endError));
        return local.entries == 0 ? emptyListResult(local) : 1;
    }
    const auto scope = scopeOf(args[1]);
    if (!scope) return fail(cmd_error::kSyntax);
    symbolHeader(*scope, title);
    if (args.argc() == 2) {
        const SymbolWalk walk = walkSymbols(*scope, kind, nullptr);
        return walk.entries == 0 ? emptyListResult(walk) : 1;
    }
    const SymbolWalk walk = walkSymbols(*scope, kind, args[2]);
    // The name goes into text slot 0 of the current error, but the command still returns 1. cmdBit
    // treats an unknown name as a failure instead.
    if (!walk.found && walk.endError == kNoMoreSymbols) core().ERR_SetErrstr(0, args[2]);
    return 1;
}

struct BitEntry {
    std::string name;
    std::uint32_t bit = 0;
    std::uint32_t address = 0;
};

bool readBit(const BitEntry& entry, std::uint8_t& byte) {
    return core().IN1_Get_MemNC(entry.address, 1, &byte) == 1;
}

int printBit(const BitEntry& entry) {
    std::uint8_t byte = 0;
    if (!readBit(entry, byte)) return 0;
    // Only the low three bits of the number choose the bit within the byte: for byte 24H, bit 5
    // gives (24H >> 5) & 1 = 1, and so would bit 13.
    SCRI_Printf("\t%s = %d,%XH    %d\n", entry.name.c_str(), static_cast<int>(entry.bit), entry.address,
                (byte >> (entry.bit & 7u)) & 1);
    return 1;
}

void bitHeader(Scope scope) {
    SCRI_Printf(scope == Scope::Global ? "GLOBAL BIT SYMBOL:\n" : "LOCAL BIT SYMBOL:\n");
}

// Every entry printed, or the one named `only` returned unprinted.
std::optional<BitEntry> walkBits(Scope scope, const char* only, SymbolWalk& walk, bool& readFailed) {
    // The named entry is returned without reading memory, so that the caller can change the bit
    // before printing it. An empty result can mean a list that ended or a read that failed, which
    // is why readFailed is passed separately.
    const auto next = scope == Scope::Global ? core().LOAD_GlobalBitToVal : core().LOAD_LocalBitToVal;
    for (std::int32_t mode = kWalkFirst;; mode = kWalkNext) {
        const char* name = nullptr;
        BitEntry entry;
        if (!next(&name, &entry.bit, &entry.address, mode)) {
            walk.endError = core().ERR_GetErrID();
            return std::nullopt;
        }
        ++walk.entries;
        entry.name = name ? name : "";
        if (only) {
            if (entry.name == only) {
                walk.found = true;
                return entry;
            }
            continue;
        }
        // One unreadable byte ends the listing; the lines already printed stay.
        if (!printBit(entry)) {
            readFailed = true;
            return std::nullopt;
        }
    }
}

// Unlike emptyListResult, this reports an empty list through fail even when it simply ran out.
int emptyBitList(const SymbolWalk& walk) {
    if (walk.endError == kNoMoreSymbols) return fail(kSymbolNotFound);
    return fail(static_cast<std::int32_t>(walk.endError));
}

}  // namespace

int cmdSymbol(Arguments& args) { return symbols(args, 1, "SYMBOL"); }
int cmdLabel(Arguments& args) { return symbols(args, 0, "LABEL"); }

int cmdBit(Arguments& args) {
    if (core().IN1_Get_service_info(kBitSymbolService) == 0) return fail(cmd_error::kUnknownCommand);
    if (!runPermitted(args)) return 0;
    if (!argumentCount(args, 0, 3)) return 0;
    bool readFailed = false;
    if (args.argc() == 1) {
        SymbolWalk global;
        bitHeader(Scope::Global);
        walkBits(Scope::Global, nullptr, global, readFailed);
        if (readFailed) return 0;
        // Checked before the local list starts, so a broken global walk prints no local header.
        if (global.entries > 0 && global.endError != kNoMoreSymbols) return fail(static_cast<std::int32_t>(global.endError));
        SymbolWalk local;
        bitHeader(Scope::Local);
        walkBits(Scope::Local, nullptr, local, readFailed);
        if (readFailed) return 0;
        return local.entries == 0 ? emptyBitList(local) : 1;
    }
    const auto scope = scopeOf(args[1]);
    if (!scope) return fail(cmd_error::kSyntax);
    // The new value is checked before the walk and before any memory access. Only the exact texts
    // "0" and "1" pass, so "01" is a syntax error.
    std::optional<int> value;
    if (args.argc() == 4) {
        const std::string_view text = args[3];
        if (text != "0" && text != "1") return fail(cmd_error::kSyntax);
        value = text == "1" ? 1 : 0;
    }
    SymbolWalk walk;
    if (args.argc() == 2) {
        bitHeader(*scope);
        walkBits(*scope, nullptr, walk, readFailed);
        if (readFailed) return 0;
        return walk.entries == 0 ? emptyBitList(walk) : 1;
    }
    const auto entry = walkBits(*scope, args[2], walk, readFailed);
    if (!entry) {
        // The name is put into the error's text slot before fail raises the error.
        if (walk.endError == kNoMoreSymbols) core().ERR_SetErrstr(0, args[2]);
        return fail(static_cast<std::int32_t>(walk.endError));
    }
    if (value) {
        std::uint8_t byte = 0;
        if (!readBit(*entry, byte)) return 0;
        const std::uint8_t mask = static_cast<std::uint8_t>(1u << (entry->bit & 7u));
        // The byte is written only if the bit has to change, and its other seven bits are kept.
        // Setting bit 3 in 10H uses mask 08H and writes 18H.
        if (((byte & mask) != 0) != (*value == 1)) {
            byte = static_cast<std::uint8_t>(*value ? byte | mask : byte & ~mask);
            if (core().IN1_Put_Mem(entry->address, 1, &byte) != 1) return 0;
        }
    }
    bitHeader(*scope);
    // Memory is read again here, so the value shown is what the target returns after the write.
    return printBit(*entry);
}

}  // namespace qel::targetgui
