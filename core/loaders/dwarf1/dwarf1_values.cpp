/*
 * Decodes single attribute values at a cursor, choosing the reading by the name and form parts of
 * the attribute code. Plain type attributes give a type id directly; modified ones go through
 * readModifiedType, which registers a record for each known modifier and returns the outermost
 * one's id. The ids registered this way are also noted in the shared state's `chainedTypes`. The
 * inner readers report an unusable form or a refused record as false, and Dwarf1_ReadTypeAttribute
 * and Dwarf1_SkipValue turn that into a load error.
 */
#include "core/loaders/dwarf1/dwarf1_values.h"

#include <memory>
#include <optional>
#include <vector>

#include "core/api/cppdb.h"
#include "core/debuginfo/cv_type_records.h"
#include "core/loaders/dwarf1/dwarf1_codes.h"
#include "core/loaders/dwarf1/dwarf1_state.h"
#include "core/loaders/load_error.h"

namespace qel::core::loaders {

namespace {

// Pointers and references take 4 bytes; const and volatile carry size 0, having no storage of
// their own.
struct ModifierShape {
    std::uint32_t kind;
    std::uint32_t size;
};

std::optional<ModifierShape> shapeOf(std::uint8_t modifier) {
    switch (modifier) {
    case dw1::mod::pointer_to: return ModifierShape{TypeKind::kPointer, 4};
    case dw1::mod::reference_to: return ModifierShape{TypeKind::kReference, 4};
    case dw1::mod::const_: return ModifierShape{TypeKind::kConst, 0};
    case dw1::mod::volatile_: return ModifierShape{TypeKind::kVolatile, 0};
    default: return std::nullopt;
    }
}

// The block of a modified type: modifier bytes, outermost first, then the
// base type. Each known modifier refers to the next known one, the last to
// the base; a modifier byte of another kind is passed over, so the chain
// bridges it instead of naming an id without a record.
bool readModifiedType(SectionCursor& c, std::uint32_t code, std::uint32_t& id, bool userDefined) {
    // Checked before the first read, so a false result leaves the cursor on the value.
    if (dw1::formOf(code) != dw1::form::block2) return false;
    const std::uint16_t length = c.u16();
    const std::uint64_t start = c.offset();
    // A user-defined base is a 4-byte entry reference, a fundamental one a 2-byte code.
    const std::uint32_t baseSize = userDefined ? 4 : 2;
    // A block without room for its base type would count its modifiers
    // from a wrapped length.
    if (length < baseSize) throwDwarf1AttributeError(start);
    // Moves the outer cursor past the whole block first, so it stands at the next attribute
    // however many bytes the parsing below uses. A length that runs past the entry also stops
    // here.
    c.skip(length);
    // Starts at the section's first byte and not at the block, so that offset() gives section
    // offsets fit for use as ids.
    SectionCursor block(c.at(0, start + length), c.order());
    block.seek(start);

    struct Modifier {
        std::uint32_t offset;
        ModifierShape shape;
    };
    std::vector<Modifier> chain;
    // A block of length 4 with a fundamental base has two modifier bytes; if it starts at 0x100
    // they sit at 0x100 and 0x101, and the base code at 0x102.
    for (std::uint32_t n = 0; n < length - baseSize; ++n) {
        // Taken before the byte is read, as reading moves the cursor.
        const auto offset = static_cast<std::uint32_t>(block.offset());
        if (const auto shape = shapeOf(block.u8())) chain.push_back({offset, *shape});
    }
    const std::uint32_t base = userDefined ? block.u32() : Dwarf1_MapFundType(block.u16());
    // With no known modifier the type is simply its base, and no record is made.
    if (chain.empty()) {
        id = base;
        return true;
    }
    // Take a pointer at 0x100, an unknown byte at 0x101 and a const at 0x102: record 0x100 refers
    // to 0x102, record 0x102 to the base, and the result is 0x100.
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const std::uint32_t offset = chain[i].offset;
        // These ids name the fundamental types; a record there would replace one.
        if (offset < dw1::kFirstEntryTypeId)
            throw CLoadError(load_errors::kDatabaseRegistration,
                             loadText("Type 'modifier' in the offset[0x%x].", offset));
        auto record = std::make_unique<CVModifierType>();
        record->SetKind(chain[i].shape.kind);
        record->SetSize(chain[i].shape.size);
        // The next record is not registered yet at this point, which works because the link is an
        // id and not a pointer.
        record->SetRefType(i + 1 < chain.size() ? chain[i + 1].offset : base);
        // Records registered earlier in the same chain stay in the database; the caller turns the
        // false into a load error.
        if (!LoadDebugInfo::AddType("", record.get(), offset, kScopeNone)) return false;
        record.release();
        dwarf1State().chainedTypes.push_back(offset);
    }
    id = chain.front().offset;
    return true;
}

}  // namespace

void throwDwarf1AttributeError(std::uint64_t offset) {
    throw CLoadError(load_errors::kReadFailed,
                     loadText("Failed to get the AT code in the offset [0x%x].", static_cast<unsigned>(offset)));
}

void throwDwarf1TagError(std::uint64_t offset) {
    throw CLoadError(load_errors::kReadFailed,
                     loadText("Failed to get the TAG code in the offset [0x%x].", static_cast<unsigned>(offset)));
}

// The length is read first and is not part of the returned bytes.
std::span<const std::uint8_t> Dwarf1_ReadBlock2(SectionCursor& c) { return c.take(c.u16()); }

std::span<const std::uint8_t> Dwarf1_ReadBlock4(SectionCursor& c) { return c.take(c.u32()); }

std::string_view Dwarf1_ReadString(SectionCursor& c) { return c.cstring(); }

bool Dwarf1_SkipAttribute(SectionCursor& c, std::uint32_t code) {
    switch (dw1::formOf(code)) {
    case dw1::form::addr:
    case dw1::form::ref:
    case dw1::form::data4: c.skip(4); return true;
    case dw1::form::block2: Dwarf1_ReadBlock2(c); return true;
    case dw1::form::block4: Dwarf1_ReadBlock4(c); return true;
    case dw1::form::data2: c.skip(2); return true;
    case dw1::form::data8: c.skip(8); return true;
    case dw1::form::string: c.cstring(); return true;
    default: return false;
    }
}

void Dwarf1_SkipValue(SectionCursor& c, std::uint32_t code) {
    // A failed skip consumed nothing, so the reported offset is that of the value itself.
    if (!Dwarf1_SkipAttribute(c, code)) throwDwarf1AttributeError(c.offset());
}

std::uint32_t Dwarf1_MapFundType(std::uint32_t code) {
    if (code == dw1::ft::long_long) return dw1::ft::long_long_id;
    if (code == dw1::ft::unsigned_long_long) return dw1::ft::unsigned_long_long_id;
    return code;
}

bool Dwarf1_ReadFundType(SectionCursor& c, std::uint32_t code, std::uint32_t& id) {
    // A value in another form is skipped and still counts as read, so the caller's default type,
    // such as void, remains.
    if (dw1::formOf(code) != dw1::form::data2) return Dwarf1_SkipAttribute(c, code);
    id = Dwarf1_MapFundType(c.u16());
    return true;
}

bool Dwarf1_ReadUserDefType(SectionCursor& c, std::uint32_t code, std::uint32_t& id) {
    if (dw1::formOf(code) != dw1::form::ref) return Dwarf1_SkipAttribute(c, code);
    id = c.u32();
    return true;
}

bool Dwarf1_ReadModFundType(SectionCursor& c, std::uint32_t code, std::uint32_t& id) {
    return readModifiedType(c, code, id, false);
}

bool Dwarf1_ReadModUserDefType(SectionCursor& c, std::uint32_t code, std::uint32_t& id) {
    return readModifiedType(c, code, id, true);
}

// False leaves the cursor untouched, which lets a handler go on to test the code against its own
// attributes.
bool Dwarf1_ReadTypeAttribute(SectionCursor& c, std::uint32_t code, std::uint32_t& id) {
    bool ok = true;
    switch (dw1::nameOf(code)) {
    case dw1::at::fund_type: ok = Dwarf1_ReadFundType(c, code, id); break;
    case dw1::at::mod_fund_type: ok = Dwarf1_ReadModFundType(c, code, id); break;
    case dw1::at::user_def_type: ok = Dwarf1_ReadUserDefType(c, code, id); break;
    case dw1::at::mod_u_d_type: ok = Dwarf1_ReadModUserDefType(c, code, id); break;
    default: return false;
    }
    // For a wrong form this is the offset of the value; for a refused modifier record it is the
    // end of the block, which has been passed by then.
    if (!ok) throwDwarf1AttributeError(c.offset());
    return true;
}

}  // namespace qel::core::loaders
