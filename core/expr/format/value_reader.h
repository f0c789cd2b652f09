// Target reads for the texts. A read target control refuses gives nothing,
// and the text that needed it ends where it stands; in RAM-monitor mode a
// byte outside the window reads as 0 and makes the result invalid.
#pragma once

#include "core/expr/target_access.h"

#include <cstdint>
#include <optional>

namespace qel::core::expr::format {

class ValueReader {
public:
    explicit ValueReader(TargetAccess& target) : target_(target) {}
    std::optional<std::uint32_t> read(std::uint32_t address, std::uint32_t bytes, bool sign);
    std::optional<std::uint32_t> pointer(std::uint32_t address);
    bool bigEndian() { return target_.bigEndian(); }

private:
    TargetAccess& target_;
};

// What the formatters share within one print call.
struct FormatContext {
    ValueReader& reader;
    bool displayString;
};

}  // namespace qel::core::expr::format
