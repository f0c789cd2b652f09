// What the location evaluation needs of the stopped target: registers in the
// debugging information's numbering, memory values, the address size, the
// target-control registers for the frame-base register, and the call frame
// the user selected. The default reads through the IN1_ exports; tests and
// the evaluator install their own.
#pragma once

#include <cstdint>
#include <optional>

namespace qel::core::cppdb {

struct SelectedFrame {
    std::uint32_t codeAddress = 0;
    std::uint32_t frameAddress = 0;
};

class LocationTarget {
public:
    virtual ~LocationTarget();
    // A register in the debugging information's numbering; 0 when it cannot
    // be read.
    virtual std::uint32_t debugRegister(std::uint32_t number) = 0;
    // bytes (1 to 4) of memory at address in the target's byte order, not
    // sign-extended; 0 when they cannot be read.
    virtual std::uint32_t memoryValue(std::uint32_t address, std::uint32_t bytes) = 0;
    // The target's address size in bytes.
    virtual std::uint32_t addressSize() = 0;
    // A register in target control's numbering; 0 when it cannot be read.
    virtual std::uint32_t targetRegister(std::uint32_t number) = 0;
    // The call frame chosen with up/down or the call-stack window, if any.
    virtual std::optional<SelectedFrame> selectedFrame() = 0;
};

// Reads through target control. What it has no export for yet answers "not
// available": registers 0, no selected frame.
class In1LocationTarget final : public LocationTarget {
public:
    std::uint32_t debugRegister(std::uint32_t number) override;
    std::uint32_t memoryValue(std::uint32_t address, std::uint32_t bytes) override;
    std::uint32_t addressSize() override;
    std::uint32_t targetRegister(std::uint32_t number) override;
    std::optional<SelectedFrame> selectedFrame() override;
};

// The target the evaluation uses: the installed one, else the default.
LocationTarget& locationTarget();

// Installs a target for its lifetime and puts the previous one back after.
class ScopedLocationTarget {
public:
    explicit ScopedLocationTarget(LocationTarget& target);
    ~ScopedLocationTarget();
    ScopedLocationTarget(const ScopedLocationTarget&) = delete;
    ScopedLocationTarget& operator=(const ScopedLocationTarget&) = delete;

private:
    LocationTarget* previous_;
};

}  // namespace qel::core::cppdb
