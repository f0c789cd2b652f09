// Layout constants of the unit-file records: the tag in front of each tagged
// record, the size of each record's fixed part, and the class numbers that
// stand in the fixed part's first word. A class number names the record's
// class for the reader; no code address ever goes into a file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace UnitTag {
inline constexpr std::uint32_t kFunction = 1;
inline constexpr std::uint32_t kVariable = 3;
inline constexpr std::uint32_t kEvaluatorType = 5;
inline constexpr std::uint32_t kMemberVariable = 11;
inline constexpr std::uint32_t kDerivedType = 12;
inline constexpr std::uint32_t kBaseType = 13;
inline constexpr std::uint32_t kClassType = 14;
inline constexpr std::uint32_t kModifierType = 15;
}  // namespace UnitTag

namespace UnitFixedSize {
inline constexpr std::size_t kLocation = 20;
inline constexpr std::size_t kInheritInfo = 28;
inline constexpr std::size_t kBaseType = 20;
inline constexpr std::size_t kModifierType = 28;
inline constexpr std::size_t kDerivedType = 40;
inline constexpr std::size_t kClassType = 84;
inline constexpr std::size_t kEvaluatorType = 108;
inline constexpr std::size_t kFunction = 48;
inline constexpr std::size_t kVariable = 36;
inline constexpr std::size_t kMemberVariable = 60;
// The whole-unit record of the on-demand database and its local scopes.
inline constexpr std::size_t kUnitScope = 20;
inline constexpr std::size_t kLocalScope = 20;
// Sizes of the container-state slots kept in the fixed parts; written as
// zeros and never read.
inline constexpr std::size_t kListState = 12;
inline constexpr std::size_t kMapState = 16;
}  // namespace UnitFixedSize

// The class word of each fixed part.
enum class RecordClass : std::uint32_t {
    BaseType = 1,
    ModifierType = 2,
    DerivedType = 3,
    ClassType = 4,
    EvaluatorType = 5,
    TypeCopy = 6,
    Function = 7,
    Variable = 8,
    MemberVariable = 9,
    VariableCopy = 10,
    MemberVariableCopy = 11,
    InheritInfo = 12,
    InheritInfoCopy = 13,
    Location = 14,
    LocationCopy = 15,
    UnitScope = 16,
    LocalScope = 17,
};

// The class word as a fixed part stores it.
constexpr std::uint32_t recordClassWord(RecordClass c) { return static_cast<std::uint32_t>(c); }
