// What the record-building handlers share: the parent on the entry stack,
// address ranges, and the registration of type records.
#include "core/loaders/dwarf1/dwarf1_handlers.h"
#include "core/loaders/load_error.h"

namespace qel::core::loaders {

// The pointer refers into the stack itself, so it must not be used once that item is popped.
const Dwarf1EntryItem* dwarf1Parent(const Dwarf1State& s) { return s.stack.empty() ? nullptr : &s.stack.back(); }

const Dwarf1EntryItem& dwarf1RequiredParent(const Dwarf1State& s, std::uint32_t entryOffset) {
    const Dwarf1EntryItem* parent = dwarf1Parent(s);
    if (parent == nullptr) dwarf1BadEntry(loadText("Failed to get the parent entry in the offset[0x%x].", entryOffset));
    return *parent;
}

// Turns an exclusive end into an inclusive one: 0x1000 and 0x1010 give 0x1000 to 0x100F. An empty
// or reversed pair gives the default range, which also keeps a high of 0 from wrapping.
Dwarf1Range dwarf1Range(std::uint32_t low, std::uint32_t high) {
    if (high <= low) return {};
    return {low, high - 1};
}

void dwarf1CheckTypeId(std::uint32_t id, const std::string& refusal) {
    if (id < dw1::kFirstEntryTypeId) dwarf1Refused(refusal);
}

void dwarf1AddType(std::unique_ptr<CVType> record, std::string_view name, std::uint32_t id,
                   std::optional<eScope> scope, const std::string& refusal) {
    // An id below the first entry id throws here, before the database sees the record.
    dwarf1CheckTypeId(id, refusal);
    const bool ok = scope ? LoadDebugInfo::AddType(dwarf1Name(name), record.get(), id, *scope)
                          : LoadDebugInfo::AddType(dwarf1Name(name), record.get(), id);
    if (!ok) dwarf1Refused(refusal);
    // Ownership is given up only after acceptance; on a refusal the throw frees the record.
    record.release();
    // Queued for the type chain check at the end of the unit.
    dwarf1State().chainedTypes.push_back(id);
}

void dwarf1Refused(std::string text) { throw CLoadError(load_errors::kDatabaseRegistration, std::move(text)); }
void dwarf1BadEntry(std::string text) { throw CLoadError(load_errors::kReadFailed, std::move(text)); }

}  // namespace qel::core::loaders
