/*
 * Answers questions about source lines and files from the line tables and the
 * debugging-information database, turning a miss into an empty optional, null or false. The looser
 * address lookups try the exact address first and then walk one address at a time inside the
 * enclosing function. Listing source names depends on call order: the position lives in
 * queryPositions() or debugInfo(), not with the caller, so interleaved listings move the same
 * position.
 */
#include "core/loaders/line_queries.h"

#include <algorithm>

#include "core/loaders/address_space.h"
#include "core/loaders/debug_info_access.h"
#include "core/loaders/query_errors.h"
#include "core/loaders/query_modes.h"
#include "core/symbols/srcline.h"
#include "core/target/error_state.h"

namespace qel::core::loaders::line_queries {
namespace {

constexpr std::uint32_t kLastLine = 0xFFFF;

// Raises no error, because the walks below probe many addresses and only a search that fails as a
// whole should report one.
std::optional<SourceLine> exactLine(std::uint32_t address) {
    SourceLine found;
    if (!SRCLINE_AddrToLine(address, &found.file, &found.line)) return std::nullopt;
    return found;
}

// T appears only in the result, so callers have to name it.
template <class T>
std::optional<T> fail(std::uint32_t error) {
    errorState().raise(error);
    return std::nullopt;
}

const char* failText(std::uint32_t error) {
    errorState().raise(error);
    return nullptr;
}

}  // namespace

std::optional<SourceLine> addrToLine(std::uint32_t address) {
    if (auto found = exactLine(address)) return found;
    return fail<SourceLine>(query_errors::kNoLine);
}

std::optional<SourceLine> addrToLineForward(std::uint32_t address) {
    if (auto found = exactLine(address)) return found;
    if (const auto function = debugInfo().addrToFunc(address)) {
        // Code lives in the 24-bit address space: a range a broken file
        // stretched beyond it is not walked.
        const std::uint32_t last = std::min(function->high, kTopAddress);
        // Counted in 64 bits: after address 0xFFFFFFFF a 32-bit counter would wrap to 0 and walk
        // from the bottom of memory. The function's high address is itself probed.
        for (std::uint64_t at = std::uint64_t{address} + 1; at <= last; ++at)
            if (auto found = exactLine(static_cast<std::uint32_t>(at))) return found;
    }
    return fail<SourceLine>(query_errors::kNoLine);
}

std::optional<SourceLine> nearAddrToLine(std::uint32_t address) {
    if (auto found = exactLine(address)) return found;
    if (const auto function = debugInfo().addrToFunc(address)) {
        // The counter stands one above the next address to probe. For address 0x105 in a function
        // starting at 0x100 it tries 0x104 down to 0x100, the start included; an address above the
        // address space begins at kTopAddress.
        for (std::uint32_t at = std::min(address, kTopAddress + 1); at > function->low && at > 0;)
            if (auto found = exactLine(--at)) return found;
    }
    return fail<SourceLine>(query_errors::kNoLine);
}

std::optional<std::uint32_t> lineToAddr(const char* file, std::uint32_t line) {
    std::uint32_t address = 0;
    if (file && SRCLINE_LineToAddr(file, line & 0xFFFF, &address)) return address;
    return fail<std::uint32_t>(query_errors::kNoLine);
}

std::optional<std::uint32_t> nearLineToAddr(const char* file, std::uint32_t line) {
    // The line tables' own nearest line lies before; this one lies at or
    // after. Lines are 16-bit numbers wherever they leave the core.
    std::uint32_t address = 0;
    for (std::uint32_t at = line; file && at <= kLastLine; ++at)
        if (SRCLINE_LineToAddr(file, at, &address)) return address;
    return fail<std::uint32_t>(query_errors::kNoLine);
}

bool hasSourceInfo() {
    if (!SRCLINE_IsEmpty()) return true;
    errorState().raise(query_errors::kNoSourceInfo);
    return false;
}

const char* currentSource() {
    const char* file = nullptr;
    return SRCLINE_GetNowSrc(&file) ? file : failText(query_errors::kNoSource);
}

const char* sourceName(std::int32_t mode) {
    const auto step = stepOf(mode);
    // A mode without a step returns null before the position is touched, and raises nothing here.
    if (!step) return nullptr;
    const char* file = nullptr;
    // The position advances before the lookup, and a miss does not move it back here.
    if (SRCLINE_GetSrcName(queryPositions().sourceFiles.advance(*step), &file)) return file;
    return failText(query_errors::kNoSource);
}

const char* unitSourceName(const char* unit, std::int32_t mode) {
    const auto step = stepOf(mode);
    if (!step) return nullptr;
    const char* name = nullptr;
    // Next ignores the unit and carries on in the database's own list; any other step starts again
    // at the first name of the given unit. A null or unknown unit leaves the name null and ends in
    // the error below.
    if (*step == Step::Next) {
        name = debugInfo().nextSrcName();
    } else if (unit) {
        if (const auto id = debugInfo().compUnitId(unit)) name = debugInfo().firstSrcName(*id);
    }
    return name ? name : failText(query_errors::kNoSource);
}

const char* fullPath(const char* file) {
    const char* path = nullptr;
    return SRCLINE_GetFullPath(file, &path) ? path : failText(query_errors::kNoSource);
}

bool isValidFullPath(const char* file, const char* path) {
    if (SRCLINE_IsValidFullPath(file, path)) return true;
    errorState().raise(query_errors::kNoSource);
    return false;
}

bool setSearchPath(const char* paths) {
    // A null list is passed on as an empty string, so the tables are not handed a null pointer.
    if (SRCLINE_SetSearchPath(paths ? paths : "")) return true;
    errorState().raise(query_errors::kNoMemory);
    return false;
}

const char* searchPath() {
    const char* paths = nullptr;
    return SRCLINE_GetSearchPath(&paths) ? paths : failText(query_errors::kNoSearchPath);
}

}  // namespace qel::core::loaders::line_queries
