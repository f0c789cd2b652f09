// Entries of features the debugger does not model: their values are read
// and checked, nothing is registered.
#include "core/loaders/dwarf2/dwarf2_passover.h"

#include "core/loaders/dwarf2/dwarf2_attr_class.h"
#include "core/loaders/dwarf2/dwarf2_values.h"

namespace qel::core::loaders {

bool Dwarf2_NullEntry(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs, std::uint32_t) {
    // The placeholder of null entries has no values; an abbreviation that
    // declares tag 0 with values still has them consumed.
    for (const Dwarf2AttrSpec& spec : specs) Dwarf2_SkipValue(s, spec.form);
    return true;
}

bool Dwarf2_SkipEntry(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs, std::uint32_t) {
    // A value that cannot be skipped leaves every following entry unreadable:
    // the load fails here rather than ending with part of the information.
    for (const Dwarf2AttrSpec& spec : specs) Dwarf2_SkipValue(s, spec.form);
    return true;
}

#define QEL_DWARF2_PASSOVER(name, list)                                                        \
    bool name(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs, std::uint32_t) {      \
        Dwarf2_ReadKnownAttributes(s, specs, passover::list);                                 \
        return true;                                                                          \
    }

QEL_DWARF2_PASSOVER(Dwarf2_ImportedDeclaration, kImportedDeclaration)
QEL_DWARF2_PASSOVER(Dwarf2_Variant, kVariant)
QEL_DWARF2_PASSOVER(Dwarf2_CommonBlock, kCommonBlock)
QEL_DWARF2_PASSOVER(Dwarf2_CommonInclusion, kCommonInclusion)
QEL_DWARF2_PASSOVER(Dwarf2_Module, kModule)
QEL_DWARF2_PASSOVER(Dwarf2_WithStmt, kWithStmt)
QEL_DWARF2_PASSOVER(Dwarf2_AccessDeclaration, kAccessDeclaration)
QEL_DWARF2_PASSOVER(Dwarf2_Friend, kFriend)
QEL_DWARF2_PASSOVER(Dwarf2_Namelist, kNamelist)
QEL_DWARF2_PASSOVER(Dwarf2_NamelistItem, kNamelistItem)
QEL_DWARF2_PASSOVER(Dwarf2_TemplateTypeParam, kTemplateTypeParam)
QEL_DWARF2_PASSOVER(Dwarf2_TemplateValueParam, kTemplateValueParam)
QEL_DWARF2_PASSOVER(Dwarf2_ThrownType, kThrownType)
QEL_DWARF2_PASSOVER(Dwarf2_VariantPart, kVariantPart)
QEL_DWARF2_PASSOVER(Dwarf2_InlinedSubroutine, kInlinedSubroutine)
QEL_DWARF2_PASSOVER(Dwarf2_EntryPoint, kEntryPoint)
QEL_DWARF2_PASSOVER(Dwarf2_Label, kLabel)
QEL_DWARF2_PASSOVER(Dwarf2_Constant, kConstant)

#undef QEL_DWARF2_PASSOVER

}  // namespace qel::core::loaders
