// Functions: global and file-local subroutines, member functions, concrete
// and inlined instances of an abstract origin, and entry points (read,
// not registered). Every function opens the local scope its children are
// read in.
#include <string>

#include "core/debuginfo/cv_function.h"
#include "core/loaders/dwarf1/dwarf1_handlers.h"
#include "core/loaders/dwarf1/dwarf1_pending.h"

namespace qel::core::loaders {

namespace {


// What one subroutine entry says about itself, gathered in full before anything is registered,
// because the branch taken later depends on attributes that may come in whatever order. Low and
// high both left at 1 mean the entry gave no address range; `name` is a view of the section's own
// bytes.
struct Subroutine {
    std::string_view name;
    std::uint32_t returnType = dw1::ft::void_;
    std::uint32_t low = 1;
    std::uint32_t high = 1;
    // Zero stands for no origin, so the entry then describes a function of its own.
    std::uint32_t origin = 0;
    std::uint32_t memberClass = 0;
    // Kept apart from `memberClass`: the flag is set by the attribute in whatever form, the class
    // id only by a reference form, so a member can carry class id 0.
    bool member = false;
    bool inlined = false;
    std::uint32_t startScope = 0;
    std::uint32_t access = 0;
};

// The callback returns true when it consumed the value and false when the value is still at the
// cursor and has to be skipped. Attributes that are absent leave the defaults of Subroutine in
// place.
Subroutine readSubroutine(Dwarf1State& s, std::uint32_t& sibling) {
    Subroutine f;
    SectionCursor& c = s.entry;
    Dwarf1_ReadAttributes(s, sibling, [&](std::uint32_t code) {
        // These count whatever their form; the value is skipped by it.
        switch (dw1::nameOf(code)) {
        // Leaves the switch instead of returning, because the reference value behind it is still
        // wanted below. The other flags here need no value and return at once.
        case dw1::at::member: f.member = true; break;
        case dw1::at::inline_: f.inlined = true; return false;
        case dw1::at::private_: f.access = 3; return false;
        case dw1::at::protected_: f.access = 2; return false;
        case dw1::at::public_: f.access = 1; return false;
        default: break;
        }
        // Tried before the exact codes since it matches by attribute name alone. A modified type
        // registers its modifier records right here, before the function itself exists.
        if (Dwarf1_ReadTypeAttribute(c, code, f.returnType)) return true;
        switch (code) {
        // Each label joins a name with the one form accepted for it. The same attribute in another
        // form reaches the default and is skipped, which leaves the field at its initial value.
        case dw1::at::name | dw1::form::string: f.name = Dwarf1_ReadString(c); return true;
        case dw1::at::low_pc | dw1::form::addr: f.low = c.u32(); return true;
        case dw1::at::high_pc | dw1::form::addr: f.high = c.u32(); return true;
        case dw1::at::member | dw1::form::ref: f.memberClass = c.u32(); return true;
        case dw1::at::abstract_origin | dw1::form::ref: f.origin = c.u32(); return true;
        case dw1::at::start_scope | dw1::form::data4: f.startScope = c.u32(); return true;
        default: return false;
        }
    });
    return f;
}

// Looks among the registered functions first, then among member functions still waiting for their
// class. Only what has been registered by now is found, and an id of 0 fails without a lookup. The
// dereference at the end relies on dwarf1BadEntry not returning.
const CVFunction& originOf(Dwarf1State& s, std::uint32_t origin) {
    const CVFunction* found = origin != 0 ? LoadDebugInfo::id2func(origin) : nullptr;
    if (found == nullptr && origin != 0) found = Dwarf1_FindTempMemberFunction(s, origin);
    if (found == nullptr)
        dwarf1BadEntry(loadText("Failed to get the referenced function information in the offset[0x%x].",
                                static_cast<unsigned>(s.entry.offset())));
    return *found;
}

// A copy of the origin with this entry's own range and no parameters yet:
// its parameter entries append to it again.
std::unique_ptr<CVFunctionImpl> instanceOf(const CVFunction& origin, const Dwarf1Range& range) {
    auto record = std::make_unique<CVFunctionImpl>();
    // Comes before the setters, because the copy would otherwise overwrite this entry's range.
    record->Assign(origin);
    record->SetLowAddr(range.low);
    record->SetHighAddr(range.last);
    record->ClearParameters();
    return record;
}

// Hands the record to the database. `refusal` is a format that takes the name and then the id, so
// a new caller's text needs both in that order.
void addFunction(std::unique_ptr<CVFunction> record, const char* name, std::uint32_t id, eScope scope,
                 const char* refusal, const char* trace) {
    if (!LoadDebugInfo::AddFunction(name, record.get(), id, scope)) dwarf1Refused(loadText(refusal, name, id));
    // Ownership is given up only after the database has accepted the record; on a refusal the
    // unique_ptr still holds it and frees it.
    record.release();
    Dwarf1_Trace(trace);
}

// Uses the same low and last address as the function record, so the two bounds agree. Called after
// the function is registered, also for functions that were registered under kScopeNone.
void openFunctionScope(const char* name, const Dwarf1Range& range, std::uint32_t id) {
    if (LoadDebugInfo::AddSubLocalScope(name, range.low, range.last) == nullptr)
        dwarf1Refused(loadText("Local scope '%s' in the offset[0x%x].", name, id));
}

// The two subroutine handlers differ only in what `global` selects.
bool subroutine(Dwarf1State& s, std::uint32_t id, std::uint32_t& sibling, bool global) {
    const Subroutine f = readSubroutine(s, sibling);
    const Dwarf1Range range = dwarf1Range(f.low, f.high);
    const eScope addressed = global ? kScopeGlobal : kScopeFile;
    // An owned copy, because an instance replaces it with its origin's name and the scope at the
    // end needs the final one.
    std::string name(dwarf1Name(f.name));

    // The origin takes precedence over membership: an entry with both is treated as an instance,
    // and its own name, return type, access and start scope are not used.
    if (f.origin != 0) {
        const CVFunction& origin = originOf(s, f.origin);
        auto record = instanceOf(origin, range);
        // A file-local instance keeps whatever external flag came with the copy; only the global
        // handler overrides it.
        if (global) record->SetExternal(1);
        name = origin.GetName() ? origin.GetName() : "";
        // With low 0x1000 and high 0x1040 the instance goes to the addressed scope, but the inline
        // attribute alone sends the same range to kScopeNone. Low and high both at 1 do so too.
        const bool noScope = f.inlined || (f.low == 1 && f.high == 1);
        addFunction(std::move(record), name.c_str(), id, noScope ? kScopeNone : addressed,
                    "Function '%s' in the offset[0x%x].", "\tadd function :");
    } else if (f.member) {
        auto record = std::make_unique<CVFunctionImpl>();
        record->SetReturnType(f.returnType);
        record->SetAccessibility(f.access);
        record->SetLowAddr(range.low);
        record->SetHighAddr(range.last);
        if (global) record->SetExternal(1);
        // Taken before the move, since the member registration below still needs the record after
        // addFunction has released it to the database.
        CVFunction* function = record.get();
        // Named first: this database keeps one record per id, so the member
        // registration that follows attaches the same record to its class.
        addFunction(std::move(record), name.c_str(), id, addressed, "Function '%s' in the offset[0x%x].",
                    "\tadd no scope function :");
        // A class that does not take the function yet is no failure: the function then waits in
        // the pending list under the same class id. The load fails only when both refuse.
        if (LoadDebugInfo::AddMemberFunction(name.c_str(), function, id, f.memberClass)) {
            Dwarf1_Trace("\tadd member function :");
        } else if (Dwarf1_AddTempMemberFunction(s, f.name, function, id, f.memberClass)) {
            Dwarf1_Trace("\tadd temp member function :");
        } else {
            dwarf1Refused(loadText("Member function '%s' in the offset[0x%x].", name.c_str(), id));
        }
    } else {
        auto record = std::make_unique<CVFunctionImpl>();
        record->SetReturnType(f.returnType);
        record->SetAccessibility(f.access);
        record->SetLowAddr(range.low);
        record->SetHighAddr(range.last);
        // Only this branch records the start scope; members and instances leave theirs out.
        record->SetStartScope(f.startScope);
        if (global) record->SetExternal(1);
        // Tested before the missing range, so an inlined entry without addresses is traced as
        // inlined. Both cases end in kScopeNone.
        if (f.inlined)
            addFunction(std::move(record), name.c_str(), id, kScopeNone, "Function '%s' in the offset[0x%x].",
                        "\tadd inlined no scope function :");
        else if (f.low == 1 && f.high == 1)
            addFunction(std::move(record), name.c_str(), id, kScopeNone, "Function '%s' in the offset[0x%x].",
                        "\tadd no address and no scope function :");
        else
            addFunction(std::move(record), name.c_str(), id, addressed, "Function '%s' in the offset[0x%x].",
                        global ? "\tadd global function :" : "\tadd function :");
    }
    openFunctionScope(name.c_str(), range, id);
    if (!global) Dwarf1_Trace("\tadd local scope");
    return true;
}

}  // namespace

// Selects kScopeGlobal for functions with an address and marks the record external.
bool Dwarf1_GlobalSubroutine(Dwarf1State& s, std::uint32_t entryOffset, std::uint32_t, std::uint32_t& sibling) {
    return subroutine(s, entryOffset, sibling, true);
}

// Selects kScopeFile for functions with an address and does not set the external flag.
bool Dwarf1_Subroutine(Dwarf1State& s, std::uint32_t entryOffset, std::uint32_t, std::uint32_t& sibling) {
    return subroutine(s, entryOffset, sibling, false);
}

// Reads only the range and the origin, and skips other attributes by their form. The origin is
// required here, unlike in `subroutine`: without it originOf fails the load.
bool Dwarf1_InlinedSubroutine(Dwarf1State& s, std::uint32_t entryOffset, std::uint32_t, std::uint32_t& sibling) {
    std::uint32_t low = 1, high = 1, origin = 0;
    SectionCursor& c = s.entry;
    Dwarf1_ReadAttributes(s, sibling, [&](std::uint32_t code) {
        switch (code) {
        case dw1::at::low_pc | dw1::form::addr: low = c.u32(); return true;
        case dw1::at::high_pc | dw1::form::addr: high = c.u32(); return true;
        case dw1::at::abstract_origin | dw1::form::ref: origin = c.u32(); return true;
        default: return false;
        }
    });
    const Dwarf1Range range = dwarf1Range(low, high);
    const CVFunction& found = originOf(s, origin);
    const std::string name(found.GetName() ? found.GetName() : "");
    // kScopeNone holds whatever the range is; the addresses still reach the record through
    // instanceOf and the scope opened next.
    addFunction(instanceOf(found, range), name.c_str(), entryOffset, kScopeNone,
                "Fucntion '%s' in the offset[0x%x].", "\tadd inlined no scope function :");
    openFunctionScope(name.c_str(), range, entryOffset);
    return true;
}

bool Dwarf1_EntryPoint(Dwarf1State& s, std::uint32_t, std::uint32_t, std::uint32_t& sibling) {
    // The type attributes are read so that a modifier chain registers its
    // records; the type itself is not used.
    std::uint32_t type = dw1::ft::void_;
    SectionCursor& c = s.entry;
    // The result is passed straight on, so attributes other than types are skipped by form. A
    // malformed modifier chain still fails the load, although the type is dropped.
    Dwarf1_ReadAttributes(s, sibling, [&](std::uint32_t code) { return Dwarf1_ReadTypeAttribute(c, code, type); });
    return true;
}

}  // namespace qel::core::loaders
