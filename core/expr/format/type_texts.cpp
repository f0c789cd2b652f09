/*
 * Builds C-like type names from chains of type records. The base name comes from the innermost
 * record, while walk gathers the stars, array counts and reference mark met on the way there.
 * decoratedTypeText joins the two and gives functions a form of their own, in which the return
 * type comes first and "() " follows it. Nothing is read from the target, and null types lead to
 * empty names rather than errors.
 */
#include "core/expr/format/type_texts.h"

#include "core/debuginfo/cv_function.h"
#include "core/debuginfo/cv_type.h"
#include "core/debuginfo/type_kind.h"
#include "core/expr/format/type_chain.h"
#include "core/expr/type_walk.h"

#include <vector>

namespace qel::core::expr::format {

namespace {

// Counts beyond this many dimensions of one chain are not shown.
constexpr std::size_t kMaxDimensions = 30;

// A record without a name leaves just the prefix, as in "struct ".
std::string named(const char* prefix, const CVType* t) {
    const char* name = t->GetName();
    return std::string(prefix) + (name ? name : "");
}

struct ChainMarks {
    std::string stars;
    std::vector<std::uint32_t> counts;
    bool reference = false;
};

// Collects marks from the outermost record inwards. Stars and counts are kept apart, so their
// relative order is lost: a pointer to an array of 3 ints and an array of 3 int pointers both end
// as "signed int *[3]".
ChainMarks walk(const CVType* type) {
    ChainMarks marks;
    for (int step = 0; type && step < types::kMaxChain; ++step) {
        const std::uint32_t kind = type->GetKind();
        if (kind == TypeKind::kOther) break;
        if (kind == TypeKind::kPointer || kind == TypeKind::kPointerToMember) marks.stars += '*';
        // Further dimensions are skipped, but the walk goes on, so stars and references behind
        // them still count.
        if (kind == TypeKind::kArray && marks.counts.size() < kMaxDimensions)
            marks.counts.push_back(type->GetCount());
        if (kind == TypeKind::kReference) marks.reference = true;
        type = types::byId(type->GetRefType());
    }
    return marks;
}

std::string counts(const ChainMarks& marks) {
    std::string text;
    for (std::uint32_t c : marks.counts) text += "[" + std::to_string(c) + "]";
    return text;
}

// The return type's base name and chain, then "() ".
std::string functionText(const CVType* returned) {
    const ChainMarks marks = walk(returned);
    return baseTypeName(returned) + " " + marks.stars + (marks.reference ? "&" : "") +
           counts(marks) + "() ";
}

}  // namespace

std::string baseTypeName(const CVType* type) {
    // Pointers, arrays and references are passed as well as typedefs, so a pointer to a structure
    // gives the structure's name.
    const CVType* t = innermost(type);
    if (!t) return "";
    const bool s = t->IsSigned();
    switch (t->GetKind()) {
        case TypeKind::kVoid: return "void";
        case TypeKind::kChar: return s ? "signed char" : "unsigned char";
        case TypeKind::kInt: return s ? "signed int" : "unsigned int";
        case TypeKind::kShort: return s ? "signed short" : "unsigned short";
        case TypeKind::kLong: return s ? "signed long" : "unsigned long";
        case TypeKind::kDouble: return "double";
        case TypeKind::kFloat: return "float";
        case TypeKind::kLongLong: return s ? "signed long long" : "unsigned long long";
        case TypeKind::kLongDouble: return "long double";
        case TypeKind::kBool: return "bool";
        case TypeKind::kWchar: return "wchar_t";
        case TypeKind::kStructure: return named("struct ", t);
        case TypeKind::kUnion: return named("union ", t);
        case TypeKind::kEnumeration: return named("enum ", t);
        case TypeKind::kClass: return named("class ", t);
        case TypeKind::kFunction: return "()";
        default: return named("", t);
    }
}

// A function takes precedence, and type and isReference are then ignored.
std::string decoratedTypeText(const CVType* type, const CVFunction* function, bool isReference) {
    if (function) {
        const CVType* f = types::byId(function->GetReturnType());
        const CVType* inner = innermost(f);
        // baseTypeName would give only "()" for a chain that ends in a function, so the name is
        // taken from that function's own return type. The marks still come from the full chain of
        // f.
        const CVType* named = inner && inner->GetKind() == TypeKind::kFunction
                                  ? types::byId(inner->GetReturnType())
                                  : f;
        const ChainMarks marks = walk(f);
        return baseTypeName(named) + " " + marks.stars + (marks.reference ? "&" : "") +
               counts(marks) + "() ";
    }
    if (!type) return "";
    const CVType* base = innermost(type);
    const ChainMarks own = walk(type);
    std::string text;
    // A pointer to a function returning int gives "signed int () " here, and the star of its own
    // chain follows, making "signed int () *".
    if (base && base->GetKind() == TypeKind::kFunction)
        text = functionText(types::byId(base->GetReturnType()));
    else
        text = baseTypeName(type) + " ";
    // The reference mark depends on the argument alone; a reference record found in own is not
    // shown.
    return text + own.stars + (isReference ? "&" : "") + counts(own);
}

}  // namespace qel::core::expr::format
