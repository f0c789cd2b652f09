// The numbers a careless or hostile automation client sends where a method
// takes one, and the inputs of a call that carries one of them in one
// numeric input and plain values elsewhere. The desktop's test sends these
// calls over the socket; the automation fuzz target gets them as its seeds,
// so a fault of the kind they once found is met on the first replay.
#pragma once

#include "host/frame/automation/automation_method_table.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace qel::test::automation_edges {

// The ends of the signed and unsigned 32-bit ranges and the last whole unit
// of eight below the top.
inline constexpr std::int64_t kNumbers[] = {0, 1, 7, 0x7FFFFFFF, 0x80000000, 0xFFFFFFF8, 0xFFFFFFFF, -1};

// A text and a block of bytes the method takes, told apart by their type.
struct Bytes {
    std::string bytes;
};
using Input = std::variant<std::int64_t, std::string, std::vector<std::int32_t>, Bytes>;

// The method's inputs with `value` as its numeric input number `which`;
// nothing when it has no such input.
inline std::optional<std::vector<Input>> inputsWith(const host::automation::MethodRow& row, std::size_t which,
                                                    std::int64_t value) {
    using host::automation::ParamKind;
    std::vector<Input> inputs;
    std::size_t numeric = 0;
    bool placed = false;
    for (std::size_t i = 0; i < row.paramCount(); ++i) {
        switch (row.params[i].kind) {
        case ParamKind::Int:
        case ParamKind::IntInOut:
            placed = placed || numeric == which;
            inputs.emplace_back(numeric++ == which ? value : std::int64_t{1});
            break;
        case ParamKind::Text: inputs.emplace_back(std::string("tbl")); break;
        case ParamKind::Ints: inputs.emplace_back(std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8}); break;
        case ParamKind::Bytes: inputs.emplace_back(Bytes{std::string("\1\2\3\4\5\6\7\10", 8)}); break;
        default: break;
        }
    }
    if (!placed) return std::nullopt;
    return inputs;
}

}  // namespace qel::test::automation_edges
