// The type records the program readers create: basic types, modifiers
// (typedef, pointer, reference, const, volatile), derived types (array,
// function type, pointer to member) and class types (structure, union,
// enumeration, class). Each keeps a pointer to its name, never a copy.
#pragma once

#include <cstdint>

#include "core/debuginfo/cv_type.h"
#include "core/debuginfo/type_members.h"

class UnitFixedPart;

// Stores size, kind and signedness, and leaves the links to other types at the neutral answers of
// CVTypeBase. SetRefType(7) on a basic type is therefore lost, and GetRefType returns 0.
class QEL_EXPORT CVBaseType : public CVTypeBase {
public:
    QEL_POOLED_RECORD;
    CVBaseType() = default;
    // Kind comes before size here, though the fields are declared the other way round. Both are
    // 32-bit words, so swapped arguments compile without complaint. The name stays null until
    // SetName.
    CVBaseType(std::uint32_t kind, std::uint32_t size, bool isSigned)
        : size_(size), kind_(kind), signed_(isSigned) {}
    ~CVBaseType() override;

    const char* GetName() const override { return name_; }
    void SetName(const char* name) override { name_ = name; }
    std::uint32_t GetKind() const override { return kind_; }
    void SetKind(std::uint32_t kind) override { kind_ = kind; }
    std::uint32_t GetSize() const override { return size_; }
    void SetSize(std::uint32_t value) override { size_ = value; }
    // Answers with the size word, so SetSize(4) changes both GetSize and GetCount to 4.
    std::uint32_t GetCount() const override { return size_; }
    bool IsSigned() const override { return signed_; }
    void SetSigned(bool value) override { signed_ = value; }
    void Write(UnitWriter& out) const override;
    bool ReadInPlace(UnitImage& image) override;

    // First half of reading: creates the record in the image from its fixed words. ReadInPlace has
    // to follow before the name can be used.
    static CVType* FromFixed(UnitImage& image, const UnitFixedPart& part);

private:
    // Not owned: the text must stay valid as long as the record does, whether it was set by a
    // reader or lies in an image.
    const char* name_ = nullptr;
    std::uint32_t size_ = 0;
    std::uint32_t kind_ = 0;
    bool signed_ = false;
};

// Adds a referenced type, a parent type and an address class to name, kind and size. Stride,
// return type and member class are not stored, so their setters have no effect here.
class QEL_EXPORT CVModifierType : public CVTypeBase {
public:
    QEL_POOLED_RECORD;
    CVModifierType() = default;
    ~CVModifierType() override;

    const char* GetName() const override { return name_; }
    void SetName(const char* name) override { name_ = name; }
    std::uint32_t GetKind() const override { return kind_; }
    void SetKind(std::uint32_t kind) override { kind_ = kind; }
    std::uint32_t GetAddressClass() const override { return addressClass_; }
    void SetAddressClass(std::uint32_t value) override { addressClass_ = value; }
    std::uint32_t GetSize() const override { return size_; }
    void SetSize(std::uint32_t value) override { size_ = value; }
    std::uint32_t GetCount() const override { return size_; }
    // An id to be looked up elsewhere, not a pointer; 0 is the value before one is set. Following
    // a chain of modifiers means resolving this id at each step.
    std::uint32_t GetRefType() const override { return refType_; }
    void SetRefType(std::uint32_t id) override { refType_ = id; }
    std::uint32_t GetParentType() const override { return parentType_; }
    void SetParentType(std::uint32_t id) override { parentType_ = id; }
    void Write(UnitWriter& out) const override;
    bool ReadInPlace(UnitImage& image) override;

    static CVType* FromFixed(UnitImage& image, const UnitFixedPart& part);

private:
    const char* name_ = nullptr;
    std::uint32_t size_ = 0;
    std::uint32_t refType_ = 0;
    std::uint32_t parentType_ = 0;
    std::uint32_t kind_ = 0;
    std::uint32_t addressClass_ = 0;
};

// Stores all the plain words of the interface except signedness, so one class can serve arrays,
// function types and member pointers. Which words carry meaning depends on the kind, and the
// others keep their initial 0.
class QEL_EXPORT CVDerivedType : public CVTypeBase {
public:
    QEL_POOLED_RECORD;
    CVDerivedType() = default;
    // The defaulted copies take the fields directly, including the name pointer, so both records
    // then refer to the same text. They accept another CVDerivedType; Assign takes a source of
    // whatever record class.
    CVDerivedType(const CVDerivedType& other) = default;
    CVDerivedType& operator=(const CVDerivedType& other) = default;
    ~CVDerivedType() override;

    // Takes every word and the name pointer through the source's getters.
    void Assign(const CVType& source);

    const char* GetName() const override { return name_; }
    void SetName(const char* name) override { name_ = name; }
    std::uint32_t GetKind() const override { return kind_; }
    void SetKind(std::uint32_t kind) override { kind_ = kind; }
    std::uint32_t GetAddressClass() const override { return addressClass_; }
    void SetAddressClass(std::uint32_t value) override { addressClass_ = value; }
    std::uint32_t GetSize() const override { return size_; }
    void SetSize(std::uint32_t value) override { size_ = value; }
    std::uint32_t GetStride() const override { return stride_; }
    void SetStride(std::uint32_t value) override { stride_ = value; }
    std::uint32_t GetRefType() const override { return refType_; }
    void SetRefType(std::uint32_t id) override { refType_ = id; }
    std::uint32_t GetParentType() const override { return parentType_; }
    void SetParentType(std::uint32_t id) override { parentType_ = id; }
    std::uint32_t GetReturnType() const override { return returnType_; }
    void SetReturnType(std::uint32_t id) override { returnType_ = id; }
    std::uint32_t GetMemberClass() const override { return memberClass_; }
    void SetMemberClass(std::uint32_t id) override { memberClass_ = id; }
    // Count and element type are second views of size_ and refType_. After SetSize(10) and
    // SetRefType(7), GetCount returns 10 and GetElementType returns 7, and a later change to
    // either word shows in both of its getters.
    std::uint32_t GetCount() const override { return size_; }
    std::uint32_t GetElementType() const override { return refType_; }
    void Write(UnitWriter& out) const override;
    bool ReadInPlace(UnitImage& image) override;

    // Must read the words in the order Write puts them: size at 8 through address class at 36,
    // which makes the fixed part 40 bytes long.
    static CVType* FromFixed(UnitImage& image, const UnitFixedPart& part);

private:
    const char* name_ = nullptr;
    std::uint32_t size_ = 0;
    std::uint32_t stride_ = 0;
    std::uint32_t refType_ = 0;
    std::uint32_t parentType_ = 0;
    std::uint32_t returnType_ = 0;
    std::uint32_t memberClass_ = 0;
    std::uint32_t kind_ = 0;
    std::uint32_t addressClass_ = 0;
};

// The one record class here that holds lists and maps, all of them inside held_. Reference type,
// stride and return type are not stored, so their setters are ignored and their getters return 0.
class QEL_EXPORT CVClassType : public CVTypeBase {
public:
    QEL_POOLED_RECORD;
    CVClassType() = default;
    // A copy would hold the same base-class pointers, and both destructors would delete them.
    CVClassType(const CVClassType&) = delete;
    CVClassType& operator=(const CVClassType&) = delete;
    // Destroys its base-class records; members and maps are held by id or
    // belong to the database.
    ~CVClassType() override;

    const char* GetName() const override { return name_; }
    void SetName(const char* name) override { name_ = name; }
    std::uint32_t GetKind() const override { return kind_; }
    void SetKind(std::uint32_t kind) override { kind_ = kind; }
    std::uint32_t GetSize() const override { return size_; }
    void SetSize(std::uint32_t value) override { size_ = value; }
    std::uint32_t GetCount() const override { return size_; }
    std::uint32_t GetParentType() const override { return parentType_; }
    void SetParentType(std::uint32_t id) override { parentType_ = id; }
    // A null pointer is ignored here and in AppendBaseClass, so the lists hold no null entries
    // added through these calls. The member stays with its owner, while the base record passes to
    // this object.
    void AppendMember(CVVariable* member) override;
    void AppendBaseClass(CVInheritInfo* base) override;
    void InsertMemberFunction(const char* name, std::uint32_t functionId) override;
    void InsertMemberType(const char* name, std::uint32_t typeId) override;
    // The address of a field, so it is not null even when the type has no members, and it is valid
    // just as long as this record lives.
    const CVVariableList* GetMembers() const override { return &held_.members; }
    const CVNameIdMap* GetMemberFunctions() const override { return &held_.functions; }
    const CVNameIdMap* GetMemberTypes() const override { return &held_.types; }
    const CVInheritInfoList* GetBaseClasses() const override { return &held_.bases; }
    // Looks the value up among what held_ keeps, with kind_ as a second input.
    const char* GetEnumName(std::uint32_t value) const override;
    std::uint32_t FindFirstMemberFunction(const char* name) override;
    std::uint32_t FindNextMemberFunction() override;
    CVVariable* FindMember(const char* name) const override;
    std::uint32_t FindMemberFunction(const char* name) const override;
    std::uint32_t FindMemberType(const char* name) const override;
    void Write(UnitWriter& out) const override;
    // Replaces the held contents with those of the image; on false the record may be partly filled
    // and should not be used.
    bool ReadInPlace(UnitImage& image) override;
    void ReleaseInPlace() override;

    // Fills size, parent type and kind only. The lists and maps stay empty until ReadInPlace.
    static CVType* FromFixed(UnitImage& image, const UnitFixedPart& part);

private:
    const char* name_ = nullptr;
    std::uint32_t size_ = 0;
    std::uint32_t parentType_ = 0;
    std::uint32_t kind_ = 0;
    // Carries the state of the first/next member-function search as well as the contents, so the
    // search belongs to the record and not to its caller.
    TypeMembers held_;
};
