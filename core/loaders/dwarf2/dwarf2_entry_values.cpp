/*
 * Reads one attribute value at the current position of `s.info` and returns it in the type the
 * calling handler asked for. Every read moves that shared position, so calls must follow the order
 * of the abbreviation, and a value nobody wants must still be read. Most readers pass a typed
 * `Dwarf2_Read...` function to `readOrThrow`, which turns a refusal into the attribute error.
 * `location` and `constValue` try several classes in turn instead, which works only while a
 * refused form leaves the position untouched.
 */
#include "core/loaders/dwarf2/dwarf2_entry_values.h"

#include "core/loaders/dwarf2/dwarf2_codes.h"
#include "core/loaders/dwarf2/dwarf2_values.h"

namespace qel::core::loaders::entry {

namespace {
void need(Dwarf2State& s, bool ok) {
    if (!ok) throwAttributeError(s.info.offset());
}

// The value one of the typed readers gives, or the attribute error.
template <class T>
T readOrThrow(Dwarf2State& s, std::uint32_t form, bool (*read)(Dwarf2State&, std::uint32_t, T&)) {
    T value{};
    need(s, read(s, form, value));
    return value;
}
}  // namespace

std::uint32_t reference(Dwarf2State& s, std::uint32_t form) { return readOrThrow(s, form, Dwarf2_ReadReference); }

std::string_view name(Dwarf2State& s, std::uint32_t form) { return readOrThrow(s, form, Dwarf2_ReadString); }

std::int32_t constant(Dwarf2State& s, std::uint32_t form) { return readOrThrow(s, form, Dwarf2_ReadConstant); }

std::uint32_t unsignedConstant(Dwarf2State& s, std::uint32_t form) {
    return readOrThrow(s, form, Dwarf2_ReadUnsigned);
}

std::uint32_t address(Dwarf2State& s, std::uint32_t form) { return readOrThrow(s, form, Dwarf2_ReadAddress); }

std::int32_t flag(Dwarf2State& s, std::uint32_t form) { return readOrThrow(s, form, Dwarf2_ReadFlag); }

// DW_FORM_sdata is decoded here as a signed LEB128 and keeps its bit pattern, so -1 comes back as
// 0xFFFFFFFF; other forms go through the unsigned reader.
std::uint32_t size(Dwarf2State& s, std::uint32_t form) {
    if (form == dw::form::sdata) return static_cast<std::uint32_t>(s.info.sleb128());
    return unsignedConstant(s, form);
}

Location location(Dwarf2State& s, std::uint32_t form) {
    Location found;
    // An empty block also returns here, with `isList` false, so `empty()` is true for it; a list
    // is never empty, even at offset 0.
    if (Dwarf2_ReadBlock(s, form, found.block)) return found;
    need(s, Dwarf2_ReadUnsigned(s, form, found.listOffset));
    found.isList = true;
    return found;
}

std::optional<std::uint64_t> constValue(Dwarf2State& s, std::uint32_t form) {
    // The two halves are read in file order and then placed: the value 1 gives first = 1, second =
    // 0 in a little-endian file and first = 0, second = 1 in a big-endian one.
    if (form == dw::form::data8) {
        const std::uint64_t first = s.info.u32();
        const std::uint64_t second = s.info.u32();
        return s.info.order() == ByteOrder::Little ? first | second << 32 : first << 32 | second;
    }
    // Taken before the signed constant reader, so that a large unsigned value is not
    // sign-extended.
    if (form == dw::form::udata) return s.info.uleb128();
    std::int32_t constant = 0;
    if (Dwarf2_ReadConstant(s, form, constant)) return static_cast<std::uint64_t>(std::int64_t{constant});
    std::span<const std::uint8_t> block;
    if (Dwarf2_ReadBlock(s, form, block)) {
        // The block has been consumed by now, so returning nothing still leaves the position at
        // the next attribute.
        if (block.empty() || block.size() > 8) return std::nullopt;
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < block.size(); ++i) {
            // Bytes 34 12 in a little-endian file and 12 34 in a big-endian one both give 0x1234.
            if (s.info.order() == ByteOrder::Little)
                value |= std::uint64_t{block[i]} << (8 * i);
            else
                value = value << 8 | block[i];
        }
        return value;
    }
    std::string_view text;
    // Text is the last class accepted; a form that is not text either ends in the attribute error.
    need(s, Dwarf2_ReadString(s, form, text));
    return std::nullopt;
}

void drop(Dwarf2State& s, Dwarf2AttrClass cls, std::uint32_t form) { need(s, Dwarf2_ReadByClass(s, cls, form)); }

void skip(Dwarf2State& s, std::uint32_t form) { Dwarf2_SkipValue(s, form); }

}  // namespace qel::core::loaders::entry
