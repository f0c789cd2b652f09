// The interface every type record answers, in the order other libraries call
// it through the object, and CVTypeBase with the neutral answers a record
// class gives for what it does not hold.
#pragma once

#include <cstdint>

#include "core/debuginfo/cv_inherit_info.h"
#include "core/debuginfo/cv_variable.h"
#include "core/debuginfo/name_map.h"
#include "core/debuginfo/type_kind.h"
#include "platform/portable_types.h"

// Callers reach records through the virtual function table, so the order of declarations is part
// of the contract: inserting or moving one shifts the slots that already built callers use.
// Related types are given as ids, whereas members and base classes are passed as record pointers.
class QEL_EXPORT CVType {
public:
    virtual ~CVType();
    virtual const char* GetName() const = 0;
    virtual void SetName(const char* name) = 0;
    virtual std::uint32_t GetKind() const = 0;
    virtual void SetKind(std::uint32_t kind) = 0;
    virtual std::uint32_t GetAddressClass() const = 0;
    virtual void SetAddressClass(std::uint32_t value) = 0;
    virtual std::uint32_t GetSize() const = 0;
    virtual void SetSize(std::uint32_t value) = 0;
    virtual std::uint32_t GetStride() const = 0;
    virtual void SetStride(std::uint32_t value) = 0;
    virtual std::uint32_t GetRefType() const = 0;
    virtual void SetRefType(std::uint32_t typeId) = 0;
    virtual std::uint32_t GetParentType() const = 0;
    virtual void SetParentType(std::uint32_t typeId) = 0;
    virtual std::uint32_t GetReturnType() const = 0;
    virtual void SetReturnType(std::uint32_t typeId) = 0;
    virtual std::uint32_t GetMemberClass() const = 0;
    virtual void SetMemberClass(std::uint32_t typeId) = 0;
    virtual bool IsSigned() const = 0;
    virtual void SetSigned(bool value) = 0;
    virtual void AppendMember(CVVariable* member) = 0;
    // A class type takes ownership and deletes the record in its destructor, while CVTypeBase
    // ignores the call and leaves the record with the caller. Know which kind of record is behind
    // the pointer before giving one up.
    virtual void AppendBaseClass(CVInheritInfo* base) = 0;
    virtual void InsertMemberFunction(const char* name, std::uint32_t functionId) = 0;
    virtual void InsertMemberType(const char* name, std::uint32_t typeId) = 0;
    // The record classes that store a size answer with that same word; there is no separate count
    // to keep in step.
    virtual std::uint32_t GetCount() const = 0;
    virtual std::uint32_t GetElementType() const = 0;
    // Null from a record that cannot hold members, but a possibly empty list from a class type, so
    // test the pointer before walking it. The member-function, member-type and base-class getters
    // follow the same rule.
    virtual const CVVariableList* GetMembers() const = 0;
    virtual const CVNameIdMap* GetMemberFunctions() const = 0;
    virtual const CVNameIdMap* GetMemberTypes() const = 0;
    virtual const CVInheritInfoList* GetBaseClasses() const = 0;
    virtual const char* GetEnumName(std::uint32_t value) const = 0;
    // Begins a search that FindNextMemberFunction continues without being given the name again,
    // which is why both are non-const. FindMemberFunction answers a single id and leaves the
    // object const.
    virtual std::uint32_t FindFirstMemberFunction(const char* name) = 0;
    virtual std::uint32_t FindNextMemberFunction() = 0;
    virtual CVVariable* FindMember(const char* name) const = 0;
    virtual std::uint32_t FindMemberFunction(const char* name) const = 0;
    virtual std::uint32_t FindMemberType(const char* name) const = 0;
    virtual void Write(UnitWriter& out) const = 0;
    // Reads the part of a record that follows its fixed words, beginning with the name in the
    // classes that store one. The fixed words have to be taken from the image first.
    virtual bool ReadInPlace(UnitImage& image) = 0;
    virtual void ReleaseInPlace() = 0;
};

// Lets a record class override just the properties it stores. A setter left at its default drops
// the value without a sign: after SetStride(8) on such a record GetStride still returns 0.
class QEL_EXPORT CVTypeBase : public CVType {
public:
    ~CVTypeBase() override;
    // Empty text, not null, so the result can be read as a string. Record classes that store a
    // name start with a null pointer, so this does not carry over to them before a name is set or
    // read.
    const char* GetName() const override { return ""; }
    void SetName(const char*) override {}
    std::uint32_t GetKind() const override { return 0; }
    void SetKind(std::uint32_t) override {}
    std::uint32_t GetAddressClass() const override { return 0; }
    void SetAddressClass(std::uint32_t) override {}
    std::uint32_t GetSize() const override { return 0; }
    void SetSize(std::uint32_t) override {}
    std::uint32_t GetStride() const override { return 0; }
    void SetStride(std::uint32_t) override {}
    std::uint32_t GetRefType() const override { return 0; }
    void SetRefType(std::uint32_t) override {}
    std::uint32_t GetParentType() const override { return 0; }
    void SetParentType(std::uint32_t) override {}
    std::uint32_t GetReturnType() const override { return 0; }
    void SetReturnType(std::uint32_t) override {}
    std::uint32_t GetMemberClass() const override { return 0; }
    void SetMemberClass(std::uint32_t) override {}
    bool IsSigned() const override { return false; }
    void SetSigned(bool) override {}
    void AppendMember(CVVariable*) override {}
    void AppendBaseClass(CVInheritInfo*) override {}
    void InsertMemberFunction(const char*, std::uint32_t) override {}
    void InsertMemberType(const char*, std::uint32_t) override {}
    std::uint32_t GetCount() const override { return 0; }
    std::uint32_t GetElementType() const override { return 0; }
    const CVVariableList* GetMembers() const override { return nullptr; }
    const CVNameIdMap* GetMemberFunctions() const override { return nullptr; }
    const CVNameIdMap* GetMemberTypes() const override { return nullptr; }
    const CVInheritInfoList* GetBaseClasses() const override { return nullptr; }
    // Null tells the caller that there is no name for the value, which empty text would not.
    const char* GetEnumName(std::uint32_t) const override { return nullptr; }
    std::uint32_t FindFirstMemberFunction(const char*) override { return 0; }
    std::uint32_t FindNextMemberFunction() override { return 0; }
    CVVariable* FindMember(const char*) const override { return nullptr; }
    std::uint32_t FindMemberFunction(const char*) const override { return 0; }
    std::uint32_t FindMemberType(const char*) const override { return 0; }
    void Write(UnitWriter&) const override {}
    // Having nothing to read counts as success; false would make a caller treat the image as bad.
    bool ReadInPlace(UnitImage&) override { return true; }
    void ReleaseInPlace() override {}

protected:
    // Protected, so that the neutral record exists only as the base of a concrete one.
    CVTypeBase() = default;
};

// A tagged type record (tags 5, 12, 13, 14, 15) taken from the image and
// re-linked; null, with the image failed, on anything else.
QEL_EXPORT CVType* readTaggedType(UnitImage& image);
