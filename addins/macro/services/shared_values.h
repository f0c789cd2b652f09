// Named values that every macro program of the process shares, until the
// debugger's exit event empties them. Names compare byte for byte.
#pragma once

#include <cstddef>
#include <list>
#include <optional>
#include <string>
#include <string_view>

namespace qel::macro {

inline constexpr std::size_t kSharedTextLength = 63;
// More names than any program needs; a runaway loop cannot eat the memory.
inline constexpr std::size_t kMaxSharedValues = 4096;

class MacroSharedValues {
public:
    std::optional<std::string> get(std::string_view name) const;
    // False when the name is new and the list is full.
    bool set(std::string_view name, std::string_view value);
    void remove(std::string_view name);
    void clear() { entries_.clear(); }
    std::size_t size() const { return entries_.size(); }

private:
    struct SharedValue {
        std::string name;
        std::string value;
    };
    std::list<SharedValue> entries_;  // newest first
};

MacroSharedValues& sharedValues();

}  // namespace qel::macro
