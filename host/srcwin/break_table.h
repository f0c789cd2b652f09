// The software break window's work on the core's breakpoint table: the rows
// it lists, adding by address or by file and line, and saving and loading
// breakpoint files so that breakpoints follow their lines and symbols into
// a rebuilt program.
#pragma once

#include "host/srcwin/break_file.h"
#include "host/srcwin/break_list_model.h"
#include "platform/portable_types.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qel::host {

inline constexpr int kErrorAddressOutOfRange = 2200;
inline constexpr int kErrorCannotOpenFile = 601;
// The event that makes the host show the source position set before it.
inline constexpr std::int32_t kShowSourceEvent = 1017;

// The core's table in its order.
QEL_EXPORT std::vector<BreakRow> readBreakRows();
// The same with the symbol at each address, as a file holds them.
QEL_EXPORT std::vector<BreakFileEntry> readBreakFileEntries();

// 1 when the breakpoint was set; otherwise the error is the current one
// (2200 for an address above the target's top).
QEL_EXPORT int addBreakAtAddress(const std::string& expression);
QEL_EXPORT int addBreakAtLine(const std::string& file, const std::string& lineText);

// Asks the host to show the breakpoint's source line, or its address
// without one; 0 when there is no breakpoint there.
QEL_EXPORT int showBreakSource(std::uint32_t address);

// 1 on success; a file that cannot be written shows 601 with its path.
QEL_EXPORT int saveBreakFile(const std::filesystem::path& path);
// 1 when every understood line was applied. The first breakpoint the core
// refuses ends the load with its error current; lines that were not
// understood are named in one message.
QEL_EXPORT int loadBreakFile(const std::filesystem::path& path);

}  // namespace qel::host
