// The LOAD_ exports of source lines and source files.
#include "core/api/load.h"

#include "core/loaders/export_guard.h"
#include "core/loaders/line_queries.h"
#include "core/out_parameter.h"
#include "core/symbols/srcline.h"

using qel::core::putOut;

using namespace qel::core::loaders;

namespace {

// A miss returns 0 and leaves both out parameters untouched. The line is cut to 16 bits on its way
// out.
std::int32_t give(const std::optional<SourceLine>& found, std::uint16_t* line, const char** file) {
    if (!found) return 0;
    putOut(line, static_cast<std::uint16_t>(found->line));
    putOut(file, found->file);
    return 1;
}

// Success is told by the optional and not by the value, so address 0 is a valid answer.
std::int32_t give(const std::optional<std::uint32_t>& found, std::uint32_t* address) {
    if (!found) return 0;
    putOut(address, *found);
    return 1;
}

}  // namespace

extern "C" {

// The three address exports differ in what they do when no line starts at the address itself: this
// one gives up, LOAD_AddrToLine2 searches upward and LOAD_NearAddrToLine downward, both within the
// enclosing function.
std::int32_t LOAD_AddrToLine(std::uint32_t address, std::uint16_t* line, const char** file) {
    return guardedExport(0, [&] { return give(line_queries::addrToLine(address), line, file); });
}

std::int32_t LOAD_AddrToLine2(std::uint32_t address, std::uint16_t* line, const char** file) {
    return guardedExport(
        0, [&] { return give(line_queries::addrToLineForward(address), line, file); });
}

std::int32_t LOAD_NearAddrToLine(std::uint32_t address, std::uint16_t* line, const char** file) {
    return guardedExport(0,
                         [&] { return give(line_queries::nearAddrToLine(address), line, file); });
}

std::int32_t LOAD_LineToAddr(const char* file, std::uint32_t line, std::uint32_t* address) {
    return guardedExport(0, [&] { return give(line_queries::lineToAddr(file, line), address); });
}

// Unlike LOAD_LineToAddr, the line is not masked: 0x10005 is past the last possible line and
// fails.
std::int32_t LOAD_NearLineToAddr(const char* file, std::uint32_t line, std::uint32_t* address) {
    return guardedExport(0,
                         [&] { return give(line_queries::nearLineToAddr(file, line), address); });
}

std::int32_t LOAD_ChkSrcInfo() {
    return guardedExport(0, [] { return line_queries::hasSourceInfo() ? 1 : 0; });
}

// Goes straight to the line tables, as LOAD_SetNowSrc does; their result is the return value and
// this layer raises no error of its own.
std::int32_t LOAD_SrcHaveLines(const char* file) {
    return guardedExport(0, [&] { return qel::core::SRCLINE_HasLines(file); });
}

std::int32_t LOAD_SetNowSrc(const char* file) {
    return guardedExport(0, [&] { return qel::core::SRCLINE_SetNowSrc(file); });
}

// The out parameter is written only on success. The text belongs to the line tables, so a caller
// must not free it.
std::int32_t LOAD_GetNowSrc(const char** file) {
    return guardedExport(0, [&] {
        const char* found = line_queries::currentSource();
        if (found) putOut(file, found);
        return found ? 1 : 0;
    });
}

// Null means failure here, where the integer exports use 0. It stands both for a mode that gives
// no step and for having no such source file.
const char* LOAD_GetSRCname(std::int32_t mode) {
    return guardedExport<const char*>(nullptr, [&] { return line_queries::sourceName(mode); });
}

const char* LOAD_GetSRCname2(const char* unit, std::int32_t mode) {
    return guardedExport<const char*>(nullptr,
                                      [&] { return line_queries::unitSourceName(unit, mode); });
}

const char* LOAD_GetFullPath(const char* file) {
    return guardedExport<const char*>(nullptr, [&] { return line_queries::fullPath(file); });
}

std::int32_t LOAD_IsValidFullPath(const char* file, const char* path) {
    return guardedExport(0, [&] { return line_queries::isValidFullPath(file, path) ? 1 : 0; });
}

std::int32_t LOAD_SetSearchPath(const char* paths) {
    return guardedExport(0, [&] { return line_queries::setSearchPath(paths) ? 1 : 0; });
}

std::int32_t LOAD_GetSearchPath(const char** paths) {
    return guardedExport(0, [&] {
        const char* found = line_queries::searchPath();
        if (found) putOut(paths, found);
        return found ? 1 : 0;
    });
}

// This call and LOAD_GetLabelRange run outside guardedExport and report 1 whatever happens in the
// tables.
std::int32_t LOAD_SetLabelRange(std::uint32_t word) {
    qel::core::SRCLINE_SetLabelRange(word);
    return 1;
}

// The caller's pointer goes directly to the line tables instead of through putOut.
std::int32_t LOAD_GetLabelRange(std::uint32_t* word) {
    qel::core::SRCLINE_GetLabelRange(word);
    return 1;
}

}
