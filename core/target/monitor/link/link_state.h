// What the next primitive of the link may still do.
#pragma once

#include <cstdint>

namespace qel::core::monitor {

enum class LinkState : std::uint8_t {
    Ready,
    Failed,
    Interrupted,  // "!" during a binary exchange
};

}  // namespace qel::core::monitor
