// Choosing an overload by the evaluator's parameter descriptors: each
// parameter's type chain must follow the descriptor's type name and its
// step kinds, qualifiers and typedefs passed over on both sides.
#pragma once

#include <cstddef>
#include <cstring>

#include "core/api/cppdb.h"
#include "core/debuginfo/type_kind.h"

namespace qel::core::cppdb {

// resolve(id) gives the type with that id or null. Every type followed costs
// one from budget, so that a chain of references that comes back on itself
// (broken input) ends the walk.
template <class Resolve>
bool typeMatches(const CVType* type, const CParameter& wanted, std::size_t budget,
                 Resolve resolve) {
    if (!type || std::strcmp(type->GetName() ? type->GetName() : "", wanted.typeName.c_str()) != 0)
        return false;
    auto skipped = [](std::uint32_t kind) {
        return kind == TypeKind::kConst || kind == TypeKind::kVolatile ||
               kind == TypeKind::kPointerToMember || kind == TypeKind::kTypedef;
    };
    std::size_t step = 0;
    auto follow = [&](const CVType* t) -> const CVType* {
        if (budget == 0) return nullptr;
        --budget;
        return resolve(t->GetRefType());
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

// A function without parameters matches whatever was asked for.
template <class Resolve>
bool parametersMatch(const CVFunction& function, const CParameterList* wanted,
                     std::size_t budget, Resolve resolve) {
    const CVVariableList* params = function.GetParameters();
    if (!params || params->empty()) return true;
    const std::size_t wantedCount = wanted ? wanted->size() : 0;
    if (params->size() != wantedCount) return false;
    for (std::size_t i = 0; i < wantedCount; ++i) {
        const CVVariable* p = (*params)[i];
        if (!p || !typeMatches(resolve(p->GetType()), (*wanted)[i], budget, resolve)) return false;
    }
    return true;
}

}  // namespace qel::core::cppdb
