#include "core/loaders/dwarf1/dwarf1_location.h"

#include <vector>

#include "core/loaders/dwarf1/dwarf1_codes.h"
#include "core/loaders/elf/section_cursor.h"
#include "core/loaders/location_steps.h"

namespace qel::core::loaders {

namespace {

// DWARF 2 operations the atoms become.
constexpr std::uint32_t kReg0 = 0x50;
constexpr std::uint32_t kBreg0 = 0x70;
constexpr std::uint32_t kRegx = 0x90;
constexpr std::uint32_t kBregx = 0x92;
constexpr std::uint32_t kAddr = 0x03;
constexpr std::uint32_t kConst4u = 0x0c;
constexpr std::uint32_t kDerefSize = 0x94;
constexpr std::uint32_t kDeref = 0x06;
constexpr std::uint32_t kPlus = 0x22;

using Step = LocationStep;

bool isShortRegister(std::uint32_t r) { return static_cast<std::int32_t>(r) >= 0 && r <= 31; }

Step baseRegister(std::uint32_t r, std::uint32_t offset) {
    if (isShortRegister(r)) return {kBreg0 + r, offset, 0, 1};
    return {kBregx, r, offset, 2};
}

// OP_BASEREG r takes an offset only from OP_CONST c OP_ADD right after it;
// anything else leaves it at offset 0 and the atoms that follow are
// translated on their own.
Step readBaseRegister(SectionCursor& c) {
    const std::uint32_t r = c.u32();
    if (c.left() >= 6 && c.at(c.offset(), 6)[0] == dw1::op::const_ && c.at(c.offset(), 6)[5] == dw1::op::add) {
        c.skip(1);
        const std::uint32_t offset = c.u32();
        c.skip(1);
        return baseRegister(r, offset);
    }
    return baseRegister(r, 0);
}

}  // namespace

bool Dwarf1_ReadLocation(std::span<const std::uint8_t> block, ByteOrder order, CVLocationList& out) {
    out.clear();
    // Translated whole first, so that a cut-off expression makes no records.
    std::vector<Step> steps;
    SectionCursor c(block, order);
    try {
        while (!c.atEnd()) {
            Step step;
            switch (c.u8()) {
            case dw1::op::reg: {
                const std::uint32_t r = c.u32();
                step = isShortRegister(r) ? Step{kReg0 + r, 0, 0, 0} : Step{kRegx, r, 0, 1};
                break;
            }
            case dw1::op::basereg: step = readBaseRegister(c); break;
            case dw1::op::addr: step = {kAddr, c.u32(), 0, 1}; break;
            case dw1::op::const_: step = {kConst4u, c.u32(), 0, 1}; break;
            case dw1::op::deref2: step = {kDerefSize, 2, 0, 1}; break;
            case dw1::op::deref4: step = {kDeref, 0, 0, 0}; break;
            case dw1::op::add: step = {kPlus, 0, 0, 0}; break;
            default: break;
            }
            steps.push_back(step);
        }
    } catch (const SectionOverrun&) {
        return false;
    }
    appendLocationSteps(steps, out);
    return true;
}

}  // namespace qel::core::loaders
