/*
 * Follows type records through their referenced types and fits values to a type's width. stripped
 * stops at the first record that is not transparent, while innermost runs on to the end of the
 * chain. Both keep the last usable record, so a non-null type never gives null.
 */
#include "core/expr/format/type_chain.h"

#include "core/debuginfo/cv_type.h"
#include "core/debuginfo/type_kind.h"
#include "core/expr/type_walk.h"

#include <algorithm>

namespace qel::core::expr::format {

const CVType* stripped(const CVType* type, bool alsoReference) {
    for (int step = 0; type && step < types::kMaxChain; ++step) {
        const std::uint32_t kind = type->GetKind();
        if (!TypeKind::isTransparent(kind) && !(alsoReference && kind == TypeKind::kReference))
            return type;
        const CVType* next = types::byId(type->GetRefType());
        if (!next || next->GetKind() == TypeKind::kOther) return type;
        type = next;
    }
    return type;
}

const CVType* innermost(const CVType* type) {
    for (int step = 0; type && step < types::kMaxChain; ++step) {
        const CVType* next = types::byId(type->GetRefType());
        if (!next || next->GetKind() == TypeKind::kOther) return type;
        type = next;
    }
    return type;
}

bool isSignedType(const CVType* type) { return type && type->IsSigned(); }

std::uint32_t valueBytes(const CVType* type) {
    if (!type) return 4;
    // A size of 0 becomes 1, which keeps the shifts in signExtended valid.
    return std::clamp<std::uint32_t>(type->GetSize(), 1, 4);
}

std::uint32_t masked(std::uint32_t value, std::uint32_t bytes) {
    // Four bytes are passed through, because a shift by 32 bits is undefined.
    return bytes >= 4 ? value : value & ((1u << (8 * bytes)) - 1);
}

std::int32_t signExtended(std::uint32_t value, std::uint32_t bytes) {
    std::uint32_t v = masked(value, bytes);
    // For one byte, 0x80 has bit 7 set and becomes 0xFFFFFF80, which is -128; 0x7F stays 127.
    if (bytes < 4 && (v & (1u << (8 * bytes - 1)))) v |= ~0u << (8 * bytes);
    return static_cast<std::int32_t>(v);
}

}  // namespace qel::core::expr::format
