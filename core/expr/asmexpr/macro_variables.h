// The macro variables "%name" of assembler-level expressions: up to 256,
// names compared exactly, never removed one by one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel::core::expr::asmexpr {

class MacroVariables {
public:
    static constexpr std::size_t kCapacity = 256;

    void clear() { entries_.clear(); }
    std::optional<std::uint32_t> find(std::string_view name) const;
    // False when the name is new and the table is full.
    bool set(std::string_view name, std::uint32_t value);
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::string name;
        std::uint32_t value;
    };
    std::vector<Entry> entries_;
};

}  // namespace qel::core::expr::asmexpr
