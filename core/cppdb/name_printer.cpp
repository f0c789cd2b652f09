/*
 * Builds the display text of functions, operators and conversion operators as plain strings, and
 * holds the one set of buffers in which the exported calls keep their results. The builders never
 * touch those buffers. Conversion names are put together step by step from a descriptor's type
 * kinds.
 */
#include "core/cppdb/name_printer.h"

#include "core/cppdb/operator_names.h"
#include "core/debuginfo/type_kind.h"

namespace qel::core::cppdb {
namespace {

void appendOptional(std::string& out, const std::string& text) { out += text; }

// One step of a conversion's target type.
void appendStep(std::string& out, std::uint32_t kind, const CParameter& p) {
    // One flag serves the whole descriptor, and only the integer kinds, char included, print it.
    const char* u = p.isSigned ? "" : "unsigned ";
    switch (kind) {
        case TypeKind::kVoid: out += "void"; break;
        case TypeKind::kChar: out += u, out += "char"; break;
        case TypeKind::kInt: out += u, out += "int"; break;
        case TypeKind::kShort: out += u, out += "short"; break;
        case TypeKind::kLong: out += u, out += "long"; break;
        case TypeKind::kDouble: out += "double"; break;
        case TypeKind::kFloat: out += "float"; break;
        case TypeKind::kLongLong: out += u, out += "long long"; break;
        case TypeKind::kLongDouble: out += "long double"; break;
        case TypeKind::kBool: out += "bool"; break;
        case TypeKind::kWchar: out += "wchar_t"; break;
        case TypeKind::kTypedef: appendOptional(out, p.typeName); break;
        case TypeKind::kStructure: out += "struct ", out += p.typeName; break;
        case TypeKind::kUnion: out += "union ", out += p.typeName; break;
        case TypeKind::kEnumeration: out += "enum ", out += p.typeName; break;
        case TypeKind::kClass:
            out += "class ";
            // No separator is put between the two names, so one appears only if scopeName ends
            // with it.
            appendOptional(out, p.scopeName);
            appendOptional(out, p.typeName);
            break;
        case TypeKind::kFunction: out += "()"; break;
        case TypeKind::kUnspecifiedParameters: out += "..."; break;
        // Other kinds add nothing to the name.
        default: break;
    }
}

}  // namespace

NamePrinterBuffers& namePrinterBuffers() {
    static NamePrinterBuffers buffers;
    return buffers;
}

std::string functionDisplayName(const CVFunction& function) {
    std::string text;
    // Id 0 means no class. A class id that resolves to no type also leaves the name unqualified.
    if (const std::uint32_t classId = function.GetClassType()) {
        if (const CVType* cls = RefDebugInfo::ID2Type(classId)) {
            text += cls->GetName() ? cls->GetName() : "";
            text += "::";
        }
    }
    text += function.GetName() ? function.GetName() : "";
    return text;
}

bool operatorName(std::int32_t code, std::string& out) {
    // Widened to 64 bits so that subtracting from a very low code cannot overflow. Code 104 gives
    // index 3, which is "/".
    const std::int64_t index = static_cast<std::int64_t>(code) - kFirstOperatorCode;
    if (index < 0 || index >= static_cast<std::int64_t>(kOperatorTexts.size())) return false;
    out = "operator ";
    out += kOperatorTexts[static_cast<std::size_t>(index)];
    return true;
}

std::string conversionOperatorName(const CParameter& target) {
    std::string text = "operator ";
    std::size_t pointers = 0;
    // Pointers are only counted here and written at the end, wherever they stand in the chain:
    // pointer, pointer, int becomes "operator int **".
    for (std::uint32_t kind : target.kinds) {
        if (kind == TypeKind::kPointer || kind == TypeKind::kPointerToMember)
            ++pointers;
        else
            appendStep(text, kind, target);
    }
    // Added even without pointers, so a plain int target gives "operator int " with a trailing
    // space, which any comparison must keep.
    text += ' ';
    text.append(pointers, '*');
    return text;
}

}  // namespace qel::core::cppdb
