#pragma once
// The processor's come registers: an enable byte whose bit 0 arms a match
// on a 24-bit address. While armed, a program arriving at the address takes
// the address-match interrupt before the instruction there executes.

#include <cstdint>

#include "simtarget/register_file.h"
#include "simtarget/target_memory.h"

namespace qel::sim {

inline constexpr uint32_t kComeEnableAddress = 0x000009;
inline constexpr uint32_t kComeAddressRegister = 0x000010;  // three bytes, least significant first
// The fixed vector the address-match interrupt reads its handler from.
inline constexpr uint32_t kAddressMatchVectorAddress = 0xFFFFDC;

class AddressMatch {
public:
    // Called before the instruction at the program counter executes: takes
    // the interrupt (FLG and PC pushed as INT does, I, D and U cleared, the
    // handler from the fixed vector) and answers true, or answers false.
    // The instruction a REIT returns to is not matched again, so a handler
    // that returns to the address lets the program go on.
    bool take(TargetMemory& memory, RegisterFile& registers);
    // A new run or a reset starts afresh.
    void restart() { afterReturn_ = false; }

private:
    bool afterReturn_ = false;
};

}  // namespace qel::sim
