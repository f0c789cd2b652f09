/*
 * Carries out the memory commands. Most of them fill in text fields on the shared MonitorContext
 * and call exchange, while a dump sends its command and then receives a binary reply byte by byte.
 * dump checks the request, cuts it into pieces and leaves each to dumpPiece, which handles odd
 * addresses and one retry. The object's own state is monitorBank_: a successful emulationMemory
 * write sets it, and dump reads it to leave that bank alone.
 */
#include "core/target/monitor/commands/memory_commands.h"

#include "core/target/monitor/commands/monitor_command_codes.h"

#include <algorithm>

namespace qel::core::monitor {
namespace {

// Units per command of the split form, and of the plain form, whose count
// field has four digits.
constexpr std::uint32_t kSplitBytes = 2048;
// In bytes this equals the byte limit: 1024 words are 2048 bytes.
constexpr std::uint32_t kSplitWords = 1024;
constexpr std::uint32_t kMaxUnits = 0xFFFF;

}  // namespace

// The count is in units of the access size. Zero or a negative count succeeds without sending
// anything.
CommandResult MemoryCommands::dump(std::uint32_t address, char access, std::int32_t count,
                                   std::span<std::uint8_t> destination) {
    if (count <= 0) return kAnsweredOk;
    const bool words = access == '1';
    const std::uint32_t units = static_cast<std::uint32_t>(count);
    // The 64-bit factor keeps doubling a large word count from overflowing 32 bits.
    const std::uint64_t bytes = words ? 2ull * units : units;
    // Checked before anything is sent, so a buffer that is too short is left untouched.
    if (destination.size() < bytes) return CommandResult::noReply();
    const bool split = m_.config.isKindA();
    if (!split && monitorBank_) {
        // The debug monitor's own bank is never shown; the caller's buffer
        // stays as it was.
        const std::uint64_t bankStart = std::uint64_t(*monitorBank_) << 16;
        // The end is inclusive: bank 0x0F covers 0xF0000 to 0xFFFFF.
        const std::uint64_t bankEnd = bankStart + 0xFFFF;
        // Also inclusive; bytes is at least 1 here, so the subtraction cannot wrap.
        const std::uint64_t last = std::uint64_t(address) + bytes - 1;
        // One shared byte is enough to skip the whole dump, and the caller still gets success:
        // with bank 0x0F, two bytes from 0xEFFFF are not read.
        if (address <= bankEnd && last >= bankStart) return kAnsweredOk;
    }
    // The count field has four digits; longer plain dumps go in pieces too
    // rather than losing the count's high digit.
    const std::uint32_t perCommand = split ? (words ? kSplitWords : kSplitBytes) : kMaxUnits;
    // Counts units, not bytes. On kind "A", 1500 words go as 1024 words at offset 0 and 476 words
    // at byte offset 2048.
    std::uint32_t done = 0;
    while (done < units) {
        const std::uint32_t n = std::min(perCommand, units - done);
        const std::uint32_t byteOffset = words ? 2 * done : done;
        const CommandResult state = dumpPiece(address + byteOffset, words, n,
                                     destination.subspan(byteOffset, words ? 2 * n : n));
        // Pieces already received stay in the destination when a later one fails.
        if (!state.ok()) return state;
        done += n;
    }
    return kAnsweredOk;
}

// Reads one piece with a single command, repeated once if the reply is refused or interrupted at
// its end. Other failures return at once.
CommandResult MemoryCommands::dumpPiece(std::uint32_t address, bool words, std::uint32_t units,
                                        std::span<std::uint8_t> destination) {
    // A word dump from an odd address asks for the aligned words around it
    // and keeps exactly the asked bytes.
    const bool odd = words && (address & 1);
    // Two words from 0x1001 are read as three words from 0x1000; the first and the last of the six
    // bytes are then dropped.
    const std::uint32_t sent = odd ? units + 1 : units;
    auto& binary = m_.binary;
    // Both attempts in one turn: a STOP is sent after the command, never between them.
    const MonitorProtocol::Exchange exchange(m_.protocol);
    for (int attempt = 0; attempt < 2; ++attempt) {
        m_.begin(code::kDump);
        m_.putHex(odd ? address & ~1u : address, 6);
        m_.put(words ? '1' : '0');
        m_.putHex(sent, 4);
        m_.protocol.sendAction();
        const CommandResult state = binary.receiveBinState();
        if (state == CommandResult::binaryRefused()) continue;
        if (!state.ok()) return state;
        // Starts afresh with each attempt, as the second reply is summed from its own first byte.
        std::uint32_t sum = 0;
        if (!words) {
            for (std::uint32_t i = 0; i < units; ++i) destination[i] = binary.receiveBinByte(&sum);
        } else {
            const std::size_t skip = odd ? 1 : 0;
            // Drops the leading byte of an odd dump and whatever lies past the end of the
            // destination.
            auto store = [&](std::size_t position, std::uint8_t byte) {
                if (position >= skip && position - skip < destination.size())
                    destination[position - skip] = byte;
            };
            for (std::uint32_t w = 0; w < sent; ++w) {
                // Each word arrives high byte first and is stored low byte first: 0x1234 becomes
                // 34 12. The two calls must stay in this order.
                const std::uint8_t high = binary.receiveBinByte(&sum);
                const std::uint8_t low = binary.receiveBinByte(&sum);
                store(2 * std::size_t(w), low);
                store(2 * std::size_t(w) + 1, high);
            }
        }
        binary.receiveBinChecksum(sum, 2);
        const LinkState end = binary.receiveBinEnd();
        // The data is already stored by now; the second attempt writes over it from the start.
        if (end == LinkState::Interrupted) continue;
        if (end != LinkState::Ready) return CommandResult::noReply();
        // Memory a word dump reads may be registers a byte read disturbs.
        if (!words) m_.protocol.readable(address, units);
        return kAnsweredOk;
    }
    return CommandResult::noReply();
}

CommandResult MemoryCommands::fill(std::uint32_t address, std::int32_t count, char access,
                                   std::uint32_t value) {
    m_.begin(code::kFill);
    m_.putHex(address, 6);
    m_.putHex(static_cast<std::uint32_t>(count), 4);
    m_.put(access);
    // The field has four digits for both sizes. A byte fill keeps only the low byte: 0x1234 is
    // sent as 0034.
    m_.putHex(access == '0' ? value & 0xFF : value, 4);
    return m_.exchange();
}

CommandResult MemoryCommands::move(std::uint32_t source, std::uint32_t destination, std::int32_t count) {
    m_.begin(code::kMove);
    m_.putHex(source, 6);
    m_.putHex(destination, 6);
    m_.putHex(static_cast<std::uint32_t>(count), 4);
    return m_.exchange();
}

CommandResult MemoryCommands::resetVector(std::uint32_t& address, char rw) {
    m_.begin(code::kResetVector);
    // The address is a parameter on a write and the reply on a read, so each direction carries it
    // once.
    if (!MonitorContext::reads(rw)) m_.putHex(address, 6);
    const CommandResult state = m_.exchange();
    if (state.ok() && MonitorContext::reads(rw)) address = m_.takeHex(6);
    return state;
}

CommandResult MemoryCommands::emulationMemory(EmulationMemorySetting& setting, std::int32_t areas, char rw) {
    // Setting emulation memory can take the monitor a long time.
    const std::int32_t timeOut = m_.hooks.linkTimeOut();
    // At least 80, otherwise 50 above the current setting: 10 becomes 80 and 40 becomes 90. The
    // old value is put back before the single return, so no early return may be added in between.
    m_.protocol.link().setTimeOut(std::max(timeOut + 50, 80));
    m_.begin(code::kEmulationMemory);
    CommandResult state = CommandResult::noReply();
    if (MonitorContext::reads(rw)) {
        state = m_.exchange();
        if (state.ok()) {
            setting.monitorBank = m_.takeInt(2);
            setting.mode = m_.take();
            // Takes all four areas whatever `areas` says, since the reply has a fixed shape.
            for (std::size_t i = 0; i < EmulationMemorySetting::kAreas; ++i) {
                setting.values[i] = m_.takeInt(2);
                setting.attributes[i] = m_.take();
            }
        }
    } else {
        m_.putHex(static_cast<std::uint32_t>(setting.monitorBank), 2);
        m_.put(setting.mode);
        // The clamp keeps the index inside the arrays: -1 sends no area and 9 sends four.
        const auto n = static_cast<std::size_t>(
            std::clamp<std::int32_t>(areas, 0, EmulationMemorySetting::kAreas));
        for (std::size_t i = 0; i < n; ++i) {
            m_.putHex(static_cast<std::uint32_t>(setting.values[i]), 2);
            m_.put(setting.attributes[i]);
        }
        state = m_.exchange();
        // The bank is recorded only after the monitor has accepted the write; a read leaves
        // monitorBank_ alone.
        if (state.ok()) {
            // The mask keeps the two hexadecimal digits that the bank field has, so the value fits
            // the shift by 16 in dump.
            monitorBank_ = static_cast<std::uint32_t>(setting.monitorBank) & 0xFF;
            m_.protocol.avoidBank(*monitorBank_);
        }
    }
    m_.protocol.link().setTimeOut(timeOut);
    return state;
}

CommandResult MemoryCommands::emulationMemorySize(char& sizeCode) {
    m_.begin(code::kEmulationMemorySize);
    const CommandResult state = m_.exchange();
    if (state.ok()) sizeCode = m_.take();
    return state;
}

}  // namespace qel::core::monitor
