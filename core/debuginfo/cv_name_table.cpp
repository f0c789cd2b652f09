/*
 * Holds a database's type, variable and function records in three maps by id, searches them, and
 * moves them to and from a unit image. Write puts out the maps in a fixed order with ascending
 * ids; ReadInPlace relies on both and then checks that type references end. One flag tells whether
 * the records came from an image, and Clear uses it to decide between deleting them and just
 * dropping the pointers. Records handed to the Add methods are therefore deleted by a table that
 * was not read from an image.
 */
#include "core/debuginfo/cv_name_table.h"

#include <string>

#include "core/debuginfo/function_code.h"
#include "core/debuginfo/unit_format.h"
#include "core/debuginfo/unit_image.h"
#include "core/debuginfo/unit_writer.h"

namespace {
template <class Record>
Record* findIn(const std::map<std::uint32_t, Record*>& map, std::uint32_t id) {
    auto it = map.find(id);
    return it != map.end() ? it->second : nullptr;
}

// Names match up to the first NUL or "(" of each.
bool sameBareName(const char* a, const char* b) {
    if (!a || !b) return false;
    while (*a && *a != '(' && *b && *b != '(' && *a == *b) {
        ++a;
        ++b;
    }
    // Both names must have ended. "run(int)" and "run" match, but "run" and "runner" stop with
    // only the first at its end.
    const bool aEnds = *a == '\0' || *a == '(';
    const bool bEnds = *b == '\0' || *b == '(';
    return aEnds && bEnds;
}

template <class Record, class ReadFn>
bool readMap(UnitImage& image, std::map<std::uint32_t, Record*>& map, std::size_t minEntry,
             const char* what, ReadFn read) {
    std::uint32_t count = 0;
    if (!image.readCount(minEntry, count)) return false;
    bool first = true;
    std::uint32_t previous = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Taken before the id is read, so that an error names the start of the entry.
        const std::size_t at = image.position();
        std::uint32_t id = 0;
        if (!image.readU32(id)) return false;
        // Ids must rise strictly, which also refuses duplicates, so the emplace below always
        // inserts. The first flag allows 0 as the first id, which a comparison with the initial
        // previous would refuse.
        if (!first && id <= previous)
            return image.fail(std::string(what) + " id " + std::to_string(id) +
                              " out of order at offset " + std::to_string(at));
        Record* record = read(image);
        if (!record) return false;
        map.emplace(id, record);
        first = false;
        previous = id;
    }
    return true;
}

// Id, tag, the smallest fixed part, a zero byte.
constexpr std::size_t kMinType = 4 + 4 + UnitFixedSize::kBaseType + 1;
constexpr std::size_t kMinVariable = 4 + 4 + UnitFixedSize::kVariable + 1 + 4;
constexpr std::size_t kMinFunction = 4 + 4 + UnitFixedSize::kFunction + 1 + 4;
}  // namespace

CVNameTable::~CVNameTable() = default;

// In a destructor the virtual call runs this class's Clear, as the derived part is already gone; a
// derived class must release its own data itself.
CVNameTableImpl::~CVNameTableImpl() { Clear(); }

bool CVNameTableImpl::AddType(std::uint32_t id, CVType* type) {
    return type && types_.emplace(id, type).second;
}

bool CVNameTableImpl::AddVariable(std::uint32_t id, CVVariable* variable) {
    return variable && variables_.emplace(id, variable).second;
}

bool CVNameTableImpl::AddFunction(std::uint32_t id, CVFunction* function) {
    return function && functions_.emplace(id, function).second;
}

CVType* CVNameTableImpl::FindType(std::uint32_t id) { return findIn(types_, id); }
CVVariable* CVNameTableImpl::FindVariable(std::uint32_t id) { return findIn(variables_, id); }
CVFunction* CVNameTableImpl::FindFunction(std::uint32_t id) { return findIn(functions_, id); }
const CVType* CVNameTableImpl::FindType(std::uint32_t id) const { return findIn(types_, id); }
const CVVariable* CVNameTableImpl::FindVariable(std::uint32_t id) const {
    return findIn(variables_, id);
}
const CVFunction* CVNameTableImpl::FindFunction(std::uint32_t id) const {
    return findIn(functions_, id);
}

// Tests every function, skips those without code and appends matches in ascending id. What ids
// already holds is kept, and overloads all match because the parameter list is not compared.
void CVNameTableImpl::CollectFunctionIds(const char* name, std::vector<std::uint32_t>& ids) const {
    if (!name) return;
    for (const auto& [id, function] : functions_) {
        if (!qel::core::debuginfo::hasCode(*function)) continue;
        if (sameBareName(function->GetName(), name)) ids.push_back(id);
    }
}

const CVFunction* CVNameTableImpl::FindFunctionAt(std::uint32_t address) const {
    // A linear search in id order: where ranges overlap, the function with the lowest id wins.
    for (const auto& [id, function] : functions_)
        if (function->ContainsAddr(address)) return function;
    return nullptr;
}

std::uint32_t CVNameTableImpl::GetLastTypeId() const {
    // The map is ordered by id, so its last key is the highest one in use.
    return types_.empty() ? 0 : types_.rbegin()->first;
}

void CVNameTableImpl::Write(UnitWriter& out) const {
    out.u32(static_cast<std::uint32_t>(types_.size()));
    for (const auto& [id, type] : types_) {
        out.u32(id);
        type->Write(out);
    }
    out.u32(static_cast<std::uint32_t>(variables_.size()));
    for (const auto& [id, variable] : variables_) {
        out.u32(id);
        variable->Write(out);
    }
    out.u32(static_cast<std::uint32_t>(functions_.size()));
    for (const auto& [id, function] : functions_) {
        out.u32(id);
        function->Write(out);
    }
}

bool CVNameTableImpl::ReadInPlace(UnitImage& image) {
    // Must come before the flag is set: Clear deletes owned records only while the flag is false,
    // and resets it. The call is virtual, so on a CVGlobalScope it also empties the scope names
    // and unit names, which must therefore be loaded after this table.
    Clear();
    inImage_ = true;
    // Stops at the first failure. The loop check comes last because a type may refer to a higher
    // id that is read after it.
    const bool ok =
        readMap(image, types_, kMinType, "type", [](UnitImage& i) { return readTaggedType(i); }) &&
        readMap(image, variables_, kMinVariable, "variable",
                [](UnitImage& i) { return CVVariableImpl::ReadTagged(i); }) &&
        readMap(image, functions_, kMinFunction, "function",
                [](UnitImage& i) { return CVFunctionImpl::ReadTagged(i); }) &&
        (!hasReferenceLoop(types_) || image.fail("type ids refer to each other in a loop"));
    if (!ok) dropMaps();
    return ok;
}

// Lets each record give up what it holds outside the image, then forgets the pointers without
// deleting them. Records the table owns would be lost this way; those need Clear.
void CVNameTableImpl::ReleaseInPlace() {
    for (auto& [id, f] : functions_) f->ReleaseInPlace();
    for (auto& [id, v] : variables_) v->ReleaseInPlace();
    for (auto& [id, t] : types_) t->ReleaseInPlace();
    dropMaps();
}

void CVNameTableImpl::dropMaps() {
    std::map<std::uint32_t, CVFunction*>().swap(functions_);
    std::map<std::uint32_t, CVVariable*>().swap(variables_);
    std::map<std::uint32_t, CVType*>().swap(types_);
}

void CVNameTableImpl::Clear() {
    // Records rebuilt from an image are bytes of that image, not ours.
    if (!inImage_) {
        for (auto& [id, f] : functions_) delete f;
        for (auto& [id, v] : variables_) delete v;
        for (auto& [id, t] : types_) delete t;
    }
    dropMaps();
    // Records added from now on belong to the table again.
    inImage_ = false;
}

// Each type refers to at most one other, so every walk is a single chain. With 1 to 2, 2 to 3 and
// 3 to 2, the walk from 1 meets 2 while it is still on the path and reports a loop.
bool hasReferenceLoop(const std::map<std::uint32_t, CVType*>& types) {
    enum : std::uint8_t { Unseen, OnPath, Done };
    std::map<std::uint32_t, std::uint8_t> state;
    for (const auto& [start, type] : types) {
        // A new map entry starts at zero, which is Unseen. Ids marked Done are not walked again,
        // so shared chains cost one pass.
        if (state[start] == Done) continue;
        std::vector<std::uint32_t> path;
        std::uint32_t id = start;
        bool loop = false;
        while (true) {
            auto it = types.find(id);
            // A reference to an id the map lacks ends the chain and is no loop.
            if (it == types.end()) break;
            std::uint8_t& s = state[id];
            if (s == Done) break;
            if (s == OnPath) {
                loop = true;
                break;
            }
            s = OnPath;
            path.push_back(id);
            const std::uint32_t next = it->second->GetRefType();
            if (next == 0) break;  // 0 names no type
            id = next;
        }
        if (loop) return true;
        // The chain ended, so nothing on it leads into a loop. With 1 to 2 and 3 to 2, the walk
        // from 3 stops at 2.
        for (std::uint32_t p : path) state[p] = Done;
    }
    return false;
}
