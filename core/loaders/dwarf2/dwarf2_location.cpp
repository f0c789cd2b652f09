#include "core/loaders/dwarf2/dwarf2_location.h"

#include "core/loaders/elf/section_cursor.h"
#include "core/loaders/location_steps.h"

namespace qel::core::loaders {

namespace {

using Step = LocationStep;

enum class Operands { None, U8, S8, U16, S16, U32, S32, Skip8, ULeb, SLeb, RegOffset };

Operands operandsOf(std::uint8_t op) {
    switch (op) {
    case 0x03: case 0x0c: return Operands::U32;
    case 0x0d: return Operands::S32;
    case 0x08: case 0x15: case 0x94: case 0x95: return Operands::U8;
    case 0x09: return Operands::S8;
    case 0x0a: return Operands::U16;
    case 0x0b: case 0x28: case 0x2f: return Operands::S16;
    case 0x0e: case 0x0f: return Operands::Skip8;
    case 0x10: case 0x23: case 0x90: case 0x93: return Operands::ULeb;
    case 0x11: case 0x91: return Operands::SLeb;
    case 0x92: return Operands::RegOffset;
    default: return op >= 0x70 && op <= 0x8f ? Operands::SLeb : Operands::None;
    }
}

}  // namespace

bool Dwarf2_ReadLocation(std::span<const std::uint8_t> block, ByteOrder order, CVLocationList& out,
                         SharedLocationSteps* shared) {
    out.clear();
    // Decoded whole first, so that a cut-off expression makes no records.
    std::vector<Step> steps;
    SectionCursor c(block, order);
    try {
        while (!c.atEnd()) {
            Step step;
            const std::uint8_t op = c.u8();
            step.operation = op;
            step.operandCount = 1;
            switch (operandsOf(op)) {
            case Operands::None: step.operandCount = 0; break;
            case Operands::U8: step.operand1 = c.u8(); break;
            case Operands::S8: step.operand1 = c.s8(); break;
            case Operands::U16: step.operand1 = c.u16(); break;
            case Operands::S16: step.operand1 = static_cast<std::int16_t>(c.u16()); break;
            case Operands::U32:
            case Operands::S32: step.operand1 = static_cast<std::int32_t>(c.u32()); break;
            case Operands::Skip8: c.skip(8); step.operandCount = 0; break;
            case Operands::ULeb: step.operand1 = static_cast<std::int32_t>(c.uleb128()); break;
            case Operands::SLeb: step.operand1 = c.sleb128(); break;
            case Operands::RegOffset:
                step.operand1 = static_cast<std::int32_t>(c.uleb128());
                step.operand2 = c.sleb128();
                step.operandCount = 2;
                break;
            }
            steps.push_back(step);
        }
    } catch (const SectionOverrun&) {
        return false;
    }
    appendLocationSteps(steps, out, shared);
    return true;
}

}  // namespace qel::core::loaders
