/*
 * Handles registers, the MCU description, set-up, status and protection. Methods with an rw
 * argument send their fields on a write and take them from the reply on a read, in the same order,
 * and outputs are normally filled only after an ok state. Some calls depend on earlier ones: a
 * register read is skipped while RegistersValid is 1, and the length of an MCU description read
 * follows from the last successful write. selfCheck differs from the rest, because it drives the
 * protocol itself to stretch the link time-out.
 */
#include "core/target/monitor/commands/target_commands.h"

#include "core/target/error_state.h"
#include "core/target/monitor/commands/monitor_command_codes.h"
#include "core/target/monitor/link/monitor_state_table.h"

#include <algorithm>

namespace qel::core::monitor {
namespace {

// Replaces the link's usual time-out while the self-check runs.
constexpr std::int32_t kSelfCheckTimeOut = 120;
constexpr std::uint32_t kBaudSettleMs = 50;

}  // namespace

// On a read, RegistersValid at 1 means success without any exchange, and values stays untouched,
// so the caller has to keep its own copy from the last real read. Run, step and reset commands
// clear the flag and so force a new one.
CommandResult TargetCommands::registers(char rw, std::int32_t number, std::uint32_t value,
                                        std::int32_t digits, std::span<std::uint32_t> values,
                                        std::span<const std::int32_t> readDigits) {
    auto& valid = m_.state[MonitorState::RegistersValid];
    if (MonitorContext::reads(rw)) {
        // The host copy is still good: nothing to ask.
        if (valid == 1) return kAnsweredOk;
        m_.begin(code::kRegisters);
        const CommandResult state = m_.exchange();
        if (!state.ok()) return state;
        // The shorter span sets the limit, so neither is overrun; further registers in the reply
        // are not taken.
        const std::size_t n = std::min(values.size(), readDigits.size());
        for (std::size_t i = 0; i < n; ++i) values[i] = m_.takeHex(readDigits[i]);
        valid = 1;
        return state;
    }
    m_.begin(code::kRegisters);
    m_.putHex(static_cast<std::uint32_t>(number), 2);
    m_.putHex(value, digits);
    const CommandResult state = m_.exchange();
    if (state.ok()) valid = 1;
    return state;
}

CommandResult TargetCommands::baudRate(char a, char b) {
    m_.begin(code::kBaudRate);
    m_.put(a);
    m_.put(b);
    const CommandResult state = m_.exchange();
    // The pause follows a failed exchange too, not only an accepted rate.
    m_.protocol.waitMsec(kBaudSettleMs);
    return state;
}

CommandResult TargetCommands::mcuDescription(std::span<std::int32_t, kMcuDescriptionWords> words, char rw) {
    // 72 words less the six fixed ones and the count leave room for 65.
    constexpr std::int32_t kMaxExtra = kMcuDescriptionWords - kMcuFixedWords - 1;
    m_.begin(code::kMcuDescription);
    if (MonitorContext::reads(rw)) {
        const CommandResult state = m_.exchange();
        if (!state.ok()) return state;
        for (std::size_t i = 0; i < kMcuFixedWords; ++i)
            words[i] = static_cast<std::int32_t>(m_.takeHex(6));
        // The reply does not announce its extra words, so the count from the last successful write
        // decides how many to take, after one separator character. With no such write only words 0
        // to 5 are filled; the count in word 6 is never set by a read.
        if (mcuExtraWords_ > 0) {
            m_.take();
            for (std::int32_t i = 0; i < mcuExtraWords_; ++i)
                words[7 + static_cast<std::size_t>(i)] = static_cast<std::int32_t>(m_.takeHex(6));
        }
        return state;
    }
    for (std::size_t i = 0; i < kMcuFixedWords; ++i)
        m_.putHex(static_cast<std::uint32_t>(words[i]), 6);
    // Word 6 counts the words that follow; the record holds no more than fit.
    const std::int32_t extra = std::clamp<std::int32_t>(words[6], 0, kMaxExtra);
    // A count of 80 is cut to 65 and a negative one to 0, which keeps the index below 72. The
    // count itself is not sent, only the words after it.
    if (extra > 0) {
        m_.put(' ');
        for (std::int32_t i = 0; i < extra; ++i)
            m_.putHex(static_cast<std::uint32_t>(words[7 + static_cast<std::size_t>(i)]), 6);
    }
    const CommandResult state = m_.exchange();
    if (state.ok()) {
        // Remembered only once the monitor has accepted the record, so a refused write does not
        // change how later reads are split.
        mcuExtraWords_ = extra;
        m_.hooks.mcuDescriptionWritten(words);
    }
    return state;
}

CommandResult TargetCommands::selfCheck(std::int32_t& result) {
    auto& link = m_.protocol.link();
    if (!link.isOpen()) {
        errorState().setError(kErrNotConnected);
        return CommandResult::noState();
    }
    // Send and receive are separate steps here, so the turn is held across both, with the changed
    // time-out in between.
    const MonitorProtocol::Exchange exchange(m_.protocol);
    m_.begin(code::kSelfCheck);
    m_.protocol.sendAction();
    // The check runs on the target before it answers.
    const std::int32_t back = m_.hooks.linkTimeOut();
    link.setTimeOut(kSelfCheckTimeOut);
    const CommandResult state = m_.protocol.receiveState();
    // The detail is taken whatever the state, and the time-out is put back before any return, so
    // later commands do not inherit the long one.
    const char detail = m_.take();
    link.setTimeOut(back);
    // No detail character means a plain reply: success gives the character '0' as result, and a
    // failure leaves result unset.
    if (detail == '\0') {
        if (state.ok()) result = '0';
        return state;
    }
    // The result word's high byte is the state as the host took it: one it
    // does not know stands as the mark of no reply, as it always has.
    constexpr char kUnknownState = '{';
    // State '1' with detail '2' gives 49 * 256 + 50 = 12594, or 0x3132. The call then counts as
    // answered even if the state was an error, so callers must look at result.
    result = static_cast<unsigned char>(state.state().value_or(kUnknownState)) * 256 +
             static_cast<unsigned char>(detail);
    return kAnsweredOk;
}

CommandResult TargetCommands::debugMonitor(DebugMonitorSetup& setup, char rw) {
    m_.begin(code::kDebugMonitor);
    if (!MonitorContext::reads(rw)) {
        for (const auto word : setup.words) m_.putHex(word, 6);
        m_.putHex(setup.value16, 4);
        m_.putHex(static_cast<unsigned char>(setup.character), 1);
        m_.putHex(setup.last, 6);
        return m_.exchange();
    }
    const CommandResult state = m_.exchange();
    if (!state.ok()) return state;
    for (auto& word : setup.words) word = m_.takeHex(6);
    setup.value16 = m_.takeHex(4);
    setup.character = m_.take();
    setup.last = m_.takeHex(6);
    return state;
}

CommandResult TargetCommands::lanSettings(LanSettings& settings, char rw) {
    const bool kind4 = m_.config.kind() == '4';
    m_.begin(code::kLanSettings);
    if (!MonitorContext::reads(rw)) {
        m_.putHex(settings.address, 8);
        m_.putHex(settings.mask, 8);
        m_.putHex(settings.port & 0xFFFF, 4);
        // All ones stands for an absent fourth field and is not sent. Reads give the same value
        // for other kinds, so settings that were read can be written back unchanged.
        if (kind4 && settings.fourth != 0xFFFFFFFF) m_.putHex(settings.fourth, 8);
        return m_.exchange();
    }
    const CommandResult state = m_.exchange();
    if (!state.ok()) return state;
    settings.address = m_.takeHex(8);
    settings.mask = m_.takeHex(8);
    settings.port = m_.takeHex(4);
    settings.fourth = kind4 ? m_.takeHex(8) : 0xFFFFFFFF;
    return state;
}

CommandResult TargetCommands::targetStatus(char& status) {
    m_.begin(code::kTargetStatus);
    const CommandResult state = m_.exchange();
    if (!state.ok()) return state;
    status = m_.take();
    // These states are reported, but the command itself succeeded.
    switch (status) {
    case '1': case 'C': case 'D': case 'K': case 'O':
        // The dereference needs errorForState to have an entry for each state listed; a new case
        // here needs one too.
        errorState().setError(*errorForState(status));
        break;
    default:
        break;
    }
    return state;
}

CommandResult TargetCommands::watchdog(char& mode, std::uint32_t& address, char rw) {
    m_.begin(code::kWatchdog);
    if (!MonitorContext::reads(rw)) {
        m_.putHex(static_cast<unsigned char>(mode), 1);
        // The address belongs to mode '0' only; a read follows the same rule and leaves address
        // alone for other modes.
        if (mode == '0') m_.putHex(address, 6);
        const CommandResult state = m_.exchange();
        // Accepting mode '1' makes the host's register copy stale.
        if (state.ok() && mode == '1') m_.state[MonitorState::RegistersValid] = 0;
        return state;
    }
    const CommandResult state = m_.exchange();
    if (!state.ok()) return state;
    const std::uint32_t digit = m_.takeHex(1);
    // Digits 0 to 9 become '0' to '9', but 0xA becomes ':' and not 'A', since the value is simply
    // added to '0'.
    mode = static_cast<char>('0' + (digit & 0xF));
    if (digit == 0) address = m_.takeHex(6);
    return state;
}

CommandResult TargetCommands::clock(char& a, char& b, char rw) {
    m_.begin(code::kClock);
    if (!MonitorContext::reads(rw)) {
        m_.put(a);
        m_.put(b);
        return m_.exchange();
    }
    const CommandResult state = m_.exchange();
    if (state.ok()) {
        a = m_.take();
        b = m_.take();
    }
    return state;
}

CommandResult TargetCommands::mcuStatus(std::array<std::int32_t, 5>& bits) {
    m_.begin(code::kMcuStatus);
    const CommandResult state = m_.exchange();
    if (!state.ok()) return state;
    const std::uint32_t status = m_.takeHex(2);
    // Bit 0 goes to the first entry: a status of 0x15 gives 1, 0, 1, 0, 1. Higher bits are
    // dropped.
    for (std::size_t i = 0; i < bits.size(); ++i) bits[i] = (status >> i) & 1;
    return state;
}

CommandResult TargetCommands::mapSet(char area, char attribute) {
    m_.begin(code::kMapSet);
    m_.put(area);
    m_.put(attribute);
    return m_.exchange();
}

CommandResult TargetCommands::mapGet(char area, char& attribute) {
    m_.begin(code::kMapGet);
    m_.put(area);
    const CommandResult state = m_.exchange();
    if (state.ok()) attribute = m_.take();
    return state;
}

CommandResult TargetCommands::protect(char attribute, char c, std::uint32_t start, std::uint32_t end) {
    m_.begin(code::kProtect);
    m_.put(attribute);
    m_.put(c);
    m_.putHex(start, 6);
    m_.putHex(end, 6);
    return m_.exchange();
}

CommandResult TargetCommands::protectGet(std::uint32_t address, std::uint32_t& end, char& attribute) {
    m_.begin(code::kProtectGet);
    m_.putHex(address, 6);
    const CommandResult state = m_.exchange();
    // end and attribute keep their old values when the query fails.
    if (state.ok()) {
        end = m_.takeHex(6);
        attribute = m_.take();
    }
    return state;
}

CommandResult TargetCommands::protectBase(std::int32_t& base, char rw) {
    m_.begin(code::kProtectBase);
    if (!MonitorContext::reads(rw)) m_.putHex(static_cast<std::uint32_t>(base), 2);
    const CommandResult state = m_.exchange();
    if (state.ok() && MonitorContext::reads(rw)) base = m_.takeInt(2);
    return state;
}

}  // namespace qel::core::monitor
