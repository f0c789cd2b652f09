// The event combinations of a high-function target: the logic and the
// state-transition table of the event-break block and of the trace block,
// as the host last set them, and the hardware-break mode words.
#pragma once

#include "core/api/in2.h"
#include "core/target/monitor/commands/event_commands.h"

#include <cstdint>
#include <span>

namespace qel::core::control {

class TargetControl;

inline constexpr std::int32_t kEventBreakBlock = 0;
inline constexpr std::int32_t kTraceBlock = 6;
inline constexpr std::int32_t kLogicSetLast = 261;
inline constexpr std::int32_t kTableSetLast = 262;
inline constexpr std::size_t kLogicWords = 13;
inline constexpr std::size_t kTableWords = 38;

class Combinations {
public:
    explicit Combinations(TargetControl& t);

    QelCombinationRecord& eventBreak() { return eventBreak_; }
    QelCombinationRecord& trace() { return trace_; }

    // Writes a block's recorded pattern after connecting: table reset,
    // logic mode "0" with mask 1, pattern.
    bool writeStartPattern(std::int32_t block);

    bool getEvent(char event, std::span<std::int32_t, kLogicWords> out);
    bool getLogic(std::int32_t block, std::span<std::int32_t, kLogicWords> out);
    bool setLogic(std::int32_t block, std::span<const std::int32_t, kLogicWords> logic);
    bool getTable(std::int32_t block, std::span<std::int32_t, kTableWords> out);
    bool setTable(std::int32_t block, std::span<const std::int32_t, kTableWords> table);

    std::int32_t hardwareBreakMode() const { return hbMode_; }
    std::int32_t setHardwareBreakEnable(std::int32_t value) { return hbEnable_ = value; }

private:
    QelCombinationRecord* record(std::int32_t block);
    bool writePattern(monitor::EventBlock block, char mode, std::int32_t mask,
                      std::span<const std::int32_t, kLogicWords> logic);
    // Sets field c of the trace mode ("75"), keeping the others.
    bool setTraceKind(std::int32_t kind);

    TargetControl& t_;
    QelCombinationRecord eventBreak_{};
    QelCombinationRecord trace_{};
    std::int32_t hbMode_ = 258;
    std::int32_t hbEnable_ = 1;
};

}  // namespace qel::core::control
