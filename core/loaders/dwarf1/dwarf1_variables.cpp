// Global and local variables, static data member definitions, formal
// parameters, and the data members of classes.
#include <string>

#include "core/debuginfo/cv_function.h"
#include "core/debuginfo/cv_variable.h"
#include "core/loaders/dwarf1/dwarf1_handlers.h"
#include "core/loaders/dwarf1/dwarf1_location.h"
#include "core/loaders/dwarf1/dwarf1_pending.h"

namespace qel::core::loaders {

namespace {


// One set of fields for parameters, variables and class members; each handler uses the part it
// needs. `location` views bytes of the section and is filled only from a block2 form, so it can be
// empty while `hasLocation` is true.
struct DataEntry {
    std::string_view name;
    std::uint32_t type = dw1::ft::void_;
    std::span<const std::uint8_t> location;
    bool hasLocation = false;  // AT_location in any form
    std::uint32_t access = 0;
    std::uint32_t member = 0;
    bool hasMember = false;  // AT_member in any form
    std::uint32_t origin = 0;
    std::uint32_t bitOffset = 0;
    std::uint32_t bitSize = 0;
    bool bitField = false;
};

// Works like the subroutine reader: true from the callback means the value was consumed, false
// that it is to be skipped by form.
DataEntry readData(Dwarf1State& s, std::uint32_t& sibling) {
    DataEntry e;
    SectionCursor& c = s.entry;
    Dwarf1_ReadAttributes(s, sibling, [&](std::uint32_t code) {
        // These count whatever their form; the value is skipped by it.
        switch (dw1::nameOf(code)) {
        // The flags that leave this switch still have a value to read below, while the access
        // attributes are done at once.
        case dw1::at::location: e.hasLocation = true; break;
        case dw1::at::member: e.hasMember = true; break;
        // Either of the two attributes makes the entry a bit field, even when its value comes in a
        // form that is not read and stays 0.
        case dw1::at::bit_offset: case dw1::at::bit_size: e.bitField = true; break;
        case dw1::at::private_: e.access = 3; return false;
        case dw1::at::protected_: e.access = 2; return false;
        case dw1::at::public_: e.access = 1; return false;
        default: break;
        }
        // Modifier records are registered here even when the handler later decides not to record
        // the entry.
        if (Dwarf1_ReadTypeAttribute(c, code, e.type)) return true;
        switch (code) {
        case dw1::at::name | dw1::form::string: e.name = Dwarf1_ReadString(c); return true;
        case dw1::at::location | dw1::form::block2: e.location = Dwarf1_ReadBlock2(c); return true;
        case dw1::at::member | dw1::form::ref: e.member = c.u32(); return true;
        case dw1::at::abstract_origin | dw1::form::ref: e.origin = c.u32(); return true;
        case dw1::at::bit_offset | dw1::form::data2: e.bitOffset = c.u16(); return true;
        case dw1::at::bit_size | dw1::form::data4: e.bitSize = c.u32(); return true;
        default: return false;
        }
    });
    return e;
}

// Decodes the location into the record and reports a failure with the entry's offset. It runs
// before registration, so a record with an undecodable location never reaches the database.
// Handlers call it for an empty location as well.
void fillLocation(const Dwarf1State& s, const DataEntry& e, CVVariable& record, std::uint32_t id) {
    if (!Dwarf1_ReadLocation(e.location, s.order, *record.GetLocation())) throwDwarf1AttributeError(id);
}

// Without a scope the overload that takes none is called, as for parameters. `refusalName` is
// separate because a static member is registered under its qualified name but reported under the
// plain one.
void addVariable(std::unique_ptr<CVVariable> record, const char* name, std::uint32_t id, std::optional<eScope> scope,
                 const char* refusalName, const char* trace) {
    const bool ok = scope ? LoadDebugInfo::AddVariable(name, record.get(), id, *scope)
                          : LoadDebugInfo::AddVariable(name, record.get(), id);
    if (!ok) dwarf1Refused(loadText("Variable '%s' in the offset[0x%x].", refusalName, id));
    // Until this point the unique_ptr owns the record and frees it if the database refuses;
    // afterwards the database has it.
    record.release();
    Dwarf1_Trace(trace);
}

// Null is a valid answer here: the caller decides whether a parameter can do without its function.
CVFunction* functionOf(Dwarf1State& s, std::uint32_t id) {
    if (CVFunction* f = LoadDebugInfo::id2func(id)) return f;
    return Dwarf1_FindTempMemberFunction(s, id);
}

}  // namespace

bool Dwarf1_FormalParameter(Dwarf1State& s, std::uint32_t entryOffset, std::uint32_t, std::uint32_t& sibling) {
    // Read before the parent is looked at, so the attributes are consumed and `sibling` is filled
    // even for a parameter that is then ignored.
    const DataEntry e = readData(s, sibling);
    const Dwarf1EntryItem& parent = dwarf1RequiredParent(s, entryOffset);
    // A function type's parameters are not recorded.
    if (parent.tag == dw1::tag::subroutine_type) return true;
    // Uses the parent's offset as the function id, the same id the subroutine handlers registered
    // it under. May be null, which the two paths below treat differently.
    CVFunction* function = functionOf(s, parent.offset);

    if (e.origin != 0) {
        // The origin may be registered already or still be waiting as a pending member variable;
        // if neither has it, the load fails.
        const CVVariable* origin = LoadDebugInfo::id2vari(e.origin);
        if (origin == nullptr) origin = Dwarf1_FindTempMemberVariable(s, e.origin);
        if (origin == nullptr)
            dwarf1BadEntry(loadText("Failed to get the referenced parameter information in the offset[0x%x].",
                                    static_cast<unsigned>(s.entry.offset())));
        auto record = std::make_unique<CVVariableImpl>();
        record->Assign(*origin);
        // The copied steps stay the origin's; this entry gets its own.
        record->GetLocation()->clear();
        fillLocation(s, e, *record, entryOffset);
        // Name and type come from the origin; what this entry says about them is not used.
        const std::string name(origin->GetName() ? origin->GetName() : "");
        // Kept for the parameter list, since the move below empties `record`.
        CVVariable* parameter = record.get();
        addVariable(std::move(record), name.c_str(), entryOffset, std::nullopt, name.c_str(),
                    "\tadd local variable (parameter): ");
        // The concrete instance's own parameter list, emptied when the
        // instance copied its origin, is filled again here.
        if (function) function->AppendParameter(parameter);
        return true;
    }

    if (function == nullptr)
        dwarf1BadEntry(loadText("Failed to get the referenced function information in the offset[0x%x].",
                                static_cast<unsigned>(s.entry.offset())));
    auto record = std::make_unique<CVVariableImpl>();
    record->SetName(dwarf1Name(e.name));
    record->SetType(e.type);
    fillLocation(s, e, *record, entryOffset);
    CVVariable* parameter = record.get();
    // Registered first: a refused record is gone and must not stay listed.
    addVariable(std::move(record), dwarf1Name(e.name), entryOffset, std::nullopt, dwarf1Name(e.name),
                "\tadd local variable (parameter): ");
    function->AppendParameter(parameter);
    return true;
}

// Makes one external record and then picks its place: no scope without a location, global scope
// with one, or, for a static data member, a name qualified by its class.
bool Dwarf1_GlobalVariable(Dwarf1State& s, std::uint32_t entryOffset, std::uint32_t, std::uint32_t& sibling) {
    const DataEntry e = readData(s, sibling);
    auto record = std::make_unique<CVVariableImpl>();
    record->SetType(e.type);
    record->SetAccessibility(e.access);
    record->SetExternal(1);
    fillLocation(s, e, *record, entryOffset);
    const char* name = dwarf1Name(e.name);

    // Tests the flag and not the class id, so a member attribute in an unread form also goes the
    // static member way, with class id 0.
    if (!e.hasMember) {
        if (e.location.empty())
            addVariable(std::move(record), name, entryOffset, kScopeNone, name, "\tadd no scope variable: ");
        else
            addVariable(std::move(record), name, entryOffset, kScopeGlobal, name, "\tadd global variable: ");
        return true;
    }
    // A static data member's definition: named after its class, or kept
    // back until the class has been read.
    if (const CVType* cls = LoadDebugInfo::id2type(e.member)) {
        // A class `Shape` with a member `count` gives `Shape::count`; a class without a name gives
        // `::count`.
        const std::string qualified = std::string(cls->GetName() ? cls->GetName() : "") + "::" + name;
        // Goes to the global scope without the test for an empty location that the ordinary
        // variables get above.
        addVariable(std::move(record), qualified.c_str(), entryOffset, kScopeGlobal, name,
                    "\tadd global (static member) variable: ");
    } else if (Dwarf1_AddTempStaticMember(s, e.name, std::move(record), entryOffset, e.member)) {
        Dwarf1_Trace("\tadd temp global (static member) variable: ");
    } else {
        dwarf1Refused(loadText("Member varialble '%s' in the offset[0x%x].", name, entryOffset));
    }
    return true;
}

bool Dwarf1_LocalVariable(Dwarf1State& s, std::uint32_t entryOffset, std::uint32_t, std::uint32_t& sibling) {
    const DataEntry e = readData(s, sibling);
    auto record = std::make_unique<CVVariableImpl>();
    record->SetType(e.type);
    record->SetAccessibility(e.access);
    fillLocation(s, e, *record, entryOffset);
    const char* name = dwarf1Name(e.name);
    // Tested first, so a variable without a location needs no parent entry.
    if (e.location.empty()) {
        addVariable(std::move(record), name, entryOffset, kScopeNone, name, "\tadd no scope variable: ");
    } else if (dwarf1RequiredParent(s, entryOffset).tag == dw1::tag::compile_unit) {
        // Directly under the compile unit the variable belongs to the file.
        addVariable(std::move(record), name, entryOffset, kScopeFile, name, "\tadd file variable: ");
    } else {
        // Covers every parent other than a compile unit, such as a function or a lexical block.
        addVariable(std::move(record), name, entryOffset, kScopeLocal, name, "\tadd local variable: ");
    }
    return true;
}

// Registers a data member with its class, or keeps it pending when the class does not accept it
// yet.
bool Dwarf1_Member(Dwarf1State& s, std::uint32_t entryOffset, std::uint32_t, std::uint32_t& sibling) {
    const DataEntry e = readData(s, sibling);
    // A member without a place (a static member's declaration) is recorded
    // by its definition, a global variable entry.
    if (!e.hasLocation) {
        Dwarf1_Trace("\tno location member variable: ");
        return true;
    }
    auto record = std::make_unique<CVMemberVariable>();
    record->SetType(e.type);
    record->SetAccessibility(e.access);
    // Tells an ordinary member from a bit field, as size and offset are 0 for the former and may
    // be 0 in the latter.
    record->SetBitField(e.bitField ? 1 : 0);
    record->SetBitSize(e.bitSize);
    record->SetBitOffset(e.bitOffset);
    fillLocation(s, e, *record, entryOffset);
    // An explicit class reference wins over nesting. Otherwise the enclosing entry's offset is the
    // owner, which works because types are known by their entry offsets.
    const std::uint32_t owner = e.member != 0 ? e.member : dwarf1RequiredParent(s, entryOffset).offset;
    const char* name = dwarf1Name(e.name);
    if (LoadDebugInfo::AddMemberVariable(name, record.get(), entryOffset, owner)) {
        // Released on success only. On a refusal the record is still owned here and moves on to
        // the pending list with the same owner id, and the load fails only if that refuses too.
        record.release();
        Dwarf1_Trace("\tadd member variable: ");
    } else if (Dwarf1_AddTempMemberVariable(s, e.name, std::move(record), entryOffset, owner)) {
        Dwarf1_Trace("\tadd temp member variable: ");
    } else {
        dwarf1Refused(loadText("Member variable '%s' in the offset[0x%x].", name, entryOffset));
    }
    return true;
}

}  // namespace qel::core::loaders
