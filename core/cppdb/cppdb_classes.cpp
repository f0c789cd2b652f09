// The questions about classes: overloads by parameter list, members and
// direct bases.
#include <cstring>
#include <string>

#include "core/cppdb/cppdb_in_memory.h"
#include "core/debuginfo/type_kind.h"

namespace {
// Base::, with its "::" at the end, names the class Base.
std::string baseNameOf(const char* baseName) {
    std::string text = baseName ? baseName : "";
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "::") == 0)
        text = text.substr(0, text.find(':'));
    return text;
}
}  // namespace

bool CCppDBInMemory::typeMatches(const CVType* type, const CParameter& wanted) {
    if (!type || std::strcmp(type->GetName() ? type->GetName() : "", wanted.typeName.c_str()) != 0)
        return false;
    auto skipped = [](std::uint32_t kind) {
        return kind == TypeKind::kConst || kind == TypeKind::kVolatile ||
               kind == TypeKind::kPointerToMember || kind == TypeKind::kTypedef;
    };
    std::size_t step = 0;
    // Every type followed costs one from the budget, so that a chain of
    // references that comes back on itself (broken input) ends the walk.
    std::size_t budget = typesById_.size() + 1;
    auto follow = [&](const CVType* t) -> const CVType* {
        if (budget == 0) return nullptr;
        --budget;
        return typesById_.find(t->GetRefType());
    };
    for (;;) {
        while (type && skipped(type->GetKind())) type = follow(type);
        while (step < wanted.kinds.size() && skipped(wanted.kinds[step])) ++step;
        const bool stepsDone = step >= wanted.kinds.size();
        if (!type) return stepsDone && budget > 0;
        if (stepsDone) return false;
        if (type->GetKind() != wanted.kinds[step]) return false;
        ++step;
        type = follow(type);
    }
}

bool CCppDBInMemory::parametersMatch(const CVFunction& function, const CParameterList* wanted) {
    const CVVariableList* params = function.GetParameters();
    if (!params || params->empty()) return true;
    const std::size_t wantedCount = wanted ? wanted->size() : 0;
    if (params->size() != wantedCount) return false;
    for (std::size_t i = 0; i < wantedCount; ++i) {
        const CVVariable* p = (*params)[i];
        if (!p || !typeMatches(typesById_.find(p->GetType()), (*wanted)[i])) return false;
    }
    return true;
}

const CVVariable* CCppDBInMemory::Type2MemVari(const CVType* classType, const char* name) {
    if (!classType || !name) return nullptr;
    return classType->FindMember(name);
}

const CVInheritInfo* CCppDBInMemory::FindInheritInfo(const CVType* classType,
                                                     const char* baseName) {
    if (!classType) return nullptr;
    const std::string wanted = baseNameOf(baseName);
    const CVInheritInfoList* bases = classType->GetBaseClasses();
    if (!bases) return nullptr;
    for (const CVInheritInfo* base : *bases) {
        const CVType* t = base ? typesById_.find(base->GetBaseType()) : nullptr;
        if (t && wanted == (t->GetName() ? t->GetName() : "")) return base;
    }
    return nullptr;
}

const CVType* CCppDBInMemory::FindBaseType(const CVType* classType, const char* baseName) {
    if (!classType) return nullptr;
    if (baseNameOf(baseName) == (classType->GetName() ? classType->GetName() : ""))
        return classType;
    const CVInheritInfo* base = FindInheritInfo(classType, baseName);
    return base ? typesById_.find(base->GetBaseType()) : nullptr;
}

std::uint32_t CCppDBInMemory::FindBaseTypeID(const CVType* classType, const char* baseName) {
    const CVInheritInfo* base = FindInheritInfo(classType, baseName);
    return base ? base->GetBaseType() : 0;
}
