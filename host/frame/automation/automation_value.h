// What travels in and out of an automation call: the parameter kinds of the
// method table and the values a client gives or gets back.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace qel::host::automation {

enum class ParamKind : std::uint8_t {
    Int,       // long: given by the caller
    IntOut,    // long*: handed back
    IntInOut,  // long*: given, and handed back changed
    Text,      // a text the caller gives
    TextOut,   // a text handed back (null when the function gave none)
    Ints,      // an array of 32-bit integers the caller gives
    IntsOut,   // an array of 32-bit integers handed back
    Bytes,     // a block of bytes the caller gives
    BytesOut,  // a block of bytes handed back
    RealOut,   // a 64-bit floating-point number handed back
    Ret,       // the method's last out-parameter: the called function's result
};

constexpr bool takesInput(ParamKind kind) {
    return kind == ParamKind::Int || kind == ParamKind::IntInOut || kind == ParamKind::Text ||
           kind == ParamKind::Ints || kind == ParamKind::Bytes;
}

// A block of bytes, kept apart from text so that it is never cut at a zero.
struct Bytes {
    std::string data;
    bool operator==(const Bytes&) const = default;
};

// A text result the called function did not give at all.
struct NullText {
    bool operator==(const NullText&) const = default;
};

using Value = std::variant<std::int32_t, double, std::string, NullText, std::vector<std::int32_t>, Bytes>;

// S_OK and S_FALSE: a method reports nothing else.
inline constexpr std::int32_t kSOk = 0;
inline constexpr std::int32_t kSFalse = 1;

}  // namespace qel::host::automation
