// What a structure, union, enumeration or class holds besides its words:
// members, member functions and nested types by name, base classes, and the
// state of the one overload search a record can run at a time. Shared by the
// class-type record and the evaluator's type value.
#pragma once

#include <cstdint>

#include "core/debuginfo/cv_inherit_info.h"
#include "core/debuginfo/cv_variable.h"
#include "core/debuginfo/name_map.h"

class UnitWriter;
class UnitImage;

struct TypeMembers {
    CVVariableList members;
    CVNameIdMap functions;
    CVNameIdMap types;
    CVInheritInfoList bases;

    const char* enumName(std::uint32_t kind, std::uint32_t value) const;
    std::uint32_t findFirstFunction(const char* name);
    std::uint32_t findNextFunction();
    CVVariable* findMember(const char* name) const;
    std::uint32_t findFunction(const char* name) const;
    std::uint32_t findType(const char* name) const;
    // Drops every entry and forgets the search; owns nothing.
    void clear();

    // Variable-part layout after the record's name text: members (tagged),
    // member functions, member types, base classes.
    void write(UnitWriter& out) const;
    bool read(UnitImage& image);
    void releaseInPlace();

private:
    const char* searchKey_ = nullptr;
    CVNameIdMap::const_iterator searchPos_{};
    bool searching_ = false;
};
