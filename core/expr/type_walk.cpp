/*
 * Follows the ids by which type records refer to one another, turning each into a record through
 * one lookup that also supplies the no-type record for id 0. The qualifier-stripping walk builds
 * on that lookup, and the pointee and element-size walks build on both. A walk that loops throws
 * after the step limit. The kind predicates at the end keep no state and answer from the kind
 * number alone.
 */
#include "core/expr/type_walk.h"

#include "core/api/cppdb.h"
#include "core/debuginfo/ctype.h"
#include "core/debuginfo/type_kind.h"
#include "core/expr/eval_errors.h"

namespace qel::core::expr::types {
namespace {

const CVType& noType() {
    // Static, because callers keep the pointer to this record after the call.
    static const CType none(TypeKind::kOther, 0, false);
    return none;
}

}  // namespace

const CVType* byId(std::uint32_t id) {
    if (id == 0) return &noType();
    return RefDebugInfo::ID2Type(id);
}

const CVType* unqualified(const CVType* type, bool alsoReference) {
    // A null argument comes back as null; only a record missing beneath a removed layer throws.
    for (int step = 0; type; ++step) {
        const std::uint32_t kind = type->GetKind();
        if (!TypeKind::isTransparent(kind) && !(alsoReference && kind == TypeKind::kReference))
            return type;
        if (step >= kMaxChain) throw Refusal{err::kBrokenType};
        type = byId(type->GetRefType());
        if (!type) throw Refusal{err::kNoType};
    }
    return type;
}

const CVType* referenced(const CVType* type) {
    const CVType* next = byId(type->GetRefType());
    if (!next) throw Refusal{err::kNoType};
    return unqualified(next);
}

const CVType* chainEnd(const CVType* type) {
    for (int step = 0;; ++step) {
        if (step >= kMaxChain) throw Refusal{err::kBrokenType};
        const CVType* next = byId(type->GetRefType());
        if (!next || next->GetKind() == TypeKind::kOther) return type;
        type = next;
    }
}

std::uint32_t elementStep(const CVType* element) {
    // Pointers are answered before the chain is followed, since its end would be the pointee: a
    // 4-byte pointer to char must step by 4, not 1.
    if (isPointer(element->GetKind())) return element->GetSize();
    if (element->GetKind() != TypeKind::kArray) return chainEnd(element)->GetSize();
    // Rows of rows: multiply the counts down to the first element that is no
    // array, and step over that many of it.
    std::uint32_t count = 1;
    // For an element of type int[3][4] with 4-byte int, the count goes 1, 3, 12 and the step is 12
    // * 4 = 48.
    const CVType* t = element;
    for (int step = 0; t->GetKind() == TypeKind::kArray; ++step) {
        if (step >= kMaxChain) throw Refusal{err::kBrokenType};
        count *= t->GetCount();
        t = referenced(t);
    }
    const CVType* inner = isPointer(t->GetKind()) ? t : chainEnd(t);
    return count * inner->GetSize();
}

bool isAggregate(std::uint32_t kind) {
    return kind == TypeKind::kStructure || kind == TypeKind::kUnion || kind == TypeKind::kArray ||
           kind == TypeKind::kClass;
}
bool isClass(std::uint32_t kind) {
    return kind == TypeKind::kStructure || kind == TypeKind::kUnion || kind == TypeKind::kClass;
}
bool isPointer(std::uint32_t kind) {
    return kind == TypeKind::kPointer || kind == TypeKind::kPointerToMember;
}
bool isEightByte(std::uint32_t kind) {
    return kind == TypeKind::kDouble || kind == TypeKind::kLongLong ||
           kind == TypeKind::kLongDouble;
}
bool refusesArithmetic(std::uint32_t kind) {
    return isEightByte(kind) || kind == TypeKind::kFloat;
}
bool isNearPointer(const CVType* type) {
    if (!type) return false;
    const std::uint32_t kind = type->GetKind();
    return (isPointer(kind) || kind == TypeKind::kReference) && type->GetAddressClass() == 1;
}

}  // namespace qel::core::expr::types
