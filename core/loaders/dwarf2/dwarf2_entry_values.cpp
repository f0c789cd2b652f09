#include "core/loaders/dwarf2/dwarf2_entry_values.h"

#include "core/loaders/dwarf2/dwarf2_codes.h"
#include "core/loaders/dwarf2/dwarf2_values.h"

namespace qel::core::loaders::entry {

namespace {
void need(Dwarf2State& s, bool ok) {
    if (!ok) throwAttributeError(s.info.offset());
}
}  // namespace

std::uint32_t reference(Dwarf2State& s, std::uint32_t form) {
    std::uint32_t id = 0;
    need(s, Dwarf2_ReadReference(s, form, id));
    return id;
}

std::string_view name(Dwarf2State& s, std::uint32_t form) {
    std::string_view text;
    need(s, Dwarf2_ReadString(s, form, text));
    return text;
}

std::int32_t constant(Dwarf2State& s, std::uint32_t form) {
    std::int32_t value = 0;
    need(s, Dwarf2_ReadConstant(s, form, value));
    return value;
}

std::uint32_t unsignedConstant(Dwarf2State& s, std::uint32_t form) {
    std::uint32_t value = 0;
    need(s, Dwarf2_ReadUnsigned(s, form, value));
    return value;
}

std::uint32_t address(Dwarf2State& s, std::uint32_t form) {
    std::uint32_t value = 0;
    need(s, Dwarf2_ReadAddress(s, form, value));
    return value;
}

std::int32_t flag(Dwarf2State& s, std::uint32_t form) {
    std::int32_t value = 0;
    need(s, Dwarf2_ReadFlag(s, form, value));
    return value;
}

std::uint32_t size(Dwarf2State& s, std::uint32_t form) {
    if (form == dw::form::sdata) return static_cast<std::uint32_t>(s.info.sleb128());
    return unsignedConstant(s, form);
}

std::span<const std::uint8_t> location(Dwarf2State& s, std::uint32_t form) {
    std::span<const std::uint8_t> block;
    std::uint32_t listOffset = 0;
    if (Dwarf2_ReadBlock(s, form, block)) return block;
    need(s, Dwarf2_ReadUnsigned(s, form, listOffset));
    return {};
}

void drop(Dwarf2State& s, Dwarf2AttrClass cls, std::uint32_t form) { need(s, Dwarf2_ReadByClass(s, cls, form)); }

void skip(Dwarf2State& s, std::uint32_t form) { Dwarf2_SkipValue(s, form); }

}  // namespace qel::core::loaders::entry
