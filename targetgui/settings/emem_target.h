// What the emulation-memory sheet asks of the target, bound by name in the
// core; a test may put its own in place where the core has none yet.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace qel::targetgui {

class EmemTarget {
public:
    virtual ~EmemTarget() = default;
    // BYTE, CNVss, RDY, HOLD, NMI.
    virtual bool mcuStatus(std::array<std::int32_t, 5>& levels) = 0;
    virtual bool emulationMemorySize(char& code) = 0;
    virtual bool running() = 0;
    virtual bool setEmemData(const std::array<std::uint32_t, 7>& words) = 0;
    virtual bool putMap(std::int32_t position, char map) = 0;
};

std::unique_ptr<EmemTarget> makeCoreEmemTarget();

}  // namespace qel::targetgui
