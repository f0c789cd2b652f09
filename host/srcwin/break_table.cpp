/*
 * Carries breakpoints between the core's table, the window's rows and breakpoint files. The core
 * is reached through function pointers, each tested for null before its call. Reading goes through
 * walkBreaks and lineOf, and adding by hand through setBreak, while loadBreakFile first resolves
 * each entry to an address and then sets it directly. Nothing is cached here: each read walks the
 * core's table anew.
 */
#include "host/srcwin/break_table.h"

#include "core/symbols/native_path.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/errors/err_functions.h"
#include "platform/ui/ui_services.h"

#include <cstdint>

namespace qel::host {
namespace {

constexpr std::int32_t kFirstBreak = 258;
constexpr std::int32_t kNextBreak = 259;
constexpr std::int32_t kEnabledState = 256;
constexpr std::int32_t kTopAddressInfo = 263;
constexpr std::size_t kMaxExpression = 255;

// Visits the breakpoints in the order the core gives them: the first call asks with kFirstBreak,
// later ones with kNextBreak, until the core answers something other than 1.
template <class Visit>
void walkBreaks(Visit visit) {
    const CoreFunctions& core = coreFunctions();
    if (!core.IN1_Get_BP) return;
    std::uint32_t address = 0;
    std::int32_t state = 0;
    for (std::int32_t mode = kFirstBreak; core.IN1_Get_BP(&address, &state, mode) == 1; mode = kNextBreak) {
        visit(address, state == kEnabledState);
    }
}

// Leaves both outputs untouched when no line is found, so callers must pass them in as 0 and
// empty.
void lineOf(std::uint32_t address, int& line, std::string& file) {
    const CoreFunctions& core = coreFunctions();
    std::uint16_t found = 0;
    const char* name = nullptr;
    if (core.LOAD_AddrToLine && core.LOAD_AddrToLine(address, &found, &name) == 1 && name && found != 0) {
        line = found;
        file = name;
    }
}

int setBreak(std::uint32_t address) {
    const CoreFunctions& core = coreFunctions();
    // The top address itself is still allowed. Without the info function the range goes unchecked
    // here and the core's answer decides.
    if (core.IN1_Get_mcu_info && address > static_cast<std::uint32_t>(core.IN1_Get_mcu_info(kTopAddressInfo))) {
        ERR_SetErrMsg(kErrorAddressOutOfRange);
        return 0;
    }
    return core.IN1_Set_BP && core.IN1_Set_BP(address) == 1 ? 1 : 0;
}

}  // namespace

std::vector<BreakRow> readBreakRows() {
    std::vector<BreakRow> rows;
    walkBreaks([&](std::uint32_t address, bool enabled) {
        BreakRow row{address, enabled, 0, {}};
        lineOf(address, row.line, row.file);
        // Shown as this system names files; the files keep the symbol
        // tables' own name, which finds the line again exactly.
        row.file = core::toNativePath(row.file);
        rows.push_back(std::move(row));
    });
    return rows;
}

std::vector<BreakFileEntry> readBreakFileEntries() {
    const CoreFunctions& core = coreFunctions();
    std::vector<BreakFileEntry> entries;
    walkBreaks([&](std::uint32_t address, bool enabled) {
        BreakFileEntry entry{enabled, address, {}, 0, {}};
        if (core.LOAD_ValToSym) {
            const char* symbol = core.LOAD_ValToSym(0, address);
            // Null means no symbol; a std::string must not be assigned from a null pointer.
            if (symbol) entry.symbol = symbol;
            // A symbol with blanks would split the line: the address and
            // the line keep the breakpoint instead.
            if (entry.symbol.find_first_of(" \t") != std::string::npos) entry.symbol.clear();
        }
        lineOf(address, entry.line, entry.file);
        entries.push_back(std::move(entry));
    });
    return entries;
}

int addBreakAtAddress(const std::string& expression) {
    const CoreFunctions& core = coreFunctions();
    std::uint32_t address = 0;
    const std::string text = expression.substr(0, kMaxExpression);
    if (!core.EXP_Eval || core.EXP_Eval(text.c_str(), 16, 0, &address) != 1) return 0;
    return setBreak(address);
}

int addBreakAtLine(const std::string& file, const std::string& lineText) {
    const CoreFunctions& core = coreFunctions();
    std::uint32_t line = 0;
    std::uint32_t address = 0;
    const std::string text = lineText.substr(0, kMaxExpression);
    if (!core.EXP_Eval || core.EXP_Eval(text.c_str(), 10, 0, &line) != 1) return 0;
    if (!core.LOAD_LineToAddr ||
        core.LOAD_LineToAddr(file.c_str(), static_cast<std::uint16_t>(line), &address) != 1)
        return 0;
    return setBreak(address);
}

int showBreakSource(std::uint32_t address) {
    const CoreFunctions& core = coreFunctions();
    std::int32_t state = 0;
    if (!core.IN1_Search_BP || core.IN1_Search_BP(address, &state) != 1) return 0;
    int line = 0;
    std::string file;
    lineOf(address, line, file);
    if (core.EVT_SetFunc)
        core.EVT_SetFunc(static_cast<std::uint16_t>(line), line != 0 ? file.c_str() : nullptr, address);
    if (core.EVT_Happen) core.EVT_Happen(kShowSourceEvent);
    return 1;
}

int saveBreakFile(const std::filesystem::path& path) {
    const auto written = writeBreakFile(path, readBreakFileEntries());
    if (written) return 1;
    ERR_DispErrMsg(kErrorCannotOpenFile, written.failure().c_str());
    return 0;
}

int loadBreakFile(const std::filesystem::path& path) {
    std::string failure;
    const auto contents = readBreakFile(path, failure);
    if (!contents) {
        ERR_SetErrMsg(kErrorCannotOpenFile, failure.c_str());
        return 0;
    }
    const CoreFunctions& core = coreFunctions();
    int result = 1;
    // Entries are added to what the table already holds; nothing clears it first, and those set
    // before a refusal stay set.
    for (const BreakFileEntry& entry : contents->entries) {
        std::uint32_t address = 0;
        const bool byLine = entry.line != 0 && core.LOAD_LineToAddr &&
                            core.LOAD_LineToAddr(entry.file.c_str(), static_cast<std::uint32_t>(entry.line),
                                                 &address) == 1;
        const bool bySymbol = !byLine && !entry.symbol.empty() && core.LOAD_SymToVal &&
                              core.LOAD_SymToVal(0, entry.symbol.c_str(), &address) == 1;
        // This also discards whatever a failed lookup may have left in the variable.
        if (!byLine && !bySymbol) address = entry.address;
        // A disabled entry is set first and then disabled; when the second step is refused, the
        // load ends with the breakpoint already set.
        if (!core.IN1_Set_BP || core.IN1_Set_BP(address) != 1 ||
            (!entry.enabled && (!core.IN1_Disable_BP || core.IN1_Disable_BP(address) != 1))) {
            result = 0;
            break;
        }
    }
    // Told even when the load ended early, since the skipped lines were found while reading,
    // before any breakpoint was set.
    if (!contents->skippedLines.empty()) {
        std::string numbers;
        for (const int number : contents->skippedLines) {
            if (!numbers.empty()) numbers += ", ";
            numbers += std::to_string(number);
        }
        ui::uiServices().messageBox("Lines " + numbers + " of " + path.string() +
                                        " are not breakpoints and were skipped.",
                                    "Load S/W Break Point", ui::Buttons::Ok, ui::Icon::Warning);
    }
    return result;
}

}  // namespace qel::host
