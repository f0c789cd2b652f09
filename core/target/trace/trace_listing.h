// The disassembled listing of a trace: instructions rebuilt from the code
// fetches through a model of the instruction queue, and a line of its own
// for an interrupt's vector read.
#pragma once

#include "core/target/trace/instruction_queue.h"
#include "core/target/trace/trace_access.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace qel::core::trace {

struct DisassembledText {
    std::string address;
    std::string code;
    std::string instruction;
};

struct ListingServices {
    // The text of a time stamp ("" where the target has no time stamps).
    std::function<std::string(double)> timeText;
    // One instruction of the given bytes at `address`; false with the error set.
    std::function<bool(std::uint32_t address, std::span<const std::uint8_t> bytes, DisassembledText& out)> disassemble;
    // The symbol at an address, "" for none.
    std::function<std::string(std::uint32_t)> symbol;
};

struct ListingEntry {
    std::int32_t start = 0;  // the entry's own cycle
    std::int32_t next = 0;   // where the next entry starts looking
    std::string line;
    std::string interruptLine;
    std::uint32_t lines = 0;
};

class TraceListing {
public:
    static constexpr std::int32_t kNoNext = 0x7FFFFFFF;
    // The longest instruction of the family.
    static constexpr std::size_t kMaxOpcodeBytes = 11;

    TraceListing(TraceAccess& access, ListingServices services) : access_(access), services_(std::move(services)) {}

    // The entry at or after cycle c; false with the error set.
    bool entry(std::int32_t c, ListingEntry& out);

    static const char* title();

private:
    std::optional<std::int32_t> startBefore(std::int32_t c);
    bool collect(std::int32_t c, std::int32_t from, ListingEntry& out);

    TraceAccess& access_;
    ListingServices services_;
    InstructionQueue queue_;
    std::array<std::uint8_t, kMaxOpcodeBytes> opcode_{};
    std::size_t opcodeCount_ = 0;
    std::int32_t entryCycle_ = 0;
    std::uint32_t entryAddress_ = 0;
    bool vectorSeen_ = false;
    std::uint32_t vectorAddress_ = 0;
    std::int32_t vectorCycle_ = 0;
};

}  // namespace qel::core::trace
