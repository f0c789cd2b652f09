#pragma once
// The target's register values, each kept within its width.

#include <array>
#include <cstdint>

#include "simtarget/register_table.h"

namespace qel::sim {

class RegisterFile {
public:
    uint32_t get(int number) const { return values_.at(static_cast<std::size_t>(number)); }
    // Stores the value cut to the register's width.
    void set(int number, uint32_t value);

    uint32_t pc() const { return get(reg::PC); }
    void setPc(uint32_t value) { set(reg::PC, value); }

    // Reset state: everything 0 and the program counter at the vector.
    void reset(uint32_t resetVector);

private:
    std::array<uint32_t, kRegisterCount> values_{};
};

}  // namespace qel::sim
