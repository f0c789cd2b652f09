// The register set's host copy, register writes with their width checks, the
// MCU description record and the call-stack walk.
#pragma once

#include "core/target/control/target_tables.h"

#include <array>
#include <cstdint>

namespace qel::core::control {

class TargetControl;

class TargetRegisters {
public:
    static constexpr std::size_t kMcuWords = 72;
    using McuRecord = std::array<std::int32_t, kMcuWords>;

    explicit TargetRegisters(TargetControl& target) : t_(target) {}

    // Polls the run state and, when the target is stopped and the host copy
    // is stale, reads all registers. While the target runs the copy stays.
    bool read();
    // As read, but while a program is being loaded the host copy is taken as
    // it stands: windows redrawn during a download send nothing to the target.
    bool refresh();
    bool get(std::int32_t number, std::uint32_t& value);
    // The program counter is read even while a load is being finished: the
    // load's final event resets the target and reads where it starts.
    bool pc(std::uint32_t& value);
    const std::array<std::uint32_t, kRegisterCount>& values() const { return values_; }

    enum class PutResult { Written, Running, Failed };
    PutResult put(std::int32_t number, std::uint32_t value);
    bool putPc(std::uint32_t address);

    // The bank-dependent register number of a register-window row.
    std::int32_t windowRowNumber(std::size_t row);

    void setMcu(const McuRecord& record) {
        mcu_ = record;
        mcuValid_ = true;
    }
    bool putMcu(const McuRecord& record);
    bool getMcu(McuRecord& record);
    const McuRecord& lastSent() const { return lastSent_; }

    // One step of the call-stack walk: mode 258 starts at the program counter.
    bool walk(std::uint32_t& address, std::uint32_t& frameBase, std::int32_t mode);

private:
    bool checkValue(std::int32_t number, std::uint32_t& value);

    TargetControl& t_;
    std::array<std::uint32_t, kRegisterCount> values_{};
    McuRecord mcu_{};
    bool mcuValid_ = false;
    McuRecord lastSent_ = initialSent();
    static McuRecord initialSent() {
        McuRecord r{};
        r[4] = 0xF80000;
        r[5] = 0xFFFFFF;
        return r;
    }
    // Call-stack walk position.
    std::uint32_t walkAddress_ = 0;
    std::uint32_t walkFrameBase_ = 0;
    int walkDepth_ = 0;
};

}  // namespace qel::core::control
