/*
 * Moves the cursor past attribute values and discards what it reads. Dwarf2_ReadKnownAttributes
 * takes an entry's specs in order, sends listed attributes to Dwarf2_ReadByClass and skips the
 * others by form. The order must be kept, since the values lie back to back with nothing marking
 * where one begins.
 */
#include "core/loaders/dwarf2/dwarf2_attr_class.h"

#include <string_view>

#include "core/loaders/dwarf2/dwarf2_values.h"

namespace qel::core::loaders {

bool Dwarf2_ReadByClass(Dwarf2State& s, Dwarf2AttrClass cls, std::uint32_t form) {
    std::int32_t constant;
    std::uint32_t word;
    std::string_view text;
    std::span<const std::uint8_t> block;
    switch (cls) {
    case Dwarf2AttrClass::Reference: return Dwarf2_ReadReference(s, form, word);
    case Dwarf2AttrClass::String: return Dwarf2_ReadString(s, form, text);
    case Dwarf2AttrClass::Address: return Dwarf2_ReadAddress(s, form, word);
    case Dwarf2AttrClass::SignedConstant: return Dwarf2_ReadConstant(s, form, constant);
    case Dwarf2AttrClass::UnsignedConstant: return Dwarf2_ReadUnsigned(s, form, word);
    // The readers are tried in turn at the same byte, which works only because a reader that
    // refuses a form consumes nothing. The first one to accept ends the chain.
    case Dwarf2AttrClass::ConstantOrBlock:
        return Dwarf2_ReadUnsigned(s, form, word) || Dwarf2_ReadBlock(s, form, block);
    case Dwarf2AttrClass::Block: return Dwarf2_ReadBlock(s, form, block);
    case Dwarf2AttrClass::Flag: return Dwarf2_ReadFlag(s, form, constant);
    case Dwarf2AttrClass::ConstantStringOrBlock:
        return Dwarf2_ReadConstant(s, form, constant) || Dwarf2_ReadString(s, form, text) ||
               Dwarf2_ReadBlock(s, form, block);
    }
    return false;
}

void Dwarf2_ReadKnownAttributes(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs,
                                std::span<const Dwarf2KnownAttr> known) {
    for (const Dwarf2AttrSpec& spec : specs) {
        const Dwarf2KnownAttr* found = nullptr;
        // The search does not stop at a match, so the last row wins if an attribute is listed
        // twice.
        for (const Dwarf2KnownAttr& k : known)
            if (k.attribute == spec.attribute) found = &k;
        if (found == nullptr) {
            Dwarf2_SkipValue(s, spec.form);
        } else if (!Dwarf2_ReadByClass(s, found->cls, spec.form)) {
            throwAttributeError(s.info.offset());
        }
    }
}

}  // namespace qel::core::loaders
