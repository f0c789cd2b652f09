// What the disassembly functions need of the rest of the core: target memory,
// the memory map, the target's capabilities and the label names. The core's
// implementation calls the IN1_ and LOAD_ exports; tests install their own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qel::asm_ {

class DisassemblyServices {
public:
    virtual ~DisassemblyServices() = default;
    // Reads one byte: 1, or the failing read's result with its error set.
    virtual int readByte(std::uint32_t address, std::uint8_t& byte) = 0;
    // Whether the address is mapped target memory; a failed check is "no".
    virtual bool isMapped(std::uint32_t address) = 0;
    // Whether the target has listing lines refuse addresses of 0x10000 and
    // above (capability 1031).
    virtual bool refusesHighListingAddresses() = 0;
    // The label (or else symbol) at an address.
    virtual std::optional<std::string> labelAt(std::uint32_t address) = 0;
};

// The core's services, through the exported functions. Look-ups and map
// checks that find nothing leave the current error as it was.
DisassemblyServices& coreDisassemblyServices();

}  // namespace qel::asm_
