// Base-class records: which type is a base of a structure or class, with
// which accessibility and virtuality, and where its part lies in the derived
// object.
#pragma once

#include <cstdint>
#include <vector>

#include "core/debuginfo/cv_location.h"
#include "platform/portable_types.h"

class QEL_EXPORT CVInheritInfo {
public:
    virtual ~CVInheritInfo();
    virtual void SetBaseType(std::uint32_t typeId) = 0;
    virtual std::uint32_t GetBaseType() const = 0;
    virtual void SetAccessibility(std::uint32_t value) = 0;
    virtual std::uint32_t GetAccessibility() const = 0;
    virtual void SetVirtuality(std::uint32_t value) = 0;
    virtual std::uint32_t GetVirtuality() const = 0;
    virtual CVLocationList* GetLocation() = 0;
    virtual const CVLocationList* GetLocation() const = 0;
    virtual void Write(UnitWriter& out) const = 0;
    virtual bool ReadInPlace(UnitImage& image) = 0;
    virtual void ReleaseInPlace() = 0;
};

using CVInheritInfoList = qel::core::debuginfo::SmallList<CVInheritInfo*>;

class QEL_EXPORT CVInheritInfoImpl : public CVInheritInfo {
public:
    QEL_POOLED_RECORD;
    CVInheritInfoImpl() = default;
    ~CVInheritInfoImpl() override;

    void SetBaseType(std::uint32_t typeId) override { baseType_ = typeId; }
    std::uint32_t GetBaseType() const override { return baseType_; }
    void SetAccessibility(std::uint32_t value) override { accessibility_ = value; }
    std::uint32_t GetAccessibility() const override { return accessibility_; }
    void SetVirtuality(std::uint32_t value) override { virtuality_ = value; }
    std::uint32_t GetVirtuality() const override { return virtuality_; }
    CVLocationList* GetLocation() override { return &location_; }
    const CVLocationList* GetLocation() const override { return &location_; }
    void Write(UnitWriter& out) const override;
    bool ReadInPlace(UnitImage& image) override;
    void ReleaseInPlace() override;

    // A base-class record (fixed part and steps) taken from the image.
    static CVInheritInfo* Read(UnitImage& image);

protected:
    virtual std::uint32_t classNumber() const;

private:
    std::uint32_t baseType_ = 0;
    std::uint32_t accessibility_ = 0;
    std::uint32_t virtuality_ = 0;
    CVLocationList location_;
};

// A base-class record copied with steps of its own.
class QEL_EXPORT CVInheritInfoCopy : public CVInheritInfoImpl {
public:
    QEL_POOLED_RECORD;
    explicit CVInheritInfoCopy(const CVInheritInfo& source);
    ~CVInheritInfoCopy() override;

protected:
    std::uint32_t classNumber() const override;
};
