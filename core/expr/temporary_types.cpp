/*
 * Turns a cast's wanted type into a flat list of records, outermost pointer first and closed by a
 * no-type record, which the database makes into one linked type. Both makers begin with the
 * pointer levels, append their base and end in the same registration step. That step asks a memo
 * first, so a repeated request within one database generation reuses the type made before.
 */
#include "core/expr/temporary_types.h"

#include <string>
#include <utility>

#include "core/api/cppdb.h"
#include "core/cppdb/debug_info_module.h"
#include "core/debuginfo/type_kind.h"
#include "core/expr/eval_errors.h"
#include "core/expr/temporary_type_memo.h"
#include "core/expr/type_walk.h"

namespace qel::core::expr {
namespace {

// No cast text holds more levels than this; deeper ones are no real type.
constexpr std::uint32_t kMostPointerLevels = 64;

CTypeList pointerLevels(std::uint32_t depth, std::uint32_t pointerSize) {
    // Refusing before the list is built keeps an absurd depth from allocating memory; depth 0
    // gives an empty list.
    if (depth > kMostPointerLevels) throw Refusal{err::kNoType};
    return CTypeList(depth, CType(TypeKind::kPointer, pointerSize, false));
}

const CVType* registered(const CTypeList& chain) {
    static TempTypeMemo memo;
    std::string key;
    if (const CVType* made = memo.find(cppdb::debugInfoModule().generation, chain, key)) return made;
    const CVType* made = RefDebugInfo::NewTempType(&chain);
    // Throwing before the memo is filled keeps a null out of it.
    if (!made) throw Refusal{err::kNoType};
    memo.remember(std::move(key), made);
    return made;
}

}  // namespace

const CVType* makeBasicType(std::uint32_t kind, std::uint32_t size, bool isSigned,
                            std::uint32_t depth, std::uint32_t pointerSize) {
    CTypeList chain = pointerLevels(depth, pointerSize);
    chain.emplace_back(kind, size, isSigned);
    chain.emplace_back(TypeKind::kOther, 0, false);
    return registered(chain);
}

const CVType* makePointerToNamedType(const CVType* named, std::uint32_t depth,
                                     std::uint32_t pointerSize) {
    CTypeList chain = pointerLevels(depth, pointerSize);
    const CVType* t = types::unqualified(named);
    // Qualifiers are dropped at every level: at depth 1, a typedef of pointer to const int becomes
    // pointer, pointer, int, no-type. A missing referenced record ends the copy here instead of
    // failing it.
    for (int step = 0; t && t->GetKind() != TypeKind::kOther; ++step) {
        if (step >= types::kMaxChain) throw Refusal{err::kBrokenType};
        chain.emplace_back(*t);
        const CVType* next = types::byId(t->GetRefType());
        t = next ? types::unqualified(next) : nullptr;
    }
    chain.emplace_back(TypeKind::kOther, 0, false);
    return registered(chain);
}

}  // namespace qel::core::expr
