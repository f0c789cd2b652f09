/*
 * Looks names up with the line's own label ahead of the services' tables and holds one pending
 * definition until commit stores it. The define methods overwrite that slot without a duplicate
 * check, so callers look the name up first.
 */
#include "core/asm/assembler/line_symbols.h"

namespace qel::asm_::line {

std::optional<std::uint32_t> LineSymbols::findSymbol(std::int32_t kind, const std::string& name) {
    // Only a pending label is visible; a pending equate is not.
    if (pending_ && pending_->kind == Kind::Label && pending_->name == name) return pending_->value;
    return services_->findSymbol(kind, name);
}

void LineSymbols::defineLabel(const std::string& name, std::uint32_t address) {
    pending_ = Definition{Kind::Label, name, address, {}};
}

void LineSymbols::defineSymbol(const std::string& name, std::uint32_t value) {
    pending_ = Definition{Kind::Symbol, name, value, {}};
}

void LineSymbols::defineBit(const std::string& name, BitAddress bit) {
    pending_ = Definition{Kind::Bit, name, 0, bit};
}

AsmStatus LineSymbols::commit() {
    if (!pending_) return err::kOk;
    const Definition definition = *pending_;
    // Emptied before storing, so a refused definition cannot be stored by a later commit.
    pending_.reset();
    bool stored = false;
    switch (definition.kind) {
    case Kind::Label: stored = services_->storeSymbol(kLabelsFirst, definition.name, definition.value); break;
    case Kind::Symbol: stored = services_->storeSymbol(kSymbolsFirst, definition.name, definition.value); break;
    case Kind::Bit: stored = services_->storeBit(definition.name, definition.bit); break;
    }
    return stored ? err::kOk : err::kAlreadyReported;
}

}  // namespace qel::asm_::line
