// Every field a record answers through its interface, as one text, so that
// two records compare equal exactly when every answer is the same. A null
// name reads as "" (a record written without a name reads back with "").
#pragma once

#include <sstream>
#include <string>

#include "core/debuginfo/cv_function.h"
#include "core/debuginfo/cv_type.h"

// A null pointer must be neither streamed nor turned into a std::string, so every name passes
// through here first.
inline std::string nameText(const char* n) { return n ? n : ""; }

// A null list and an empty one both give "[]". The order of steps counts; argc's single step reads
// "[(145,8,0,1)]".
inline std::string describe(const CVLocationList* steps) {
    std::ostringstream s;
    s << "[";
    if (steps)
        for (const CVLocation* l : *steps)
            s << "(" << l->GetOp() << "," << l->GetOperand1() << "," << l->GetOperand2() << ","
              << l->GetOperandCount() << ")";
    s << "]";
    return s.str();
}

// The letters before the numbers keep fields apart, so a value that moved to another field changes
// the text. The type appears as its id: argc starts with "var{argc t2".
inline std::string describe(const CVVariable& v) {
    std::ostringstream s;
    s << "var{" << nameText(v.GetName()) << " t" << v.GetType() << " r" << v.GetReserved() << " a"
      << v.GetAccessibility() << " art" << v.IsArtificial() << " ext" << v.IsExternal() << " id"
      << v.GetRecordId() << " bf" << v.IsBitField() << " bs" << v.GetBitSize() << " bo"
      << v.GetBitOffset() << " p" << v.GetParentType() << " c" << v.GetConstValue() << " "
      << describe(v.GetLocation()) << "}";
    return s.str();
}

// Derived's base reads "base{12,1,0[(35,0,0,1)(6,0,0,0)]}".
inline std::string describe(const CVInheritInfo& b) {
    std::ostringstream s;
    s << "base{" << b.GetBaseType() << "," << b.GetAccessibility() << "," << b.GetVirtuality()
      << describe(b.GetLocation()) << "}";
    return s.str();
}

// Pairs follow the map's order, in which equal names stay as added, so overloads added in another
// order give another text.
inline std::string describe(const CVNameIdMap* map) {
    std::ostringstream s;
    s << "{";
    if (map)
        for (const auto& [n, id] : *map) s << nameText(n) << "=" << id << ";";
    s << "}";
    return s.str();
}

// Members and bases are written out in full, but other types only as ids. That keeps the text
// finite even for a class with a pointer to itself.
inline std::string describe(const CVType& t) {
    std::ostringstream s;
    s << "type{" << nameText(t.GetName()) << " k" << t.GetKind() << " ac" << t.GetAddressClass()
      << " sz" << t.GetSize() << " st" << t.GetStride() << " ref" << t.GetRefType() << " par"
      << t.GetParentType() << " ret" << t.GetReturnType() << " mc" << t.GetMemberClass() << " s"
      << t.IsSigned() << " n" << t.GetCount() << " el" << t.GetElementType() << " members[";
    if (const CVVariableList* m = t.GetMembers())
        for (const CVVariable* v : *m) s << describe(*v);
    s << "] fn" << describe(t.GetMemberFunctions()) << " ty" << describe(t.GetMemberTypes())
      << " bases[";
    if (const CVInheritInfoList* b = t.GetBaseClasses())
        for (const CVInheritInfo* i : *b) s << describe(*i);
    s << "]}";
    return s.str();
}

// Addresses are decimal, so main shows 4096-4351. Parameters are compared by content and order,
// which lets two functions with separate parameter records match.
inline std::string describe(const CVFunction& f) {
    std::ostringstream s;
    s << "fn{" << nameText(f.GetName()) << " " << f.GetLowAddr() << "-" << f.GetHighAddr() << " ss"
      << f.GetStartScope() << " ret" << f.GetReturnType() << " cls" << f.GetClassType() << " a"
      << f.GetAccessibility() << " art" << f.IsArtificial() << " ext" << f.IsExternal() << " (";
    if (const CVVariableList* p = f.GetParameters())
        for (const CVVariable* v : *p) s << describe(*v);
    s << ")}";
    return s.str();
}
