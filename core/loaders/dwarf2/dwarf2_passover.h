// Handlers of the entries that are read and passed over (see dwarf2_handlers.h
// for the contract).
#pragma once

#include "core/loaders/dwarf2/dwarf2_handlers.h"

namespace qel::core::loaders {

#define QEL_DWARF2_HANDLER(name) \
    bool name(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs, std::uint32_t entryOffset);

QEL_DWARF2_HANDLER(Dwarf2_ImportedDeclaration)
QEL_DWARF2_HANDLER(Dwarf2_Variant)
QEL_DWARF2_HANDLER(Dwarf2_CommonBlock)
QEL_DWARF2_HANDLER(Dwarf2_CommonInclusion)
QEL_DWARF2_HANDLER(Dwarf2_Module)
QEL_DWARF2_HANDLER(Dwarf2_WithStmt)
QEL_DWARF2_HANDLER(Dwarf2_AccessDeclaration)
QEL_DWARF2_HANDLER(Dwarf2_Friend)
QEL_DWARF2_HANDLER(Dwarf2_Namelist)
QEL_DWARF2_HANDLER(Dwarf2_NamelistItem)
QEL_DWARF2_HANDLER(Dwarf2_TemplateTypeParam)
QEL_DWARF2_HANDLER(Dwarf2_TemplateValueParam)
QEL_DWARF2_HANDLER(Dwarf2_ThrownType)
QEL_DWARF2_HANDLER(Dwarf2_VariantPart)
QEL_DWARF2_HANDLER(Dwarf2_InlinedSubroutine)
QEL_DWARF2_HANDLER(Dwarf2_EntryPoint)
QEL_DWARF2_HANDLER(Dwarf2_Label)
QEL_DWARF2_HANDLER(Dwarf2_Constant)

#undef QEL_DWARF2_HANDLER

}  // namespace qel::core::loaders
