#include "core/loaders/dwarf2/dwarf2_records.h"

#include <unordered_map>

#include "core/loaders/dwarf2/dwarf2_codes.h"
#include "core/loaders/load_error.h"

namespace qel::core::loaders {

Dwarf2ScopeItem dwarf2Parent(const Dwarf2State& s) { return s.scopes.empty() ? Dwarf2ScopeItem{} : s.scopes.back(); }

bool isClassTag(std::uint32_t tag) {
    return tag == dw::tag::class_type || tag == dw::tag::structure_type || tag == dw::tag::union_type;
}

void throwRefused(std::string text) { throw CLoadError(load_errors::kDatabaseRegistration, std::move(text)); }
void throwNotFound(std::string text) { throw CLoadError(load_errors::kNoDownloadInfo, std::move(text)); }
void throwBadEntry(std::string text) { throw CLoadError(load_errors::kReadFailed, std::move(text)); }

void registerNamedType(Dwarf2State& s, std::unique_ptr<CVType> record, std::string_view name, std::uint32_t id,
                       const char* memberTrace) {
    const Dwarf2ScopeItem parent = dwarf2Parent(s);
    if (isClassTag(parent.tag)) {
        if (!LoadDebugInfo::AddMemberType(cName(name), record.get(), id, parent.offset))
            throwRefused(dwarf2Text("Member Type '%s' in the offset[0x%x].", cName(name), id));
        record.release();
        Dwarf2_Trace(memberTrace);
    } else {
        if (!LoadDebugInfo::AddType(cName(name), record.get(), id))
            throwRefused(dwarf2Text("Type '%s' in the offset[0x%x].", cName(name), id));
        record.release();
        Dwarf2_Trace("\tadd type: ");
    }
}

void registerUnnamedType(Dwarf2State&, std::unique_ptr<CVType> record, std::uint32_t id, const char* what,
                         std::string_view name) {
    if (!LoadDebugInfo::AddType(cName(name), record.get(), id, kScopeNone))
        throwRefused(dwarf2Text("Type '%s' in the offset[0x%x].", what, id));
    record.release();
    Dwarf2_Trace("\tadd type: ");
}

namespace {

bool isChainKind(std::uint32_t kind) {
    switch (kind) {
    case TypeKind::kTypedef: case TypeKind::kArray: case TypeKind::kPointer: case TypeKind::kReference:
    case TypeKind::kConst: case TypeKind::kVolatile: case TypeKind::kPointerToMember: return true;
    default: return false;
    }
}

// A class may have several bases: a depth-first walk over them, with the
// classes of the current path marked, finds a class that derives from itself.
void checkBaseClasses(const Dwarf2State& s) {
    enum class Mark : std::uint8_t { OnPath, Done };
    std::unordered_map<std::uint32_t, Mark> marks;
    struct Frame {
        std::uint32_t id;
        const CVInheritInfoList* bases;
        std::size_t next;
    };
    std::vector<Frame> stack;
    const auto enter = [&](std::uint32_t id) {
        const auto found = marks.find(id);
        if (found != marks.end()) {
            if (found->second == Mark::OnPath)
                throwBadEntry(dwarf2Text("Class derived from itself in the offset[0x%x].", id));
            return;
        }
        const CVType* type = LoadDebugInfo::id2type(id);
        const CVInheritInfoList* bases = type ? type->GetBaseClasses() : nullptr;
        marks.emplace(id, bases && !bases->empty() ? Mark::OnPath : Mark::Done);
        if (bases && !bases->empty()) stack.push_back({id, bases, 0});
    };
    for (const std::uint32_t start : s.derivedClasses) {
        enter(start);
        while (!stack.empty()) {
            Frame& top = stack.back();
            if (top.next == top.bases->size()) {
                marks[top.id] = Mark::Done;
                stack.pop_back();
                continue;
            }
            const CVInheritInfo* base = (*top.bases)[top.next++];
            if (base) enter(base->GetBaseType());
        }
    }
}

}  // namespace

void Dwarf2_CheckTypeChains(Dwarf2State& s) {
    // Each record refers to one type: the chains form a graph of out-degree
    // one, so one walk per record with a mark per visited id finds a loop.
    enum class Mark : std::uint8_t { OnPath, Done };
    std::unordered_map<std::uint32_t, Mark> marks;
    marks.reserve(s.chainedTypes.size() * 2);
    std::vector<std::uint32_t> path;
    for (const std::uint32_t start : s.chainedTypes) {
        path.clear();
        std::uint32_t id = start;
        for (;;) {
            const auto found = marks.find(id);
            if (found != marks.end()) {
                if (found->second == Mark::OnPath)
                    throwBadEntry(dwarf2Text("Type chain refers back to itself in the offset[0x%x].", id));
                break;
            }
            const CVType* type = LoadDebugInfo::id2type(id);
            if (type == nullptr || !isChainKind(type->GetKind())) break;
            marks.emplace(id, Mark::OnPath);
            path.push_back(id);
            id = type->GetRefType();
        }
        for (const std::uint32_t done : path) marks[done] = Mark::Done;
    }
    checkBaseClasses(s);
    s.chainedTypes.clear();
    s.derivedClasses.clear();
}

CVFunction* dwarf2FindFunction(std::uint32_t id) {
    if (CVFunction* f = LoadDebugInfo::id2func(id)) return f;
    return const_cast<CVFunction*>(RefDebugInfo::ID2Func(id));
}

CVVariable* dwarf2FindVariable(std::uint32_t id) {
    if (CVVariable* v = LoadDebugInfo::id2vari(id)) return v;
    return const_cast<CVVariable*>(RefDebugInfo::ID2Vari(id));
}

const CVType* dwarf2FindType(std::uint32_t id) {
    if (const CVType* t = LoadDebugInfo::id2type(id)) return t;
    return RefDebugInfo::ID2Type(id);
}

}  // namespace qel::core::loaders
