// What the target commands remember between lines: where a listing without
// an address continues, the expressions shown at every stop, and the timer
// of _timestart. Held once, by the command language.
#pragma once

#include "targetgui/command/kernel_symbol_table.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace qel::targetgui {

// The operand-width flags one disassembly command keeps for targets that
// have them, and whether it has read the target's own yet.
struct ModeFlags {
    std::uint32_t m = 0;
    std::uint32_t x = 0;
    bool firstUse = true;
};

struct ListingState {
    // Shared by both disassembly commands.
    std::uint32_t disassemblyAddress = 0;
    std::uint32_t disassemblyEnd = 0;
    bool disassemblyValid = false;
    // Shared by every dump command.
    std::uint32_t dumpAddress = 0;
    std::uint32_t dumpEnd = 0;
    ModeFlags disassembleFlags;
    ModeFlags neoDisassembleFlags;

    // A reset or a new program: disassembly restarts at the PC, dumps at 0.
    void restart() {
        disassemblyValid = false;
        dumpAddress = 0;
    }
};

inline constexpr int kDisplaySlots = 30;

// The expressions printed at each stop, in numbered slots.
class DisplayList {
public:
    // The slot the text went into, or nothing when every slot is used.
    std::optional<int> add(std::string text) {
        for (int i = 0; i < kDisplaySlots; ++i) {
            if (!slots_[static_cast<std::size_t>(i)]) {
                slots_[static_cast<std::size_t>(i)] = std::move(text);
                return i;
            }
        }
        return std::nullopt;
    }
    // The removed text, or nothing when the number names no used slot.
    std::optional<std::string> remove(std::int64_t slot) {
        if (slot < 0 || slot >= kDisplaySlots) return std::nullopt;
        return std::exchange(slots_[static_cast<std::size_t>(slot)], std::nullopt);
    }
    void clear() { slots_ = {}; }
    const std::array<std::optional<std::string>, kDisplaySlots>& slots() const { return slots_; }

private:
    std::array<std::optional<std::string>, kDisplaySlots> slots_;
};

// Where the line assembler goes on.
struct AssemblyState {
    std::uint32_t address = 0;
    // At the start, and once the last byte of memory was assembled, a start
    // without an address takes the program counter.
    bool restartAtPc = true;
};

// The kernel's table addresses and counts, looked up at the first kn after
// a program was loaded.
struct KernelTables {
    bool read = false;
    std::array<std::uint32_t, static_cast<std::size_t>(KernelSymbol::Count)> values{};
    std::uint32_t timeoutOption = 0;
    std::uint32_t taskFlagPattern = 0;
    std::uint32_t timeoutQueueNext = 0;
};

// The last kernel service request; no request is outstanding while its
// word 0 is 0xFFFF.
struct KernelRequest {
    std::array<std::uint16_t, 5> words{0xFFFF, 0, 0, 0, 0};
    std::uint16_t service = 0;
    bool outstanding() const { return words[0] != 0xFFFF; }
};

struct TargetCommandState {
    ListingState listing;
    AssemblyState assembly;
    KernelTables kernel;
    KernelRequest kernelRequest;
    DisplayList display;
    // Set when execution starts, so the list is printed once it stops.
    bool displayAtStop = false;
    std::uint32_t timerStart = 0;
};

}  // namespace qel::targetgui
