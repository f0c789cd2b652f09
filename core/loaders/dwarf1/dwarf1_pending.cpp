/*
 * Keeps member records waiting by id until their owner can be registered, then hands them to the
 * database. The add functions fill four tables in the shared state, and the find functions look
 * into three of them while records wait. Dwarf1_AddTempMembers drains the tables, nested types
 * first because other members may belong to them. A table entry owns its record until the database
 * accepts it, except for member functions, which are only pointed to.
 */
#include "core/loaders/dwarf1/dwarf1_pending.h"

#include <string>

#include "core/api/cppdb.h"

namespace qel::core::loaders {

namespace {

template <class Record>
bool keep(Dwarf1TempTable<Record>& table, std::string_view name, std::unique_ptr<Record> owned, Record* record,
          std::uint32_t id, std::uint32_t owner) {
    // An id used twice reuses its node, and the assignment below frees the earlier record if the
    // entry owned it.
    auto& entry = table[id];
    entry = Dwarf1TempEntry<Record>{std::string(name), record, std::move(owned), owner};
    // The text lives in the table's node, which does not move.
    if (entry.owned) entry.owned->SetName(entry.name.c_str());
    return true;
}

template <class Record>
Record* find(Dwarf1TempTable<Record>& table, std::uint32_t id) {
    // A lookup with operator[] would insert an empty entry, which would later be offered to the
    // database as a record.
    const auto it = table.find(id);
    return it == table.end() ? nullptr : it->second.record;
}

// One pass in id order; false at the first record the database refuses.
template <class Record, class Register>
bool registerAll(Dwarf1TempTable<Record>& table, Register&& add, const char* trace) {
    // Erasing yields the next entry, so accepted records leave the table one by one. A refused one
    // stays, still owned, until the caller clears the table.
    for (auto it = table.begin(); it != table.end(); it = table.erase(it)) {
        if (!add(it->first, it->second)) return false;
        (void)it->second.owned.release();
        Dwarf1_Trace(trace);
    }
    return true;
}

}  // namespace

bool Dwarf1_AddTempMemberType(Dwarf1State& s, std::string_view name, std::unique_ptr<CVType> record,
                              std::uint32_t id, std::uint32_t owner) {
    // The pointer is taken before the move, which leaves the unique_ptr empty.
    CVType* raw = record.get();
    return keep(s.pending.memberTypes, name, std::move(record), raw, id, owner);
}

bool Dwarf1_AddTempMemberVariable(Dwarf1State& s, std::string_view name, std::unique_ptr<CVVariable> record,
                                  std::uint32_t id, std::uint32_t owner) {
    CVVariable* raw = record.get();
    return keep(s.pending.memberVariables, name, std::move(record), raw, id, owner);
}

bool Dwarf1_AddTempMemberFunction(Dwarf1State& s, std::string_view name, CVFunction* record, std::uint32_t id,
                                  std::uint32_t owner) {
    // With no owner passed, neither replacing nor clearing the entry deletes the function.
    return keep<CVFunction>(s.pending.memberFunctions, name, nullptr, record, id, owner);
}

bool Dwarf1_AddTempStaticMember(Dwarf1State& s, std::string_view name, std::unique_ptr<CVVariable> record,
                                std::uint32_t id, std::uint32_t owner) {
    CVVariable* raw = record.get();
    return keep(s.pending.staticMembers, name, std::move(record), raw, id, owner);
}

CVType* Dwarf1_FindTempMemberType(Dwarf1State& s, std::uint32_t id) { return find(s.pending.memberTypes, id); }
CVVariable* Dwarf1_FindTempMemberVariable(Dwarf1State& s, std::uint32_t id) {
    return find(s.pending.memberVariables, id);
}
CVFunction* Dwarf1_FindTempMemberFunction(Dwarf1State& s, std::uint32_t id) {
    return find(s.pending.memberFunctions, id);
}

bool Dwarf1_AddTempMembers(Dwarf1State& s) {
    Dwarf1_Trace("===== Add Temp Members =====");
    Dwarf1TempTables& t = s.pending;
    // A nested type may wait for a class that is itself a pending nested
    // type: each pass registers what the previous ones made possible.
    while (!t.memberTypes.empty()) {
        // For example, type 0x40 waits for 0x80, and 0x80 for a registered class: the first pass
        // can add only 0x80, since ids go upwards, and the second adds 0x40.
        const std::size_t before = t.memberTypes.size();
        for (auto it = t.memberTypes.begin(); it != t.memberTypes.end();) {
            auto& e = it->second;
            if (LoadDebugInfo::AddMemberType(e.name.c_str(), e.record, it->first, e.owner)) {
                (void)e.owned.release();
                Dwarf1_Trace("\tadd temp member type :");
                it = t.memberTypes.erase(it);
            } else {
                ++it;
            }
        }
        // A pass without progress would repeat forever, so the whole set is given up, the other
        // three tables included.
        if (t.memberTypes.size() == before) {
            t.clear();
            return false;
        }
    }
    // The && chain stops at the first table with a refusal, and later tables are then not offered
    // at all.
    const bool ok =
        registerAll(
            t.memberVariables,
            [](std::uint32_t id, auto& e) {
                return LoadDebugInfo::AddMemberVariable(e.name.c_str(), e.record, id, e.owner);
            },
            "\tadd temp member variable :") &&
        registerAll(
            t.memberFunctions,
            [](std::uint32_t id, auto& e) {
                return LoadDebugInfo::AddMemberFunction(e.name.c_str(), e.record, id, e.owner);
            },
            "\tadd temp member function :") &&
        registerAll(
            t.staticMembers,
            [](std::uint32_t id, auto& e) {
                // A class that never came is no error: the plain name stays.
                const CVType* cls = LoadDebugInfo::id2type(e.owner);
                // Class "Foo" and member "count" give "Foo::count"; a class without a name gives
                // "::count".
                const std::string name =
                    cls ? std::string(cls->GetName() ? cls->GetName() : "") + "::" + e.name : e.name;
                return LoadDebugInfo::AddVariable(name.c_str(), e.record, id, kScopeGlobal);
            },
            "\tadd temp static member variable :");
    // After a refusal this frees the records the tables still own.
    t.clear();
    return ok;
}

void Dwarf1_ClearTempTables(Dwarf1State& s) { s.pending.clear(); }

}  // namespace qel::core::loaders
