// Reading a tagged type record back: the tag names the record's layout, the
// class word inside must agree with it, and the name word must name the text
// that follows the fixed part.
#include <array>
#include <string>

#include "core/debuginfo/ctype.h"
#include "core/debuginfo/cv_type_records.h"
#include "core/debuginfo/unit_format.h"
#include "core/debuginfo/unit_image.h"

namespace {

// One row per tag: how long the fixed part is, which class words may stand in it and which
// function makes the record.
struct TypeLayout {
    std::uint32_t tag;
    std::size_t fixedSize;
    // Two slots because an evaluator type may also be a type copy; the other rows repeat their one
    // class.
    std::array<std::uint32_t, 2> classes;
    CVType* (*fromFixed)(UnitImage&, const UnitFixedPart&);
};

constexpr std::array<TypeLayout, 5> kLayouts{{
    {UnitTag::kEvaluatorType, UnitFixedSize::kEvaluatorType,
     {recordClassWord(RecordClass::EvaluatorType), recordClassWord(RecordClass::TypeCopy)}, &CType::FromFixed},
    {UnitTag::kDerivedType, UnitFixedSize::kDerivedType,
     {recordClassWord(RecordClass::DerivedType), recordClassWord(RecordClass::DerivedType)}, &CVDerivedType::FromFixed},
    {UnitTag::kBaseType, UnitFixedSize::kBaseType,
     {recordClassWord(RecordClass::BaseType), recordClassWord(RecordClass::BaseType)}, &CVBaseType::FromFixed},
    {UnitTag::kClassType, UnitFixedSize::kClassType,
     {recordClassWord(RecordClass::ClassType), recordClassWord(RecordClass::ClassType)}, &CVClassType::FromFixed},
    {UnitTag::kModifierType, UnitFixedSize::kModifierType,
     {recordClassWord(RecordClass::ModifierType), recordClassWord(RecordClass::ModifierType)},
     &CVModifierType::FromFixed},
}};
}  // namespace

// Takes the fixed part, builds the record, checks the name word and only then lets the record read
// the rest. A step that fails gives null.
CVType* readTaggedType(UnitImage& image) {
    // Taken before the tag is read, so the message below names the record's start.
    const std::size_t at = image.position();
    std::uint32_t tag = 0;
    if (!image.readU32(tag)) return nullptr;
    for (const TypeLayout& layout : kLayouts) {
        if (layout.tag != tag) continue;
        UnitFixedPart part(nullptr, 0, 0);
        if (!image.takeFixed(layout.fixedSize, layout.classes, part)) return nullptr;
        CVType* type = layout.fromFixed(image, part);
        if (!image.checkNameWord(part.word(4))) return nullptr;
        return type->ReadInPlace(image) ? type : nullptr;
    }
    // Reached only when no row has the tag; a matching row returns inside the loop.
    image.fail("type tag " + std::to_string(tag) + " at offset " + std::to_string(at));
    return nullptr;
}
