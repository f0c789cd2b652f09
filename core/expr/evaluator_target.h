// What the evaluator needs of the target: uncached memory reads, byte
// writes, target-control registers, the MCU facts it asks for and the RAM
// monitor. The default goes through the IN1_ exports; tests and the fuzzer
// install a memory-backed one.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace qel::core::expr {

class EvaluatorTarget {
public:
    virtual ~EvaluatorTarget();
    // False when target control refused (it has set the current error).
    virtual bool readMemory(std::uint32_t address, std::span<std::uint8_t> out) = 0;
    virtual bool writeMemory(std::uint32_t address, std::span<const std::uint8_t> bytes) = 0;
    // A register in target control's numbering; nothing when refused.
    virtual std::optional<std::uint32_t> readRegister(std::int32_t number) = 0;
    // Bytes of a pointer in target memory.
    virtual std::uint32_t pointerSize() = 0;
    virtual bool bigEndian() = 0;
    virtual bool hasRamMonitor() = 0;
    // The RAM monitor's window; false when it cannot be read.
    virtual bool ramMonitorWindow(std::uint32_t& base, std::uint32_t& size) = 0;
    virtual bool readRamMonitor(std::uint32_t address, std::span<std::uint8_t> data,
                                std::span<std::uint8_t> attributes) = 0;
    // The link's port kind: 282 and 285 fetch the whole window at a refresh.
    virtual std::int32_t portKind() = 0;
};

// The installed target, else the one that reads through target control.
EvaluatorTarget& evaluatorTarget();

class ScopedEvaluatorTarget {
public:
    explicit ScopedEvaluatorTarget(EvaluatorTarget& target);
    ~ScopedEvaluatorTarget();
    ScopedEvaluatorTarget(const ScopedEvaluatorTarget&) = delete;
    ScopedEvaluatorTarget& operator=(const ScopedEvaluatorTarget&) = delete;

private:
    EvaluatorTarget* previous_;
};

}  // namespace qel::core::expr
