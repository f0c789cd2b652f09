/*
 * Writes base-class records into a unit image and rebuilds them from one. A record is a fixed part
 * that starts with its class number, followed by the list of location steps. The virtual class
 * number lets one Write serve both plain records and copies; Read accepts either number but builds
 * a plain record, so a copy that is read and written again goes out as a plain one.
 */
#include "core/debuginfo/cv_inherit_info.h"

#include <array>

#include "core/debuginfo/entity_pools.h"
#include "core/debuginfo/unit_format.h"
#include "core/debuginfo/unit_image.h"
#include "core/debuginfo/unit_writer.h"

QEL_DEFINE_POOLED_RECORD(CVInheritInfoImpl, inheritInfos)
QEL_DEFINE_POOLED_RECORD(CVInheritInfoCopy, inheritInfoCopies)

CVInheritInfo::~CVInheritInfo() = default;

// The steps belong to their pool, not to the record.
CVInheritInfoImpl::~CVInheritInfoImpl() = default;

std::uint32_t CVInheritInfoImpl::classNumber() const {
    return static_cast<std::uint32_t>(RecordClass::InheritInfo);
}

void CVInheritInfoImpl::Write(UnitWriter& out) const {
    out.u32(classNumber());
    out.u32(baseType_);
    out.u32(accessibility_);
    out.u32(virtuality_);
    // Fills the list's place in the fixed part; Read takes nothing from these bytes, as the steps
    // follow with their own count.
    out.zeros(UnitFixedSize::kListState);
    writeLocationList(location_, out);
}

bool CVInheritInfoImpl::ReadInPlace(UnitImage& image) { return readLocationList(image, location_); }

void CVInheritInfoImpl::ReleaseInPlace() { CVLocationList().swap(location_); }

CVInheritInfo* CVInheritInfoImpl::Read(UnitImage& image) {
    static constexpr std::array<std::uint32_t, 2> kClasses{
        static_cast<std::uint32_t>(RecordClass::InheritInfo),
        static_cast<std::uint32_t>(RecordClass::InheritInfoCopy)};
    UnitFixedPart part(nullptr, 0, 0);
    if (!image.takeFixed(UnitFixedSize::kInheritInfo, kClasses, part)) return nullptr;
    CVInheritInfoImpl* record = image.emplace<CVInheritInfoImpl>();
    // Byte offsets follow the order of Write: the class number at 0, then the three fields at 4, 8
    // and 12.
    record->baseType_ = part.word(4);
    record->accessibility_ = part.word(8);
    record->virtuality_ = part.word(12);
    // The steps lie directly after the fixed part, so they can be read only once takeFixed has
    // taken it.
    return record->ReadInPlace(image) ? record : nullptr;
}

CVInheritInfoCopy::CVInheritInfoCopy(const CVInheritInfo& source) {
    SetBaseType(source.GetBaseType());
    SetAccessibility(source.GetAccessibility());
    SetVirtuality(source.GetVirtuality());
    // Copying the pointers alone would leave both records sharing steps; this gives the new record
    // its own.
    if (const CVLocationList* steps = source.GetLocation()) copyLocationSteps(*steps, *GetLocation());
}

CVInheritInfoCopy::~CVInheritInfoCopy() = default;

std::uint32_t CVInheritInfoCopy::classNumber() const {
    return static_cast<std::uint32_t>(RecordClass::InheritInfoCopy);
}
