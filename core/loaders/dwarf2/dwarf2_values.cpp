/*
 * Decodes one attribute value at the current info position according to its form. Each reader
 * accepts its own set of forms and, for any other, returns false before consuming a byte, so a
 * caller may try another reader on the same value. A successful read leaves the position at the
 * next attribute, which is why values must be read or skipped in the order of their specs. Damaged
 * references, strings and blocks throw instead of returning false.
 */
#include "core/loaders/dwarf2/dwarf2_values.h"

#include <cstdio>
#include <cstring>

#include "core/loaders/dwarf2/dwarf2_codes.h"
#include "core/loaders/load_error.h"

namespace qel::core::loaders {

std::string attributeErrorText(std::uint64_t offset) {
    char text[64];
    std::snprintf(text, sizeof text, "Failed to get the DW_AT code in the offset [0x%llx].",
                  static_cast<unsigned long long>(offset));
    return text;
}

void throwAttributeError(std::uint64_t offset) {
    throw CLoadError(load_errors::kReadFailed, attributeErrorText(offset));
}

// The fixed-size forms are sign-extended: a data1 byte 0xff gives -1 here but 255 from
// Dwarf2_ReadUnsigned. A udata value above 0x7fffffff comes out negative.
bool Dwarf2_ReadConstant(Dwarf2State& s, std::uint32_t form, std::int32_t& out) {
    switch (form) {
    case dw::form::data1: out = s.info.s8(); return true;
    case dw::form::data2: out = static_cast<std::int16_t>(s.info.u16()); return true;
    case dw::form::data4: out = static_cast<std::int32_t>(s.info.u32()); return true;
    case dw::form::sdata: out = s.info.sleb128(); return true;
    case dw::form::udata: out = static_cast<std::int32_t>(s.info.uleb128()); return true;
    default: return false;
    }
}

bool Dwarf2_ReadUnsigned(Dwarf2State& s, std::uint32_t form, std::uint32_t& out) {
    switch (form) {
    case dw::form::data1: out = s.info.u8(); return true;
    case dw::form::data2: out = s.info.u16(); return true;
    case dw::form::data4: out = s.info.u32(); return true;
    case dw::form::udata: out = s.info.uleb128(); return true;
    default: return false;
    }
}

bool Dwarf2_ReadAddress(Dwarf2State& s, std::uint32_t form, std::uint32_t& out) {
    if (form != dw::form::addr) return false;
    out = s.info.u32();
    return true;
}

bool Dwarf2_ReadReference(Dwarf2State& s, std::uint32_t form, std::uint32_t& out) {
    // The sum is kept in 64 bits so that it cannot wrap past the size check: unit offset 0x10 plus
    // 0xfffffff8 would become 8 in 32 bits and name a wrong entry.
    std::uint64_t id = 0;
    switch (form) {
    case dw::form::ref_addr: id = s.info.u32(); break;
    case dw::form::ref1: id = std::uint64_t{s.unitOffset} + s.info.u8(); break;
    case dw::form::ref2: id = std::uint64_t{s.unitOffset} + s.info.u16(); break;
    case dw::form::ref4: id = std::uint64_t{s.unitOffset} + s.info.u32(); break;
    default: return false;
    }
    // A reference can only name an entry of this section.
    if (id >= s.info.size()) throwAttributeError(s.info.offset());
    out = static_cast<std::uint32_t>(id);
    return true;
}

bool Dwarf2_ReadString(Dwarf2State& s, std::uint32_t form, std::string_view& out) {
    if (form == dw::form::string) {
        out = s.info.cstring();
        return true;
    }
    if (form != dw::form::strp) return false;
    const std::uint32_t offset = s.info.u32();
    // Must come before the search below, whose length would wrap around for an offset past the
    // end.
    if (offset >= s.str.size()) throwAttributeError(s.info.offset());
    const auto* begin = s.str.data() + offset;
    const void* nul = std::memchr(begin, 0, s.str.size() - offset);
    if (nul == nullptr) throwAttributeError(s.info.offset());
    // The view points into the section's own bytes, without the closing zero, so it is good only
    // as long as they are.
    out = {reinterpret_cast<const char*>(begin),
           static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - begin)};
    return true;
}

bool Dwarf2_ReadBlock(Dwarf2State& s, std::uint32_t form, std::span<const std::uint8_t>& out) {
    std::uint64_t length = 0;
    const std::size_t start = s.info.offset();
    switch (form) {
    case dw::form::block1: length = s.info.u8(); break;
    case dw::form::block2: length = s.info.u16(); break;
    case dw::form::block4: length = s.info.u32(); break;
    case dw::form::block: length = s.info.uleb128(); break;
    default: return false;
    }
    if (length > s.info.left()) {
        // Back to the length field, so the position agrees with the offset in the error.
        s.info.seek(start);
        throwAttributeError(start);
    }
    out = s.info.take(length);
    return true;
}

bool Dwarf2_ReadFlag(Dwarf2State& s, std::uint32_t form, std::int32_t& out) {
    switch (form) {
    case dw::form::data1: out = s.info.s8(); return true;
    case dw::form::flag: out = s.info.u8(); return true;
    default: return false;
    }
}

// At most one reader consumes the value. Strings, references and blocks are still checked, so a
// damaged one throws even though its value is dropped. Dwarf2_ReadUnsigned is not needed:
// Dwarf2_ReadConstant takes all its forms at the same widths.
bool Dwarf2_SkipForm(Dwarf2State& s, std::uint32_t form) {
    std::int32_t constant;
    std::uint32_t word;
    std::string_view text;
    std::span<const std::uint8_t> block;
    return Dwarf2_ReadConstant(s, form, constant) || Dwarf2_ReadBlock(s, form, block) ||
           Dwarf2_ReadString(s, form, text) || Dwarf2_ReadAddress(s, form, word) ||
           Dwarf2_ReadReference(s, form, word) || Dwarf2_ReadFlag(s, form, constant);
}

void Dwarf2_SkipValue(Dwarf2State& s, std::uint32_t form) {
    // The width of an unknown form cannot be told, so the attributes after it could not be found.
    if (!Dwarf2_SkipForm(s, form)) throwAttributeError(s.info.offset());
}

}  // namespace qel::core::loaders
