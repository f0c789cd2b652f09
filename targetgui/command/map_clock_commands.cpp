/*
 * Shows or sets three target settings: whether each memory area is internal or external, the
 * watchdog setting, and the clock used for time counting. Without arguments a command only
 * reports. With arguments it checks them, passes the setting to the core and goes on only if the
 * core accepts it. The watchdog and clock settings are then stored in the profile, which their
 * reports read back in part or as a fallback.
 */
#include "host/frame/app/mcu_queries.h"
#include "host/frame/errors/err_functions.h"
#include "host/frame/profile/profile_functions.h"
#include "host/srcwin/scri_functions.h"
#include "targetgui/command/ascii_case.h"
#include "targetgui/command/command_checks.h"
#include "targetgui/command/command_errors.h"
#include "targetgui/command/command_handlers.h"
#include "targetgui/command/core_codes.h"
#include "targetgui/command/core_functions.h"
#include "targetgui/command/decimal_argument.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace qel::targetgui {
namespace {

constexpr int kAreas = 4;
constexpr std::int32_t kAreaBreaksRemoved = 16267;
constexpr std::size_t kEmulationWords = 7;
constexpr std::size_t kFirstAreaWord = 2;
constexpr double kEmulatorClockMhz = 16.0;

// The address range of area `area` (0-3) from the emulation-memory record:
// a bank number in the low byte (the range starts at bank << 16) and the
// bank kind in the next, '1' for 1 MB, else 256 KB.
std::optional<std::pair<std::uint32_t, std::uint32_t>> areaRange(int area) {
    std::array<std::uint32_t, kEmulationWords> words{};
    if (core().in2_get_emem_data(words.data()) != 1) return std::nullopt;
    const std::uint32_t word = words[kFirstAreaWord + static_cast<std::size_t>(area)];
    // A low byte of 0x04 starts the range at 0x040000; it ends at 0x13FFFF for kind '1' and at
    // 0x07FFFF for any other kind.
    const std::uint32_t start = (word & 0xFFu) << 16;
    const char kind = static_cast<char>((word >> 8) & 0xFFu);
    const std::uint32_t end = start + (kind == '1' ? 0xFFFFFu : 0x3FFFFu);
    const auto top = static_cast<std::uint32_t>(core().IN1_Get_mcu_info(host::kMcuTopAddress));
    // A range reaching past the MCU's top address is treated as unusable, not cut to fit.
    if (start > end || end > top) return std::nullopt;
    return std::pair{start, end};
}

int listMap() {
    // A failing query ends the list early but still counts as success, and an attribute other than
    // '0' or '1' prints no line.
    for (int area = 0; area < kAreas; ++area) {
        char attribute = 0;
        if (core().IN2_Get_map(area, &attribute) != 1) return 1;
        if (attribute == '0') SCRI_Printf("Area %d   INTERNAL\n", area + 1);
        else if (attribute == '1') SCRI_Printf("Area %d   EXTERNAL\n", area + 1);
    }
    return 1;
}

// A decimal text that is wholly a number above zero.
std::optional<double> positiveMhz(const char* text) {
    char* end = nullptr;
    // strtod reports overflow through errno and does not clear it on success, so an old value
    // would make a good number fail.
    errno = 0;
    const double value = std::strtod(text, &end);
    // end == text means no number was read, and a remaining character means trailing text, as in
    // "16MHz". The isfinite test is needed because strtod also accepts "inf" and "nan".
    if (end == text || *end || errno || !std::isfinite(value) || value <= 0) return std::nullopt;
    return value;
}

// The clock kind the command set last, when the core's query says nothing.
std::optional<std::int32_t> lastKindSet;

int showClock() {
    std::int32_t kind = -1;
    if (core().IN2_Get_clock(&kind) != 1) return 0;
    // The kind is a character code, not the number 0 or 1. Any other value falls back to the kind
    // set last, and then to the profile, where 1 selects the MCU clock.
    if (kind != '0' && kind != '1') {
        kind = lastKindSet ? *lastKindSet
                           : (AfxGetProfileInt("INIT", "TIMERESOURCE", 0, nullptr) == 1 ? '1' : '0');
    }
    if (kind == '0') {
        SCRI_Printf("Time Count Resource: Emulator Clock\n");
    } else {
        SCRI_Printf("Time Count Resource: MCU Clock [ %lf MHz]\n", core().IN2_Get_RCLK());
    }
    return 1;
}

}  // namespace

int cmdMap(Arguments& args) {
    if (!runPermitted(args)) return 0;
    if (!args.allPresent()) return fail(cmd_error::kSyntax);
    if (args.argc() == 1) return listMap();
    if (args.argc() != 3) return fail(cmd_error::kSyntax);
    std::uint32_t number = 0;
    if (!core().EXP_Eval(args[1], 10, 1, &number)) return 0;
    // Areas count from 1 for the user and from 0 for the core: an entered 1 becomes 0, and an
    // entered 0 becomes -1 and fails the range check.
    const auto area = static_cast<std::int32_t>(number) - 1;
    if (area < 0 || area >= kAreas) return fail(cmd_error::kDataOutOfRange);
    const std::string word = upperCopy(args[2]);
    char attribute = 0;
    if (word == "INTERNAL" || word == "INT" || word == "I") attribute = '0';
    else if (word == "EXTERNAL" || word == "EXT" || word == "E") attribute = '1';
    else return fail(cmd_error::kSyntax);
    std::uint32_t reply = 0;
    if (core().IN2_Put_map(area, attribute, &reply) != 1) return 0;
    if (reply != 'f') return 1;
    // The monitor dropped its breakpoints in the area; the host's table
    // must forget them too.
    const auto range = areaRange(area);
    // The core has already changed the map here; a 0 means only that the address range for the
    // breakpoint table could not be worked out.
    if (!range) return 0;
    core().IN1_Reset_BP_Tbl(range->first, range->second);
    ERR_DispErrMsg(kAreaBreaksRemoved, static_cast<std::uint32_t>(area + 1));
    return 1;
}

int cmdWatchdogTimer(Arguments& args) {
    if (!argumentCount(args, 0, 1)) return 0;
    if (args.argc() == 2) {
        const std::string word = upperCopy(args[1]);
        std::int32_t setting = 0;
        if (word == "USE") setting = 1;
        else if (word != "NOTUSE") return fail(cmd_error::kSyntax);
        // The set call takes the start address along with the setting, so the current address is
        // read first and handed back. It is 0 if the query does not fill it in.
        std::uint32_t start = 0;
        core().IN2_Get_WDTStartAddr(&start);
        if (!core().IN2_Set_WatchDogTimer(setting, start)) return 0;
        AfxWriteProfileInt("PARLEX", "WDT", setting, nullptr);
    }
    // The report reads the profile entry, not the core, so it relies on the write above.
    SCRI_Printf(AfxGetProfileInt("PARLEX", "WDT", 0, nullptr) == 1 ? "WatchDogTimer: Use   \n"
                                                                   : "WatchDogTimer: NotUse\n");
    return 1;
}

int cmdTimeCountResource(Arguments& args) {
    if (!argumentCount(args, 0, 3)) return 0;
    if (args.argc() == 1) return showClock();
    const std::string word = upperCopy(args[1]);
    // These starting values describe the emulator clock; only the MCU form replaces them.
    std::int32_t kind = '0';
    double countClock = kEmulatorClockMhz;
    double mcuClock = 0;
    int divisor = 1;
    if (args.argc() == 2) {
        if (word != "EMU") return fail(cmd_error::kSyntax);
    } else {
        if (word != "MCU") return fail(cmd_error::kSyntax);
        const auto mhz = positiveMhz(args[2]);
        if (!mhz) return fail(cmd_error::kSyntax);
        if (args.argc() == 4) {
            const auto given = wholeDecimal(args[3]);
            if (!given || *given <= 0) return fail(cmd_error::kSyntax);
            divisor = *given;
        }
        kind = '1';
        mcuClock = *mhz;
        // With "MCU,20,4" the MCU clock is 20 MHz and the count clock 5 MHz. The divisor was
        // checked to be above zero, and stays 1 when not given.
        countClock = mcuClock / divisor;
    }
    // If the core refuses the kind, neither lastKindSet nor the profile changes.
    if (core().IN2_Put_clock(kind) != 1) return 0;
    core().IN2_Put_RCLK(countClock);
    lastKindSet = kind;
    if (kind == '0') {
        AfxWriteProfileInt("INIT", "TIMERESOURCE", 0, nullptr);
        // Blanked so that no MCU frequency from an earlier setting stays in the profile beside the
        // emulator clock.
        for (const char* key : {"MCUCYCLE", "MCUCYCLE_MHZ", "MCUCYCLE_DIVIDED"}) {
            AfxWriteProfileString("INIT", key, "", nullptr);
        }
    } else {
        char text[64];
        AfxWriteProfileInt("INIT", "TIMERESOURCE", 1, nullptr);
        // MCUCYCLE holds the divided clock and MCUCYCLE_MHZ the clock as entered. The text keeps
        // six decimals: 20 divided by 3 is stored as 6.666667, while the core was given the full
        // double.
        std::snprintf(text, sizeof text, "%lf", countClock);
        AfxWriteProfileString("INIT", "MCUCYCLE", text, nullptr);
        std::snprintf(text, sizeof text, "%lf", mcuClock);
        AfxWriteProfileString("INIT", "MCUCYCLE_MHZ", text, nullptr);
        std::snprintf(text, sizeof text, "%d", divisor);
        AfxWriteProfileString("INIT", "MCUCYCLE_DIVIDED", text, nullptr);
    }
    return showClock();
}

}  // namespace qel::targetgui
