/*
 * Cuts each stored value to its register's width, so 0x12345 written to the 16-bit 0R0 becomes
 * 0x2345.
 */
#include "simtarget/register_file.h"

namespace qel::sim {

void RegisterFile::set(int number, uint32_t value) {
    const auto& row = kRegisterTable.at(static_cast<std::size_t>(number));
    values_[static_cast<std::size_t>(number)] = value & ((1u << row.bits) - 1u);
}

void RegisterFile::reset(uint32_t resetVector) {
    values_.fill(0);
    setPc(resetVector);
}

}  // namespace qel::sim
