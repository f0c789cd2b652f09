// The scope texts of the scoped look-ups: "::" names the global scope, and a
// class name followed by "::" names that class's members.
#pragma once

#include <cstring>
#include <string>

namespace qel::core::cppdb {

inline bool isGlobalScopeName(const char* scopeName) {
    return std::strcmp(scopeName ? scopeName : "", "::") == 0;
}

// "Counter::" names the class Counter: the scope name without its last two
// characters, whatever they are.
inline std::string classNameOf(const char* scopeName) {
    std::string text = scopeName ? scopeName : "";
    return text.size() >= 2 ? text.substr(0, text.size() - 2) : std::string();
}

inline std::string qualified(const char* scopeName, const char* name) {
    return std::string(scopeName ? scopeName : "") + name;
}

// Base::, with its "::" at the end, names the class Base.
inline std::string baseNameOf(const char* baseName) {
    std::string text = baseName ? baseName : "";
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "::") == 0)
        text = text.substr(0, text.find(':'));
    return text;
}

}  // namespace qel::core::cppdb

#include "core/api/cppdb.h"

namespace qel::core::cppdb {

// The direct base-class record whose base type (resolve(id)) has the name
// "Base" or "Base::"; only direct bases are searched.
template <class Resolve>
const CVInheritInfo* findInheritInfo(const CVType* classType, const char* baseName,
                                     Resolve resolve) {
    if (!classType) return nullptr;
    const std::string wanted = baseNameOf(baseName);
    const CVInheritInfoList* bases = classType->GetBaseClasses();
    if (!bases) return nullptr;
    for (const CVInheritInfo* base : *bases) {
        const CVType* t = base ? resolve(base->GetBaseType()) : nullptr;
        if (t && wanted == (t->GetName() ? t->GetName() : "")) return base;
    }
    return nullptr;
}

// The class itself when it has the name, else its direct base of that name.
template <class Resolve>
const CVType* findBaseType(const CVType* classType, const char* baseName, Resolve resolve) {
    if (!classType) return nullptr;
    if (baseNameOf(baseName) == (classType->GetName() ? classType->GetName() : ""))
        return classType;
    const CVInheritInfo* base = findInheritInfo(classType, baseName, resolve);
    return base ? resolve(base->GetBaseType()) : nullptr;
}

}  // namespace qel::core::cppdb
