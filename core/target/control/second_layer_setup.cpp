/*
 * Sets up the second target layer after connecting, then serves single requests for the watchdog,
 * LAN, emulation memory, MCU status and debug-monitor record. init() settles the clock first and,
 * on high-function targets, goes on to the watchdog and two start patterns, ending at the first
 * failure. Requests to the monitor turn its reply into 1 or 0, and results are copied out only
 * after success. setEmulation() and setDebugData() also keep what they accepted, which the class
 * hands back without asking the target.
 */
#include "core/target/control/second_layer_setup.h"

#include "core/api/in1.h"
#include "core/api/in2.h"
#include "core/target/control/control_settings.h"
#include "core/target/control/target_control.h"
#include "core/target/control/target_errors.h"
#include "core/target/control/target_tables.h"
#include "core/target/core_frame.h"
#include "core/target/error_state.h"

#include <cstdlib>
#include <string>

namespace qel::core::control {
namespace {

constexpr settings::IntKey kTimeResource{"INIT", "TIMERESOURCE", 0};
constexpr settings::TextKey kMcuCycle{"INIT", "MCUCYCLE", 9};
constexpr settings::IntKey kWatchdog{"PARLEX", "WDT", 0};

}  // namespace

int SecondLayerSetup::init() {
    auto& m = t_.monitor();
    // For download method 6, clearing the trace is the whole set-up; clock and watchdog stay
    // untouched.
    if (t_.serviceInfo(kServiceDownloadMethod) == 6) return m.trace.clear().ok() ? 1 : 0;
    auto& settings = coreFrame().settings();
    std::string clockText = "16";
    if (settings.read(kTimeResource) == 0) {
        IN2_Put_clock('0');
    } else {
        IN2_Put_clock('1');
        clockText = settings.read(kMcuCycle);
        if (clockText.empty()) clockText = "16";
    }
    // A clock text that is no clock leaves the one in use (the refusal is
    // not a reason to refuse the connection).
    const double mhz = std::strtod(clockText.c_str(), nullptr);
    // strtod gives 0 for text that does not start with a number, and put() refuses that with an
    // error. Clearing it keeps a stale error from outliving a successful init().
    if (!t_.clock().put(mhz)) errorState().clear();
    if (!t_.highFunction()) return 1;
    // This needs a stopped target: setWatchdog() returns 0 for a running one, and init() then
    // fails before any start pattern is written.
    if (setWatchdog(settings.read(kWatchdog), watchdogStart_) != 1) return 0;
    auto& combinations = t_.combinations();
    if (!combinations.writeStartPattern(kTraceBlock)) return 0;
    if (!combinations.writeStartPattern(kEventBreakBlock)) return 0;
    return 1;
}

int SecondLayerSetup::setWatchdog(std::int32_t flag, std::uint32_t start) {
    if (!t_.run().checkRunning()) return 0;
    // The character runs opposite to the flag: flag 1 sends '0', flag 0 sends '1'.
    char mode = flag != 0 ? '0' : '1';
    std::uint32_t address = start;
    if (!t_.monitor().target.watchdog(mode, address, '0').ok()) return 0;
    // Turning the watchdog off resets the target.
    if (mode == '1') t_.raise(event::kReset);
    return 1;
}

int SecondLayerSetup::getLan(std::uint32_t* address, std::uint32_t* mask, std::uint32_t* port,
                             std::uint32_t* fourth) {
    if (!t_.run().checkRunning()) return 0;
    monitor::LanSettings lan;
    // The last argument picks the direction: '1' reads the settings here, '0' in putLan() sends
    // them.
    if (!t_.monitor().target.lanSettings(lan, '1').ok()) return 0;
    if (address) *address = lan.address;
    if (mask) *mask = lan.mask;
    if (port) *port = lan.port;
    if (fourth) *fourth = lan.fourth;
    return 1;
}

int SecondLayerSetup::putLan(std::uint32_t address, std::uint32_t mask, std::uint32_t port, std::uint32_t fourth) {
    if (!t_.run().checkRunning()) return 0;
    monitor::LanSettings lan{address, mask, port, fourth};
    return t_.monitor().target.lanSettings(lan, '0').ok() ? 1 : 0;
}

int SecondLayerSetup::emulationSize(char* size) {
    // A local takes the reply, so the caller's character changes only on success.
    char code = '0';
    if (!t_.monitor().memory.emulationMemorySize(code).ok()) return 0;
    if (size) *size = code;
    return 1;
}

// The table: word 0 the debug-monitor bank, word 1 the mode character,
// words 2 to 5 the four areas (value in the low byte, attribute character
// above it), word 6 how many areas a write sends.
int SecondLayerSetup::getEmulation(std::uint32_t* words) {
    monitor::EmulationMemorySetting s;
    if (!t_.monitor().memory.emulationMemory(s, 4, '1').ok()) return 0;
    // A null table is no error here: the query has been made and its success is the answer.
    if (!words) return 1;
    words[0] = static_cast<std::uint32_t>(s.monitorBank);
    words[1] = static_cast<unsigned char>(s.mode);
    // Value 0x12 with attribute 'A' (0x41) becomes 0x4112. The cast through unsigned char keeps a
    // negative char from filling the upper bits with ones.
    for (std::size_t i = 0; i < 4; ++i)
        words[2 + i] = (static_cast<std::uint32_t>(s.values[i]) & 0xFF) |
                       static_cast<std::uint32_t>(static_cast<unsigned char>(s.attributes[i])) << 8;
    words[6] = 4;
    return 1;
}

int SecondLayerSetup::setEmulation(const std::uint32_t* words) {
    if (!words) {
        errorState().raise(err::kBadCharacter, "in2_set_emem_data");
        return 0;
    }
    monitor::EmulationMemorySetting s;
    s.monitorBank = static_cast<std::int32_t>(words[0] & 0xFF);
    s.mode = static_cast<char>(words[1]);
    // Undoes the packing of getEmulation(): 0x4112 splits into value 0x12 and attribute 0x41, and
    // bits above the lowest 16 are dropped.
    for (std::size_t i = 0; i < 4; ++i) {
        s.values[i] = static_cast<std::int32_t>(words[2 + i] & 0xFF);
        s.attributes[i] = static_cast<char>((words[2 + i] >> 8) & 0xFF);
    }
    // Four areas are filled in, but words[6] decides how many are sent; a 9 there is cut to 4.
    if (!t_.monitor().memory.emulationMemory(s, static_cast<std::int32_t>(std::min<std::uint32_t>(words[6], 4)), '0').ok())
        return 0;
    // Kept only once the monitor has accepted the setting, and kept as given: a words[6] of 9
    // stays 9. Seven words are read, so the caller's table must be that long.
    std::copy(words, words + kEmulationWords, emulation_.begin());
    return 1;
}

int SecondLayerSetup::mcuStatus(std::int32_t* b0, std::int32_t* b1, std::int32_t* b2, std::int32_t* b3,
                                std::int32_t* b4) {
    std::array<std::int32_t, 5> bits{};
    if (!t_.monitor().target.mcuStatus(bits).ok()) return 0;
    std::int32_t* outs[5] = {b0, b1, b2, b3, b4};
    for (std::size_t i = 0; i < 5; ++i)
        if (outs[i]) *outs[i] = bits[i];
    return 1;
}

int SecondLayerSetup::setDebugData(const DebugDataRecord& record) {
    // All addresses are checked before anything is stored, so a refused record leaves the earlier
    // one in place. An address equal to top still passes.
    const auto top = static_cast<std::uint32_t>(IN1_Get_mcu_info(263));
    for (const auto address : record.addresses) {
        if (address > top) {
            errorState().raise(err::kAddressRange);
            return 0;
        }
    }
    if (record.last > top) {
        errorState().raise(err::kAddressRange);
        return 0;
    }
    debugData_ = record;
    // Set after the copy, because the copy also brings over the caller's own flag.
    debugData_.set = true;
    return 1;
}

}  // namespace qel::core::control
