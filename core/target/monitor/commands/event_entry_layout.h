// Fields of one event entry of command "10", by the entry's type character.
// Each field names the entry word it carries; the type character itself is
// word 0.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace qel::core::monitor {

enum class FieldKind : std::uint8_t { Hex, Character, Blank };

struct EventField {
    FieldKind kind;
    std::uint8_t digits;  // Hex only
    std::uint8_t word;    // Hex and Character
};

inline constexpr EventField hexField(std::uint8_t digits, std::uint8_t word) {
    return {FieldKind::Hex, digits, word};
}
inline constexpr EventField charField(std::uint8_t word) { return {FieldKind::Character, 0, word}; }
inline constexpr EventField blankField() { return {FieldKind::Blank, 0, 0}; }

inline constexpr std::array<EventField, 13> kEventType0{{
    hexField(6, 1), hexField(6, 2), blankField(), charField(3), charField(4), hexField(4, 5),
    hexField(4, 6), blankField(), hexField(4, 7), charField(8), charField(9), charField(10),
    charField(11),
}};
inline constexpr std::array<EventField, 5> kEventType1{{
    hexField(2, 1), hexField(2, 2), blankField(), hexField(2, 4), charField(3),
}};
inline constexpr std::array<EventField, 4> kEventType2{{
    hexField(6, 1), hexField(6, 2), blankField(), charField(3),
}};
// Type "3" chooses its numbers by word 4 of the entry: see eventFields().
inline constexpr std::array<EventField, 2> kEventType3Word2{{charField(1), hexField(4, 2)}};
inline constexpr std::array<EventField, 2> kEventType3Word3{{charField(1), hexField(4, 3)}};
inline constexpr std::array<EventField, 3> kEventType3Both{{charField(1), hexField(4, 2), hexField(4, 3)}};
inline constexpr std::array<EventField, 1> kEventType4{{charField(1)}};

inline constexpr std::size_t kEventEntryWords = 13;

// Default entries set after connecting; which one depends on whether the
// target answers the capability query kServiceSimpleEvents with yes.
inline constexpr std::int32_t kServiceSimpleEvents = 1006;
inline constexpr std::array<std::int32_t, kEventEntryWords> kEventDefault{
    '0', 0, 0, '2', '0', 0, 0, 0, '2', '0', '1', '1', 0};
inline constexpr std::array<std::int32_t, kEventEntryWords> kSimpleEventDefault{
    '2', 0, 0, '2', 0, 0, 0, 0, 0, 0, 0, 0, 0};

// The fields that follow the type character; empty for an unknown type.
constexpr std::span<const EventField> eventFields(char type, std::int32_t word4) {
    switch (type) {
    case '0': return kEventType0;
    case '1': return kEventType1;
    case '2': return kEventType2;
    case '3':
        if (word4 == 0) return kEventType3Word2;
        if (word4 == 1) return kEventType3Word3;
        return kEventType3Both;
    case '4': return kEventType4;
    default: return {};
    }
}

}  // namespace qel::core::monitor
