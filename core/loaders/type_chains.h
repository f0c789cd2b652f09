// Type records refer to each other by id, and a reader cannot see a loop
// while the records are still arriving: after a load, the chains are walked
// once, so that no later walk along them can run forever.
#pragma once

#include <cstdint>
#include <span>

namespace qel::core::loaders {

// Fails the load (1552) when a chain of referenced type ids starting at one
// of `chained` (typedef, pointer, reference, const, volatile, array,
// pointer to member) leads back to a record of itself, or when one of the
// `derived` classes is among its own bases.
void checkTypeChains(std::span<const std::uint32_t> chained, std::span<const std::uint32_t> derived);

}  // namespace qel::core::loaders
