/*
 * Turns location expressions and location lists into `LocationStep` values, which
 * `appendLocationSteps` then adds to the caller's list. `decodeExpression` does the work for both:
 * a single expression is one run of steps, while a list puts a range step before each run. Both
 * readers clear the output first and append only once everything has decoded, so a failure leaves
 * it empty. `Dwarf2_ReadLocationSpans` builds on that and replaces an unusable list with a range
 * step that has no expression.
 */
#include "core/loaders/dwarf2/dwarf2_location.h"

#include "core/debuginfo/type_kind.h"
#include "core/loaders/dwarf2/dwarf2_state.h"

#include "core/loaders/elf/section_cursor.h"
#include "core/loaders/location_steps.h"

namespace qel::core::loaders {

namespace {

// How the operand bytes after an operation are laid out. `Skip8` is passed over without being
// kept, and `RegOffset` is a register number followed by a signed offset, the one layout that
// fills both operands.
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
    // 0x70 to 0x8f are the register-relative operations, each with a signed offset. For an
    // operation not listed, decoding goes on at the very next byte.
    default: return op >= 0x70 && op <= 0x8f ? Operands::SLeb : Operands::None;
    }
}

}  // namespace

namespace {

// The whole expression's steps, appended to `steps`; false when an operand
// would run past the end of the block.
bool decodeExpression(std::span<const std::uint8_t> block, ByteOrder order, std::vector<LocationStep>& steps) {
    SectionCursor c(block, order);
    try {
        // An empty block adds no steps and succeeds. As an example, the bytes 91 7c make one step
        // with operation 0x91 and operand -4.
        while (!c.atEnd()) {
            LocationStep step;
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
            // The operand is not stored, but its bytes must be passed over or they would be
            // decoded as operations.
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
        // Steps decoded before the cut stay in `steps`, so a caller must discard the vector when
        // this returns false.
        return false;
    }
    return true;
}

// A begin address of all ones marks an entry that carries no range: its second word is the new
// base for the entries after it.
constexpr std::uint32_t kBaseAddressSelection = 0xFFFFFFFFu;

}  // namespace

bool Dwarf2_ReadLocation(std::span<const std::uint8_t> block, ByteOrder order, CVLocationList& out,
                         SharedLocationSteps* shared) {
    out.clear();
    // Decoded whole first, so that a cut-off expression makes no records.
    std::vector<LocationStep> steps;
    if (!decodeExpression(block, order, steps)) return false;
    appendLocationSteps(steps, out, shared);
    return true;
}

bool Dwarf2_ReadLocationList(std::span<const std::uint8_t> loc, std::uint32_t offset, std::uint32_t base,
                             ByteOrder order, CVLocationList& out, SharedLocationSteps* shared) {
    out.clear();
    // Must come before `subspan`, whose behaviour is undefined for an offset past the end.
    if (offset >= loc.size()) return false;
    std::vector<LocationStep> steps;
    SectionCursor c(loc.subspan(offset), order);
    try {
        // Every entry takes at least eight bytes, so the walk ends within the
        // section, at the end-of-list entry or at its end.
        for (;;) {
            const std::uint32_t begin = c.u32();
            const std::uint32_t end = c.u32();
            if (begin == 0 && end == 0) break;
            if (begin == kBaseAddressSelection) {
                // `base` is a by-value parameter, so the change lasts for the rest of this list
                // only.
                base = end;
                continue;
            }
            const std::uint16_t length = c.u16();
            // Taken before the range is judged, so that skipping an empty range still leaves the
            // cursor at the next entry.
            const std::span<const std::uint8_t> block = c.take(length);
            // The sums are 64 bits wide so that a wrap shows: base 0xFFFFFFF0 with end 0x20 gives
            // 0x100000010, which is refused. With base 0x1000, the pair 0x10, 0x20 becomes the
            // range 0x1010 to 0x1020.
            const std::uint64_t low = std::uint64_t{base} + begin;
            const std::uint64_t high = std::uint64_t{base} + end;
            // A range that ends before it starts, or beyond the address
            // space, is a lie the list cannot be believed past.
            if (begin > end || high > 0xFFFFFFFFu) return false;
            if (low == high) continue;  // holds nowhere
            LocationStep range;
            range.operation = kLocationRange;
            range.operand1 = static_cast<std::uint32_t>(low);
            range.operand2 = static_cast<std::uint32_t>(high);
            range.operandCount = 2;
            steps.push_back(range);
            // Appends to the same vector, directly behind the range step, which is how the
            // expression is tied to its range.
            if (!decodeExpression(block, order, steps)) return false;
        }
    } catch (const SectionOverrun&) {
        // Also reached when the section ends before the end-of-list entry; the ranges already
        // decoded are dropped.
        return false;
    }
    appendLocationSteps(steps, out, shared);
    return true;
}

void Dwarf2_ReadLocationSpans(Dwarf2State& s, std::uint32_t offset, CVLocationList& steps) {
    // A list can be read correctly and still give no steps, when it holds just the end entry or
    // empty ranges, hence the second test. Either way `steps` is empty when the fallback below is
    // added.
    if (Dwarf2_ReadLocationList(s.loc, offset, s.unitBase, s.info.order(), steps, &s.sharedSteps) && !steps.empty())
        return;
    LocationStep nowhere;
    nowhere.operation = kLocationRange;
    nowhere.operandCount = 2;
    appendLocationSteps({nowhere}, steps, &s.sharedSteps);
}

}  // namespace qel::core::loaders
