// Sections, objects, functions and the address scope of the loaded program.
#include "core/symbols/dos_path.h"
#include "core/symbols/name_compare.h"
#include "core/symbols/symbol_tables.h"
#include "core/symbols/symbol_tables_state.h"

namespace qel::core {

bool SymbolTables::addSection(std::string_view name, std::uint32_t start, std::uint32_t size,
                              std::string_view attributes, std::string_view objectName) {
    if (!tables_) return false;
    const char* n = arena_.store(name);
    const char* a = n ? arena_.store(attributes) : nullptr;
    const char* o = a ? arena_.store(objectName) : nullptr;
    if (!o) return false;
    SectionEntry* entry = sections_.create();
    if (!entry) return false;
    *entry = SectionEntry{n, start, size, a, o, nullptr};
    tables_->sections.list.append(entry);
    return true;
}

// Counts from 0 in the inOrder index, so a section added after that index was last built is not
// reached yet.
const SectionEntry* SymbolTables::section(std::int64_t n) const {
    return tables_ ? tables_->sections.inOrder.nth(n) : nullptr;
}

const SectionEntry* SymbolTables::addrToSection(std::uint32_t address) const {
    if (!tables_) return nullptr;
    // The result steers the halving: -1 goes on to lower starts, 1 to higher ones. This needs
    // byStart in ascending start order and sections that do not overlap. An address in a gap runs
    // out of candidates and gives null.
    return tables_->sections.byStart.find([&](const SectionEntry& s) {
        if (s.holds(address)) return 0;
        return s.start > address ? -1 : 1;
    });
}

bool SymbolTables::addObject(std::string_view name, std::uint32_t low, std::uint32_t high) {
    if (!tables_) return false;
    // Everything is taken first, so a failure leaves no half-made object behind.
    const char* text = arena_.store(name);
    // Each step runs only if the one before it succeeded, so the single test of object below
    // covers all five.
    SymbolTable* symbols = text ? symbolHeaders_.create() : nullptr;
    SymbolTable* labels = symbols ? labelHeaders_.create() : nullptr;
    BitSymbolTable* bits = labels ? bitHeaders_.create() : nullptr;
    ObjectEntry* object = bits ? objects_.create() : nullptr;
    if (!object) return false;
    *object = ObjectEntry{text, low, high, symbols, labels, bits, nullptr};
    tables_->objects.list.append(object);
    // The new object is the current scope at once, but setObjScope finds it by name only after
    // byName is next built.
    tables_->objects.current = object;
    return true;
}

bool SymbolTables::setObjScope(std::string_view name) {
    if (!tables_) return false;
    // Loaders keep unit names in the stored form, while the user types the
    // native one; either must name the same object.
    const auto named = [&](std::string_view key) {
        // The search must compare as byName was sorted, without regard to letter case, or the
        // halving would miss names that are present.
        return tables_->objects.byName.find([&](const ObjectEntry& o) { return compareNoCase(key, o.name); });
    };
    ObjectEntry* found = named(name);
    if (!found) found = named(convertPathToDos(name));
    // An unknown name leaves the current object as it was, whereas setAddrScope clears it when
    // nothing matches.
    if (!found) return false;
    tables_->objects.current = found;
    return true;
}

bool SymbolTables::setAddrScope(std::uint32_t address) {
    if (!tables_) return false;
    // A walk in insertion order, so with overlapping ranges the first added wins.
    for (ObjectEntry* o = tables_->objects.list.first; o; o = o->next) {
        if (o->holds(address)) {
            tables_->objects.current = o;
            return true;
        }
    }
    // Cleared so that an address outside every object is not looked up in the object selected
    // before it.
    tables_->objects.current = nullptr;
    return false;
}

const ObjectEntry* SymbolTables::currentObject() const {
    return tables_ ? tables_->objects.current : nullptr;
}

bool SymbolTables::addFunction(std::string_view name, std::uint32_t address, std::uint32_t size) {
    if (!tables_) return false;
    const char* text = arena_.store(name);
    if (!text) return false;
    FunctionEntry* entry = functions_.create();
    // The entry is linked only once both the text and the record are had, so a failure never shows
    // in the list.
    if (!entry) return false;
    *entry = FunctionEntry{text, address, size, nullptr};
    tables_->functions.list.append(entry);
    return true;
}

}  // namespace qel::core
