#pragma once
// Protection attributes of the address space, kept as runs of equal
// attributes. An attribute is a digit whose bits allow reading (1), writing
// (2) and fetching instructions (4); everything allows all at reset.

#include <cstdint>
#include <map>

#include "simtarget/bus_log.h"

namespace qel::sim {

class ProtectionMap {
public:
    static constexpr char kAll = '7';

    ProtectionMap() { runs_[0] = kAll; }

    void reset();
    void set(uint32_t first, uint32_t last, char attribute);
    // The run that holds `address`: its last address and attribute.
    std::pair<uint32_t, char> runAt(uint32_t address) const;
    bool permits(uint32_t address, uint32_t bytes, BusKind kind) const;

    uint32_t base() const { return base_; }
    void setBase(uint32_t units) { base_ = units & 0xFF; }

private:
    char attributeAt(uint32_t address) const;

    std::map<uint32_t, char> runs_;  // first address of a run -> attribute
    uint32_t base_ = 0;
};

}  // namespace qel::sim
