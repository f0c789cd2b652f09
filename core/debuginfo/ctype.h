// The evaluator's self-contained type value, with a field for every
// operation of the type interface, and the on-demand database's deep copy of
// a type record.
#pragma once

#include <cstdint>

#include "core/debuginfo/cv_type.h"
#include "core/debuginfo/type_members.h"

namespace qel::core {
class CStringArena;
}
class UnitFixedPart;

// Shares the member records, base-class records and map keys it holds with
// the type it was made from; owns none of them.
class QEL_EXPORT CType : public CVTypeBase {
public:
    QEL_POOLED_RECORD;
    CType() = default;
    CType(std::uint32_t kind, std::uint32_t size, bool isSigned)
        : size_(size), signed_(isSigned), kind_(kind) {}
    CType(const CType& other);
    explicit CType(const CVType& source);
    CType& operator=(const CType& other);
    ~CType() override;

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
    bool IsSigned() const override { return signed_; }
    void SetSigned(bool value) override { signed_ = value; }
    void AppendMember(CVVariable* member) override;
    void AppendBaseClass(CVInheritInfo* base) override;
    void InsertMemberFunction(const char* name, std::uint32_t functionId) override;
    void InsertMemberType(const char* name, std::uint32_t typeId) override;
    std::uint32_t GetCount() const override { return size_; }
    std::uint32_t GetElementType() const override { return refType_; }
    const CVVariableList* GetMembers() const override { return &held_.members; }
    const CVNameIdMap* GetMemberFunctions() const override { return &held_.functions; }
    const CVNameIdMap* GetMemberTypes() const override { return &held_.types; }
    const CVInheritInfoList* GetBaseClasses() const override { return &held_.bases; }
    const char* GetEnumName(std::uint32_t value) const override;
    std::uint32_t FindFirstMemberFunction(const char* name) override;
    std::uint32_t FindNextMemberFunction() override;
    CVVariable* FindMember(const char* name) const override;
    std::uint32_t FindMemberFunction(const char* name) const override;
    std::uint32_t FindMemberType(const char* name) const override;
    void Write(UnitWriter& out) const override;
    bool ReadInPlace(UnitImage& image) override;
    void ReleaseInPlace() override;

    static CVType* FromFixed(UnitImage& image, const UnitFixedPart& part);

protected:
    virtual std::uint32_t classNumber() const;
    TypeMembers& held() { return held_; }

private:
    void copyWords(const CVType& source);

    const char* name_ = nullptr;
    std::uint32_t size_ = 0;
    std::uint32_t stride_ = 0;
    std::uint32_t refType_ = 0;
    std::uint32_t parentType_ = 0;
    std::uint32_t returnType_ = 0;
    std::uint32_t memberClass_ = 0;
    bool signed_ = false;
    std::uint32_t kind_ = 0;
    std::uint32_t addressClass_ = 0;
    TypeMembers held_;
};

// A deep copy of one type record: its own copies of the members and base
// records, its texts in the given arena. Member functions are not copied;
// the database inserts them after it has registered the copy. Type ids are
// not followed: copying everything a type needs is the database's walk.
class QEL_EXPORT CVTypeCopy : public CType {
public:
    QEL_POOLED_RECORD;
    CVTypeCopy(const CVType& source, qel::core::CStringArena& arena);
    CVTypeCopy(const CVTypeCopy&) = delete;
    CVTypeCopy& operator=(const CVTypeCopy&) = delete;
    // Destroys the member and base records it made.
    ~CVTypeCopy() override;
    // A reader adds base classes to the class it looks up, which may be this
    // resident copy; the record it hands over lives in the pool of the unit
    // being read and is gone with that unit. The copy keeps a copy of its own
    // and destroys the record.
    void AppendBaseClass(CVInheritInfo* base) override;

protected:
    std::uint32_t classNumber() const override;
};
